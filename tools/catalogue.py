#!/usr/bin/env python3
"""Builds what derives from resources/messages.txt.

  catalogue.py sources TABLE DIRECTORY   messages.h and the built-in catalogue
  catalogue.py archive TABLE MODULE      appends the archive of translations to a linked module

The translations are the gettext files translations/<language>.po beside the table.
"""

import argparse
import collections
import gettext
import io
import pathlib
import re
import struct
import subprocess
import sys
import zipfile

MESSAGE_COUNT = 1744
STAMP = 1749
CATALOGUE_FILE = "qado_backup_command_addon.msg"

Message = collections.namedtuple("Message", "number name text")


def read_table(path):
    messages = []
    for line in path.read_text(encoding="utf-8").splitlines():
        if line and not line.startswith("#"):
            number, name, text = line.split(maxsplit=2)
            messages.append(Message(int(number), name, text))
    for field in Message._fields:
        for value, count in collections.Counter(getattr(m, field) for m in messages).items():
            if count > 1:
                sys.exit(f"{path}: the {field} {value!r} is used {count} times")
    for message in messages:
        if not 0 <= message.number < MESSAGE_COUNT:
            sys.exit(f"{path}: the number of {message.name} is out of range")
    return messages


def build_catalogue(texts):
    """The bytes of a catalogue that holds `texts`, by number. Unused numbers share one empty text."""
    texts_start = 8 + 4 * MESSAGE_COUNT
    entries, pool = bytearray(), bytearray(2)
    for number in range(MESSAGE_COUNT):
        position = texts_start
        if number in texts:
            position += len(pool)
            pool += (texts[number] + "\0").encode("utf-16-le")
        entries += struct.pack("<I", position - (8 + 4 * number))
    return struct.pack("<II", texts_start + len(pool), STAMP) + entries + pool


def write_sources(arguments):
    messages = read_table(arguments.table)
    banner = "// Generated from resources/messages.txt. Do not edit.\n"
    constants = "".join(
        f"// {m.text}\ninline constexpr Common::MessageRef {m.name}{{{m.number}}};\n"
        for m in messages
    )
    catalogue = build_catalogue({m.number: m.text for m in messages})
    units = "".join(f"{unit},\n" for (unit,) in struct.iter_unpack("<H", catalogue))

    arguments.directory.mkdir(parents=True, exist_ok=True)
    (arguments.directory / "messages.h").write_text(
        f'{banner}#pragma once\n\n#include "core/common/message_catalogue.h"\n\n'
        f"namespace Messages {{\n\n{constants}\n}}  // namespace Messages\n",
        encoding="utf-8",
    )
    (arguments.directory / "builtin_catalogue.inc").write_text(banner + units, encoding="utf-8")


def fixed_parts(text):
    """What a translation has to keep: the prefix that names a layer, and the placeholders."""
    return re.findall(r"^(?:POR|ASYNC|TOL):", text), sorted(re.findall(r"\{\d+\}", text))


def read_translation(path, messages):
    """The texts of one language, by number. An entry that is missing stays English."""
    compiled = subprocess.run(["msgfmt", "--output-file=-", path], stdout=subprocess.PIPE)
    if compiled.returncode != 0:
        sys.exit(compiled.returncode)
    translation = gettext.GNUTranslations(io.BytesIO(compiled.stdout))
    texts = {m.number: translation.gettext(m.text) for m in messages}
    for message in messages:
        if fixed_parts(texts[message.number]) != fixed_parts(message.text):
            sys.exit(f"{path}: the placeholders or the prefix of {message.name} differ from English")
    return texts


def append_archive(arguments):
    messages = read_table(arguments.table)
    translations = sorted(arguments.table.with_name("translations").glob("*.po"))
    files = {
        f"{path.stem}/{CATALOGUE_FILE}": build_catalogue(read_translation(path, messages))
        for path in translations
    }
    files[CATALOGUE_FILE] = b""
    files["locales"] = ",".join(["en"] + [path.stem for path in translations]).encode()

    # The archive's offsets count from the start of the module, so that any zip reader opens it.
    with arguments.module.open("r+b") as module:
        module.seek(0, io.SEEK_END)
        with zipfile.ZipFile(module, "w") as archive:
            for name, contents in files.items():
                entry = zipfile.ZipInfo(name)  # Its date is fixed, which keeps builds reproducible.
                entry.external_attr = 0o644 << 16
                archive.writestr(entry, contents, zipfile.ZIP_DEFLATED)


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    commands = parser.add_subparsers(required=True)

    sources = commands.add_parser("sources")
    sources.add_argument("table", type=pathlib.Path)
    sources.add_argument("directory", type=pathlib.Path)
    sources.set_defaults(run=write_sources)

    archive = commands.add_parser("archive")
    archive.add_argument("table", type=pathlib.Path)
    archive.add_argument("module", type=pathlib.Path)
    archive.set_defaults(run=append_archive)

    arguments = parser.parse_args()
    arguments.run(arguments)


if __name__ == "__main__":
    main()

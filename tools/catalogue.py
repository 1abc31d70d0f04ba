#!/usr/bin/env python3
"""Builds what derives from resources/messages.txt.

  catalogue.py sources TABLE DIRECTORY   messages.h and the built-in catalogue
"""

import argparse
import collections
import pathlib
import struct
import sys

MESSAGE_COUNT = 1744
STAMP = 1749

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


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    commands = parser.add_subparsers(required=True)

    sources = commands.add_parser("sources")
    sources.add_argument("table", type=pathlib.Path)
    sources.add_argument("directory", type=pathlib.Path)
    sources.set_defaults(run=write_sources)

    arguments = parser.parse_args()
    arguments.run(arguments)


if __name__ == "__main__":
    main()

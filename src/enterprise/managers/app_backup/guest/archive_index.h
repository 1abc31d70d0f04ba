#pragma once

#include <map>
#include <string>
#include <string_view>

#include "core/common/error.h"
#include "core/common/text.h"
#include "core/include/file/file.h"

// Which file holds which stream of a directory archive. The stored form is
//
//   <file>
//     <application application_id="sqlite">
//       <file id="orders.db" name="03020100-0504-4706-8809-0A0B0C0D0E0F" />
//     </application>
//   </file>
namespace AppAware {

// From stream id to file name. An empty name stands for no file.
using StreamIndex = std::map<std::string, Common::String>;

// By application, each of which has at least one stream.
using ArchiveIndex = std::map<std::string, StreamIndex>;

// A malformed document gives an empty index. Entries that are incomplete, or whose file would lie
// outside the archive's directory, are left out.
ArchiveIndex ReadArchiveIndex(i_file& input);

// A failure stays as the last error of `output`.
void WriteArchiveIndex(const ArchiveIndex& index, o_file& output);

// Whether the index gives `name` back byte for byte and stays readable to any XML 1.0 parser, as an
// application's name or a stream's id. It must be UTF-8 without U+0000, U+FFFE, U+FFFF and the
// control characters other than tab, LF and CR: the writer would replace, cut or escape them, and
// the escapes are not XML 1.0. Null when the name may be used; otherwise why not, as 0x02140009.
Common::Error CheckIndexedName(std::string_view name, Common::LineTag location);

// `name` for a message, with each byte of what CheckIndexedName refuses written as \xNN, so that
// nothing in it is cut off, replaced or hidden.
std::string ShowName(std::string_view name);

// The same check for an application's name, refused as 0x0214000A with the reason as its cause.
Common::Error CheckApplicationName(const std::string& application, Common::LineTag location);

}  // namespace AppAware

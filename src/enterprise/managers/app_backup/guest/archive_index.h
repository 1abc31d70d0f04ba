#pragma once

#include <map>
#include <string>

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

}  // namespace AppAware

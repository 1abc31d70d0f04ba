#pragma once

#include <cstdint>
#include <limits>
#include <memory>

#include "core/common/error.h"
#include "core/file/chunk_stream.h"
#include "core/include/file/file.h"

// Restoring a file's contents, through one block of memory whatever their size. The callback may be
// null.

namespace RestoreHelpers {

class RestoreChunkProcessor;

inline constexpr std::uint64_t kMaxFileSize = std::numeric_limits<std::int64_t>::max();

// Copies the chunk to the file's current position, up to `limit` bytes.
Common::Error RestorePlainStream(ChunkReader& reader, o_file& file, std::uint64_t limit,
                                 BackupCallback* callback);

// Writes the unnamed data and the sparse blocks of a Windows backup stream, which must come in
// ascending order, and leaves the gaps as holes. `processor` is offered each record first.
Common::Error RestoreWindowsStream(RestoreChunkProcessor& processor,
                                   std::unique_ptr<ChunkReader> reader, o_file& file,
                                   BackupCallback* callback);

}  // namespace RestoreHelpers

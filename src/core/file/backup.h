#pragma once

#include <cstddef>
#include <memory>

#include "core/common/error.h"
#include "core/file/chunk_stream.h"
#include "core/include/file/dir.h"
#include "core/include/file/file.h"
#include "core/include/file/ioctl.h"

// The part of a backup that all platforms share. Each failure is taken out of the object that had
// it, so the objects can be used again.

// Writes the attributes, contents, times and type record of `entry`, or of `dir` itself for null.
// A failure after the entry has been opened comes as the cause of "error while backing up".
Common::Error CommonBackupFile(i_dir& dir, const file_identifier* entry,
                               const BackupRequest& request);

// Writes the same chunks for the iterator's entry; the contents only when there is a `file`.
Common::Error CommonBackupFile(i_file* file, i_dir::iterator* entry, const BackupRequest& request);

// Copies the rest of `file` into the chunk. Only here is a backup cancelled or its progress told.
Common::Error BackupPlainStream(i_file& file, ChunkWriter& writer, const BackupRequest& request);

// For the platforms' own chunks.

// Over `entry`, or over `dir` itself for null.
std::unique_ptr<i_dir::iterator> FindBackupEntry(i_dir& dir, const file_identifier* entry);

Common::Error BeginChunk(ChunkStream& stream, ChunkType type, std::unique_ptr<ChunkWriter>& writer);

// Writes a whole chunk of one buffer.
Common::Error WriteChunk(ChunkStream& stream, ChunkType type, const void* payload,
                         std::size_t size);

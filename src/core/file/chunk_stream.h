#pragma once

#include <cstdint>
#include <memory>

#include "core/common/error.h"
#include "core/common/text.h"
#include "core/file/chunk_format.h"
#include "core/include/file/file.h"
#include "core/include/file/file_object.h"

// What the caller of a backup or a restore implements. A stream holds one directory entry as a
// sequence of typed chunks; how they are framed and stored is the caller's business. Every call
// comes on the thread that made the request.

// One buffer of a chunk's payload.
struct raw_data {
  virtual ~raw_data() = default;

  std::uint8_t* Payload() const { return data.get() + offset; }

  std::unique_ptr<std::uint8_t[]> data;
  std::uint64_t size = 0;    // Of the payload. Whoever fills the buffer may lower it.
  std::uint64_t offset = 0;  // Leaves the writer room for its framing, which saves it a copy.
};

class BufferAllocator {
 public:
  // Never null, and with a payload of `size` bytes.
  virtual std::unique_ptr<raw_data> Allocate(std::uint64_t size) = 0;

 protected:
  ~BufferAllocator() = default;
};

// One chunk being written. It is complete when the writer is destroyed.
class ChunkWriter : public file_object, public BufferAllocator {
 public:
  // May take the buffer, which comes from this writer, out of the holder.
  virtual void Write(std::unique_ptr<raw_data>& buffer) = 0;
};

// The payload of one chunk. It may be destroyed before it has been read to its end.
class ChunkReader : public i_file {};

class ChunkStream : public virtual file_object {
 public:
  // Null means failure, and the stream then holds the reason.
  virtual std::unique_ptr<ChunkWriter> CreateChunk(std::uint64_t type) = 0;
  virtual void Reserved1() {}
  virtual void Reserved2() {}

  // Null behind the last chunk, where the stream may hold "end of file", and after a failure.
  virtual std::unique_ptr<ChunkReader> NextChunk(ChunkType& type) = 0;
};

class BackupCallback {
 public:
  enum class Decision : int { Abort = 0, Unsupported = 1, Ignore = 2 };

  virtual ~BackupCallback() = default;

  // A backup tells the bytes of the entry copied so far, a restore those of the last block.
  virtual void ReportProgress(std::uint64_t bytes) = 0;
  virtual bool IsCancelled() = 0;

  // Whether a restore keeps an entry whose owner or permissions it could not set.
  virtual Decision AskDecision(const Common::Error& error, const Common::String& path) = 0;
};

// A request need not have a callback.
inline bool IsCancelled(BackupCallback* callback) { return callback && callback->IsCancelled(); }

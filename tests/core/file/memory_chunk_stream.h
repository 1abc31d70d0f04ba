/*
 * Keeps a backup's chunks in a vector and hands out writers and readers that work on it, so that a
 * test can write a backup, inspect or alter its chunks and read it back. Creating, opening,
 * writing and reading all pass one shared counter, and the call whose number equals failing_call
 * gets an error instead of its effect. Two helpers at the end send the requests that back up and
 * restore an entry.
 */
#pragma once

#include <cstddef>
#include <cstdint>
#include <limits>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/file/chunk_stream.h"
#include "core/file/requests.h"
#include "core/include/file/dir.h"
#include "core/include/file/ioctl.h"
#include "support/errors.h"

namespace Testing {

inline constexpr std::size_t kNever = std::numeric_limits<std::size_t>::max();
inline constexpr Common::ErrorCode kStreamFailure = 0x7770001;

struct Chunk {
  bool operator==(const Chunk&) const = default;

  unsigned type;
  std::string payload;
};

using Chunks = std::vector<Chunk>;

// A backup's storage. One of its calls, counting those of its readers and writers, can be failed.
class MemoryChunkStream final : public ChunkStream {
 public:
  explicit MemoryChunkStream(Chunks initial = {}) : chunks(std::move(initial)) {}

  std::unique_ptr<ChunkWriter> CreateChunk(std::uint64_t type) override {
    if (!Admit(*this)) return nullptr;
    // The chunk exists, still empty, before anything is written, so a failure at the first Write
    // leaves an empty chunk behind.
    chunks.push_back({static_cast<unsigned>(type), {}});
    return std::make_unique<Writer>(*this);
  }

  std::unique_ptr<ChunkReader> NextChunk(ChunkType& type) override {
    if (!Admit(*this)) return nullptr;
    if (next_ == chunks.size()) {
      SetError(error_at_end);
      return nullptr;
    }
    type = static_cast<ChunkType>(chunks[next_].type);
    // The reader views the payload in place, so chunks must not grow or change while it is in use.
    return std::make_unique<Reader>(*this, chunks[next_++].payload);
  }

  Chunks chunks;
  Common::Error error_at_end;
  std::size_t failing_call = kNever;
  std::size_t calls = 0;

 private:
  class Writer final : public ChunkWriter {
   public:
    explicit Writer(MemoryChunkStream& stream) : stream_(stream) {}

    std::unique_ptr<raw_data> Allocate(std::uint64_t size) override {
      auto buffer = std::make_unique<raw_data>();
      // The payload starts 3 bytes into the storage, so 10 bytes take an allocation of 13.
      buffer->offset = 3;
      buffer->size = size;
      buffer->data = std::make_unique<std::uint8_t[]>(buffer->offset + size);
      return buffer;
    }

    // Takes every other buffer, as a writer may.
    void Write(std::unique_ptr<raw_data>& buffer) override {
      if (!stream_.Admit(*this)) return;
      // Data goes to the last chunk, so a writer must not be used once another chunk has been
      // created.
      stream_.chunks.back().payload.append(reinterpret_cast<char*>(buffer->Payload()),
                                           buffer->size);
      // The counter already includes this call: at 2 the buffer is taken, at 3 the caller keeps
      // it.
      if (stream_.calls % 2 == 0) buffer.reset();
    }

   private:
    MemoryChunkStream& stream_;
  };

  class Reader final : public ChunkReader {
   public:
    Reader(MemoryChunkStream& stream, std::string_view payload) : stream_(stream), rest_(payload) {}

    void Read(void* buffer, std::uint64_t size, std::uint64_t& count) override {
      count = stream_.Admit(*this) ? rest_.copy(static_cast<char*>(buffer), size) : 0;
      rest_.remove_prefix(count);
    }

   private:
    MemoryChunkStream& stream_;
    std::string_view rest_;
  };

  bool Admit(file_object& called) {
    // Compared before it is incremented, so 0 fails the first call; later calls succeed again.
    if (calls++ != failing_call) return true;
    called.SetError(MakeError(kStreamFailure));
    return false;
  }

  std::size_t next_ = 0;
};

// Sends "BKUP" for the entry `name`, or for the directory itself for null.
inline Common::Error BackUp(i_dir& dir, const char16_t* name, const BackupRequest& backup) {
  std::unique_ptr<file_identifier> entry;
  if (name) entry = Own(Own(dir.GetIterator(name))->GetIdentifier());
  BackupEntryRequest request{{}, backup, entry.get()};
  return SendRequest(dir, request);
}

// Sends "RSTR".
inline Common::Error Restore(o_dir& dir, const char16_t* name, const BackupRequest& backup) {
  RestoreEntryRequest request{{}, backup, name};
  return SendRequest(dir, request);
}

}  // namespace Testing

/*
 * Sets up two contests over a 256 MiB file: backup and restore requests sent to a posix_dir,
 * against plain loops of read() and write(). The closures of a contest share one Workplace, which
 * keeps the scratch directory and the contents alive between calls. Stream takes the archive's
 * place: a backup's bytes are counted and dropped, and a restore gets the contents as one chunk.
 */
#include <fcntl.h>
#include <unistd.h>

#include <array>
#include <filesystem>
#include <memory>
#include <string>
#include <utility>

#include "core/file/chunk_stream.h"
#include "core/file/requests.h"
#include "core/file/unix/posix_dir.h"
#include "memory_files.h"
#include "rows.h"
#include "support/files.h"

namespace Bench {
namespace {

constexpr std::size_t kFileSize = 256 << 20;
constexpr std::size_t kBlockSize = 16 << 10;

// Counts what it is given, and hands the same buffer out again.
class DiscardingWriter final : public ChunkWriter {
 public:
  explicit DiscardingWriter(std::uint64_t& total) : total_(total) {}

  std::unique_ptr<raw_data> Allocate(std::uint64_t size) override {
    // Reuse on an equal size spares the allocation, and the zeroing that make_unique does for an
    // array.
    if (spare_ && spare_->size == size) return std::move(spare_);
    auto buffer = std::make_unique<raw_data>();
    buffer->data = std::make_unique<std::uint8_t[]>(size);
    buffer->size = size;
    return buffer;
  }

  void Write(std::unique_ptr<raw_data>& buffer) override {
    total_ += buffer->size;
    // This leaves the caller's pointer null, so the size is read first.
    spare_ = std::move(buffer);
  }

 private:
  std::uint64_t& total_;
  std::unique_ptr<raw_data> spare_;
};

// Discards what is written, and reads as one chunk of plain data.
struct Stream final : ChunkStream {
  std::unique_ptr<ChunkWriter> CreateChunk(std::uint64_t) override {
    return std::make_unique<DiscardingWriter>(written);
  }

  std::unique_ptr<ChunkReader> NextChunk(ChunkType& type) override {
    // NextChunk empties `unread`, so the second call ends the stream here.
    if (unread.empty()) return nullptr;
    type = ChunkType::PlainData;
    return std::make_unique<MemoryInput<ChunkReader>>(std::exchange(unread, {}));
  }

  std::uint64_t written = 0;
  std::string_view unread;
};

// Members are built in this order: `file` and `dir` both need `scratch`.
struct Workplace {
  const std::string contents = std::string(kFileSize, 'x');
  const Testing::TempDir scratch;
  const std::filesystem::path file = scratch / "file";
  posix_dir dir{scratch.Path()};
};

}  // namespace

Contest Backup() {
  const auto place = std::make_shared<Workplace>();
  Testing::WriteFile(place->file, place->contents);
  // Otherwise the write-back of the new file could fall into the first measurements.
  sync();
  return {[place] {
            const auto entry = Own(Own(place->dir.GetIterator(u"file"))->GetIdentifier());
            Stream stream;
            BackupEntryRequest request{{}, {&stream}, entry.get()};
            // Strictly more than the contents: the stream has to carry something besides the
            // file's own 268435456 bytes.
            Require(!SendRequest(place->dir, request) && stream.written > kFileSize, "no backup");
          },
          [place] {
            const int file = open(place->file.c_str(), O_RDONLY);
            std::array<char, kBlockSize> block;
            std::size_t total = 0;
            // Both the end (0) and an error (-1) stop the loop; the total tells them apart.
            for (ssize_t count; (count = read(file, block.data(), block.size())) > 0;)
              total += count;
            Require(close(file) == 0 && total == kFileSize, "cannot read");
          }};
}

Contest Restore() {
  const auto place = std::make_shared<Workplace>();
  return {[place] {
            Stream stream;
            stream.unread = place->contents;
            RestoreEntryRequest request{{}, {&stream}, u"file"};
            Require(!SendRequest(place->dir, request) && file_size(place->file) == kFileSize,
                    "no restore");
          },
          [place] {
            const int file = open(place->file.c_str(), O_WRONLY | O_CREAT, 0644);
            for (std::size_t at = 0; at < kFileSize; at += kBlockSize) {
              Require(write(file, &place->contents[at], kBlockSize) == kBlockSize, "cannot write");
            }
            Require(fsync(file) == 0 && close(file) == 0, "cannot sync");
          },
          [place] {
            // Runs before each measurement, so that both sides create the file anew. Removing a
            // file that is not there yet is no error.
            remove(place->file);
            sync();
          }};
}

}  // namespace Bench

/*
 * Copies the contents of a backup chunk into an open file, block by block, asking for cancellation
 * on the way. A plain stream is copied as it comes, up to a limit. A Windows stream is a run of
 * records, each a header and its data: the processor is offered each one first, and what it
 * declines is written, or read and dropped, here. Two offsets, position_ and end_, track where the
 * file stands and how far the records reach, so that holes can be skipped.
 */
#include "core/file/restore_data.h"

#include <algorithm>
#include <array>

#include "core/file/chunk_format.h"
#include "core/file/file_errors.h"
#include "core/file/restore.h"

using Common::Error;

namespace RestoreHelpers {
namespace {

constexpr Common::SourceFile kSource{"core/file/restore_data"};

using Block = std::array<char, kBackupBlockSize>;

Error WriteBlock(o_file& file, const Block& block, std::uint64_t size, BackupCallback* callback) {
  file.Write(block.data(), size);
  // Progress counts only bytes that were written without error.
  if (callback && !file.HasError()) callback->ReportProgress(size);
  return file.TakeError();
}

class WindowsStreamRestorer {
 public:
  WindowsStreamRestorer(ChunkReader& reader, o_file& file, BackupCallback* callback)
      : reader_(reader), file_(file), callback_(callback) {}

  Error Run(RestoreChunkProcessor& processor) {
    while (true) {
      WinntStreamHeader header;
      std::uint64_t count = 0;
      // The count tells a stream that ends between records, which is complete, from one that
      // breaks off inside a header.
      reader_.Read(&header, sizeof header, count);
      if (reader_.HasError()) return reader_.TakeError();
      if (count == 0) return ExtendToEnd();
      if (count != sizeof header) return Failure(FileErrors::EndOfFile, __LINE__);

      Error error = processor.ProcessWinntStream(reader_, header, callback_);
      if (error.Code() == FileErrors::NotSupported) error = RestoreRecord(header);
      if (error) return error;
    }
  }

 private:
  static Error Failure(Common::ErrorCode code, std::uint32_t line) {
    return MakeFileError(code, kSource.At("RestoreWindowsStream", line));
  }

  Error RestoreRecord(const WinntStreamHeader& header) {
    // Checked first, because RestoreRange subtracts the count from kMaxFileSize and must not wrap
    // around.
    if (header.size > kMaxFileSize) return Failure(FileErrors::Corrupted, __LINE__);
    if (header.name_size == 0 && header.id == WinntStreamHeader::kData) {
      // Starts at offset 0, so it is refused as corrupted once an earlier record has moved end_
      // on.
      return RestoreRange(0, header.size);
    }
    if (header.name_size == 0 && header.id == WinntStreamHeader::kSparseBlock) {
      // The record's size includes its offset: a size of 108 means 8 bytes of offset and 100 of
      // data.
      std::uint64_t offset = 0;
      if (header.size < sizeof offset) return Failure(FileErrors::Corrupted, __LINE__);
      reader_.Read(&offset, sizeof offset);
      if (reader_.HasError()) return reader_.TakeError();
      return RestoreRange(offset, header.size - sizeof offset);
    }
    // Other records are read and dropped, which brings the reader to the next header.
    return ForEachBlock(header.name_size + header.size, [](std::uint64_t) { return Error(); });
  }

  Error RestoreRange(std::uint64_t offset, std::uint64_t count) {
    // Ranges must ascend without overlap. With end_ at 100, offset 80 is refused, while offset 200
    // with 50 bytes leaves a hole and moves end_ to 250.
    if (offset < end_ || offset > kMaxFileSize - count) {
      return Failure(FileErrors::Corrupted, __LINE__);
    }
    end_ = offset + count;
    if (count == 0) return {};

    if (Error error = SeekTo(offset)) return error;
    // Set ahead of the writing; a failure there ends the run, so the value is not used again.
    position_ = end_;
    return ForEachBlock(count, [this](std::uint64_t size) {
      return IsCancelled(callback_) ? Failure(FileErrors::Canceled, __LINE__)
                                    : WriteBlock(file_, block_, size, callback_);
    });
  }

  // Reads `count` bytes, and lets `use` have the size of each block of them.
  template <class Use>
  Error ForEachBlock(std::uint64_t count, Use use) {
    while (count != 0) {
      if (IsCancelled(callback_)) return Failure(FileErrors::Canceled, __LINE__);
      const std::uint64_t size = std::min(count, block_.size());
      reader_.Read(block_.data(), size);
      if (reader_.HasError()) return reader_.TakeError();
      if (Error error = use(size)) return error;
      count -= size;
    }
    return {};
  }

  // A hole at the end exists only once a byte has been written behind it.
  Error ExtendToEnd() {
    // They differ only when the last record was empty. With position_ at 1000 and end_ at 4096,
    // one byte is written at 4095.
    if (position_ == end_) return {};
    if (Error error = SeekTo(end_ - 1)) return error;
    file_.Write("", 1);
    return file_.TakeError();
  }

  Error SeekTo(std::uint64_t offset) {
    // A file that cannot seek is thus good enough for a stream without holes.
    if (offset == position_) return {};
    auto* const seekable = dynamic_cast<raccess_file*>(&file_);
    if (!seekable) return Failure(FileErrors::NotSupported, __LINE__);
    seekable->SeekCur(static_cast<std::int64_t>(offset - position_));
    return file_.TakeError();
  }

  ChunkReader& reader_;
  o_file& file_;
  BackupCallback* const callback_;
  std::uint64_t position_ = 0;  // Of the file.
  std::uint64_t end_ = 0;       // Of the last record, which lies further on when that was empty.
  Block block_{};
};

}  // namespace

Error RestorePlainStream(ChunkReader& reader, o_file& file, std::uint64_t limit,
                         BackupCallback* callback) {
  Block block;
  while (!IsCancelled(callback)) {
    std::uint64_t count = 0;
    reader.Read(block.data(), std::min(limit, block.size()), count);
    // A read may return fewer bytes than asked for; only a count of zero ends the data.
    if (reader.HasError() || count == 0) return reader.TakeError();
    if (IsCancelled(callback)) break;

    if (Error error = WriteBlock(file, block, count, callback)) return error;
    limit -= count;
    // Reaching the limit is a success, and the rest of the chunk stays unread.
    if (limit == 0) return {};
  }
  return MakeFileError(FileErrors::Canceled, kSource.At("RestorePlainStream", __LINE__));
}

Error RestoreWindowsStream(RestoreChunkProcessor& processor, std::unique_ptr<ChunkReader> reader,
                           o_file& file, BackupCallback* callback) {
  // The reader is owned here and lives until the run is over.
  return WindowsStreamRestorer(*reader, file, callback).Run(processor);
}

}  // namespace RestoreHelpers

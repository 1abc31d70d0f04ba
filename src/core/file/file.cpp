#include "core/include/file/file.h"

#include "core/file/file_errors.h"

namespace {
constexpr Common::SourceFile kSource{"core/include/file/file"};
}  // namespace

void i_file::Read(void* buffer, std::uint64_t size) {
  std::uint64_t count = 0;
  Read(buffer, size, count);
  if (count != size && !HasError()) {
    SetError(MakeFileError(FileErrors::EndOfFile, kSource.At("Read", __LINE__)));
  }
}

void o_file::Write(const void* data, std::uint64_t size) {
  std::uint64_t count = 0;
  Write(data, size, count);
  if (count != size && !HasError()) {
    SetError(MakeFileError(FileErrors::DiskFull, kSource.At("Write", __LINE__)));
  }
}

std::uint64_t raccess_file::Rewind() { return SeekSet(0); }

std::uint64_t raccess_file::GetSize() {
  const std::uint64_t position = SeekCur(0);
  const std::uint64_t size = SeekEnd(0);
  SeekSet(position);
  return size;
}

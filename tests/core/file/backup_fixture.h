/*
 * Supplies what the backup tests share: encoders that spell expected payload bytes, wrappers for
 * setting and reading file metadata, and a callback that answers a backup's questions while
 * recording them. The fixture ties these together around one directory object, on which a test
 * first prepares files and then runs a backup.
 */
#pragma once

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/xattr.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <ostream>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/file/memory_chunk_stream.h"
#include "core/file/unix/posix_dir.h"
#include "support/files.h"

namespace Testing {

inline void PrintTo(const Chunk& chunk, std::ostream* out) {
  *out << chunk.type << ':' << testing::PrintToString(chunk.payload.substr(0, 80));
}

// Takes the lowest byte first and shifts the rest down, so 1000 with size 2 gives E8 03. Bits
// beyond the given size are dropped silently.
inline std::string LittleEndian(std::uint64_t value, int size) {
  std::string bytes;
  for (int i = 0; i < size; ++i, value >>= 8) bytes += static_cast<char>(value);
  return bytes;
}

inline std::string U16(std::uint64_t value) { return LittleEndian(value, 2); }
inline std::string U32(std::uint64_t value) { return LittleEndian(value, 4); }
inline std::string U64(std::uint64_t value) { return LittleEndian(value, 8); }

// Contents in which a misplaced block shows.
inline std::string Pattern(std::size_t size) {
  std::string bytes(size, '\0');
  // The period of 251 does not divide a block size such as 16,384: that offset holds 69, so a
  // block swapped with the first one shows.
  for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<char>(i % 251);
  return bytes;
}

inline struct stat Status(const std::filesystem::path& path) {
  struct stat status {};
  // A failure marks the test but does not stop it; the caller then gets an all-zero status.
  EXPECT_EQ(lstat(path.c_str(), &status), 0) << path;
  return status;
}

inline void SetModificationTime(const std::filesystem::path& path, timespec time) {
  // The first element is the access time, which stays as it is. A link gets the time itself, not
  // its target.
  const timespec times[] = {{0, UTIME_OMIT}, time};
  EXPECT_EQ(utimensat(AT_FDCWD, path.c_str(), times, AT_SYMLINK_NOFOLLOW), 0) << path;
}

// Answers false where the file system or the user's rights do not allow it.
inline bool SetAttribute(const std::filesystem::path& path, const char* name,
                         std::string_view value) {
  return lsetxattr(path.c_str(), name, value.data(), value.size(), 0) == 0;
}

class RecordingCallback final : public BackupCallback {
 public:
  void ReportProgress(std::uint64_t bytes) override { progress.push_back(bytes); }
  // Compares before counting, so a cancelling_check of 0 cancels at the first check, and the
  // cancelling call is counted too.
  bool IsCancelled() override { return checks++ == cancelling_check; }
  Decision AskDecision(const Common::Error& error, const Common::String& path) override {
    questions.emplace_back(CodesOf(error), Common::ToUtf8(path));
    return decision;
  }

  std::size_t cancelling_check = kNever;
  Decision decision = Decision::Abort;

  std::size_t checks = 0;
  std::vector<std::uint64_t> progress;
  std::vector<std::pair<std::vector<Common::ErrorCode>, std::string>> questions;
};

// The directory under test lies inside a scratch directory, so that even a restore that gets out of
// it harms nothing.
class BackupFixture : public testing::Test {
 protected:
  // Runs after the members are initialised, so dir_ is constructed while its directory does not
  // exist yet. The paths build on one another and must stay declared in this order.
  BackupFixture() { std::filesystem::create_directory(inside_); }

  const TempDir scratch_;
  const std::filesystem::path inside_ = scratch_ / "inside";
  const std::filesystem::path entry_ = inside_ / "entry";
  posix_dir dir_{inside_};
  RecordingCallback callback_;
};

}  // namespace Testing

#pragma once

#include <cstdint>

#include "core/common/fixed_string.h"

class BackupCallback;
class ChunkStream;
class file_identifier;

// The head of every request to file_object::IOCTL. The code tells which record it is.
struct IoctlRequest {
  std::uint64_t code;
};

// Gives a request its code: four letters, the first in the lowest byte. It is left empty when the
// record is filled in:
//
//   ReleaseRangeRequest request{{}, offset, length};
template <Common::FixedString Letters>
struct IoctlRequestOf : IoctlRequest {
  static constexpr std::uint64_t kCode = [] {
    std::uint64_t packed = 0;
    for (int i = 3; i >= 0; --i) packed = packed << 8 | Letters.View()[i];
    return packed;
  }();

  constexpr IoctlRequestOf() : IoctlRequest{kCode} {}
};

// Milliseconds since the epoch.
struct FileTimes {
  std::int64_t modification = 0;
  std::int64_t second = 0;  // POSIX has no use for it.
  std::int64_t access = 0;
};

// Requests to a file.

// Finds the 512-byte sector of the device that holds the current position.
struct GetSectorRequest : IoctlRequestOf<"GSEC"> {
  static constexpr std::uint64_t kHole = ~std::uint64_t{0};

  std::uint64_t sector = 0;
  std::uint64_t count = 0;  // From that sector to the end of its block.
  std::uint8_t flag = 0;
};

// An ioctl on the descriptor. Its failure is told here and is no error of the file.
struct UnixIoctlRequest : IoctlRequestOf<"UIOC"> {
  std::int32_t request = 0;
  void* argument = nullptr;
  std::int32_t result = 0;
  std::int32_t error_number = 0;
};

struct SetAppendModeRequest : IoctlRequestOf<"SAMI"> {};

// The user flags are the inode's flags.
struct GetUserFlagsRequest : IoctlRequestOf<"GUFL"> {
  std::uint32_t flags = 0;
};

struct SetUserFlagsRequest : IoctlRequestOf<"SUFL"> {
  std::uint32_t flags = 0;
};

struct SetFileTimesRequest : IoctlRequestOf<"SFTM"> {
  FileTimes times;
};

// Turns a range into a hole. The file keeps its size.
struct ReleaseRangeRequest : IoctlRequestOf<"SDAT"> {
  std::uint64_t offset = 0;
  std::uint64_t length = 0;
};

// Requests to a directory.

struct SetEntryTimesRequest : IoctlRequestOf<"STME"> {
  const char16_t* name = nullptr;
  FileTimes times;
};

// What a backup and a restore have in common. It owns nothing.
struct BackupRequest {
  static constexpr std::uint32_t kNoTimes = 2;  // Restore only.
  static constexpr std::uint32_t kNoData = 4;
  static constexpr std::uint32_t kDataOnly = 8;

  ChunkStream* stream = nullptr;
  BackupCallback* callback = nullptr;  // Optional.
  std::uint32_t flags = 0;
};

struct BackupEntryRequest : IoctlRequestOf<"BKUP"> {
  BackupRequest backup;
  const file_identifier* entry = nullptr;  // Null for the directory itself.
};

struct RestoreEntryRequest : IoctlRequestOf<"RSTR"> {
  BackupRequest backup;
  const char16_t* name = nullptr;
};

// Finds the device that holds the directory, or would hold it once it is created.
struct GetSystemPathRequest : IoctlRequestOf<"GSYP"> {
  std::uint64_t unused[2] = {};
  const char16_t* path = nullptr;  // The directory's own, valid while the directory lives.
  std::uint32_t device_major = 0;
  std::uint32_t device_minor = 0;
};

struct GetFileSystemTypeRequest : IoctlRequestOf<"GFST"> {
  char16_t name[10] = {};  // In capitals; empty for an unknown file system.
};

// Name flags, which backups carry for other platforms. No POSIX object answers these.

struct GetNameFlagsRequest : IoctlRequestOf<"GMFN"> {
  const char16_t* name = nullptr;
  std::uint32_t result = 0;
};

struct SetEntryNameFlagsRequest : IoctlRequestOf<"SMFN"> {
  const char16_t* name = nullptr;
  std::uint64_t value = 0;
};

struct SetFileNameFlagsRequest : IoctlRequestOf<"SMUF"> {
  std::uint64_t value = 0;
};

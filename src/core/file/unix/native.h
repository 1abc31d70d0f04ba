#pragma once

#include <sys/stat.h>
#include <sys/time.h>

#include <array>
#include <cstdint>
#include <ctime>
#include <string>

#include "core/include/file/dir.h"
#include "core/include/file/ioctl.h"

// Between the layer's values and the system's.

// `path` as the prefix of its entries' paths.
inline std::string WithTrailingSlash(std::string path) {
  if (!path.empty() && path.back() != '/') path += '/';
  return path;
}

// The access time and the modification time, as utimes takes them (`Fraction` microseconds) or
// utimensat (`Fraction` nanoseconds).
template <class Time, std::int64_t Fraction = 1000>
std::array<Time, 2> ToSystemTimes(const FileTimes& times) {
  const auto split = [](std::int64_t millisec) {
    // The fraction is never negative, also before the epoch.
    const std::int64_t borrow = millisec % 1000 < 0 ? 1 : 0;
    return Time{millisec / 1000 - borrow, (millisec % 1000 + borrow * 1000) * Fraction};
  };
  return {split(times.access), split(times.modification)};
}

inline std::array<timeval, 2> ToTimevals(const FileTimes& times) {
  return ToSystemTimes<timeval>(times);
}

inline std::array<timespec, 2> ToTimespecs(const FileTimes& times) {
  return ToSystemTimes<timespec, 1'000'000>(times);
}

// The S_IFMT bits of each kind of entry.
inline constexpr struct {
  EntryKind kind;
  mode_t type;
} kFileTypes[] = {
    {EntryKind::Regular, S_IFREG},     {EntryKind::CharacterDevice, S_IFCHR},
    {EntryKind::BlockDevice, S_IFBLK}, {EntryKind::Fifo, S_IFIFO},
    {EntryKind::Socket, S_IFSOCK},     {EntryKind::SymbolicLink, S_IFLNK},
    {EntryKind::Directory, S_IFDIR},
};

// Regular for an unknown type.
inline EntryKind KindOfMode(mode_t mode) {
  for (const auto& row : kFileTypes) {
    if (row.type == (mode & S_IFMT)) return row.kind;
  }
  return EntryKind::Regular;
}

// 0 for an unknown kind.
inline mode_t TypeOfKind(EntryKind kind) {
  for (const auto& row : kFileTypes) {
    if (row.kind == kind) return row.type;
  }
  return 0;
}

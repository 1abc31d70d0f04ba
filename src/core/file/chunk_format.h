#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>

#include "core/include/file/dir.h"

// The payloads of a backup stream's chunks. The records below are their exact bytes.
static_assert(std::endian::native == std::endian::little);

// A backup writes them in this order, each when it applies. A restore may meet any value.
enum class ChunkType : std::uint8_t {
  Attributes = 1,     // The 32-bit DOS attribute word.
  WindowsStream = 2,  // Records that start with a WinntStreamHeader. Other platforms write it.
  ForeignData = 3,    // Other platforms write it, and only they can create an entry from it.
  PlainData = 4,
  Times = 5,
  TypeRecord = 6,
  ExtendedAttributes = 7,  // Records that start with an XattrHeader.
  FileFlags = 8,           // The inode's 32 bits of flags. They are not restored.
  NameFlags = 10,          // 32 bits that only other platforms keep.
};

inline constexpr std::uint32_t kDirectoryAttribute = 0x10;

// Contents are copied in blocks of this size.
inline constexpr std::size_t kBackupBlockSize = 0x4000;

// Milliseconds since the epoch, or 0 for none.
struct TimesRecord {
  std::uint64_t modification = 0;
  std::uint64_t creation = 0;
};

// For a device, DeviceNumbers follow. For a symbolic link, the 16-bit length of the target in
// UTF-16 units follows, then the target and a zero unit.
struct TypeRecord {
  std::uint32_t size = 0;  // Including what follows.
  EntryKind type = EntryKind::Regular;
  // Each of these may be i_dir::iterator::kUnknown.
  std::uint32_t owner = 0;
  std::uint32_t group = 0;
  std::uint32_t mode = 0;
};

struct DeviceNumbers {
  std::uint32_t major_number = 0;
  std::uint32_t minor_number = 0;
};

// The name follows, in native bytes, and then the value.
struct [[gnu::packed]] XattrHeader {
  std::uint16_t name_size = 0;  // Including its terminating zero.
  std::uint64_t value_size = 0;
};

// The WIN32_STREAM_ID of BackupRead. The name follows, and then the data.
struct [[gnu::packed]] WinntStreamHeader {
  static constexpr std::uint32_t kData = 1;
  static constexpr std::uint32_t kSparseBlock = 9;  // Its data starts with a 64-bit offset.

  std::uint32_t id = 0;
  std::uint32_t attributes = 0;
  std::uint64_t size = 0;
  std::uint32_t name_size = 0;
};

static_assert(sizeof(TimesRecord) == 16);
static_assert(sizeof(TypeRecord) == 20);
static_assert(sizeof(DeviceNumbers) == 8);
static_assert(sizeof(XattrHeader) == 10);
static_assert(sizeof(WinntStreamHeader) == 20);

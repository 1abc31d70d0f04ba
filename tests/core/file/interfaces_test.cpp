// Plug-ins write their streams through these interfaces, so their tables must not move.

#include <gtest/gtest.h>

#include <cstdint>

#include "core/file/unix/posix_file.h"
#include "core/file/unix/posix_iterator.h"
#include "core/include/file/dir.h"
#include "core/include/file/file.h"
#include "support/slots.h"

namespace Testing {
namespace {

// Selects one overload by its class, result and argument types, which a bare member pointer cannot
// do. If no overload has these types, the test does not compile.
template <class Class, class Result, class... Arguments>
auto Taking(Result (Class::*operation)(Arguments...)) {
  return operation;
}

// The number is the slot expected for the first operation listed, and the others must follow
// without a gap. Each class is counted in its own table, so the same numbers recur. Adding,
// removing or reordering a virtual function moves those after it.
TEST(FileInterfaces, KeepTheSlotsOfTheirOperations) {
  using Count = std::uint64_t&;
  EXPECT_TRUE(FillSlotsFrom(2, &file_object::IOCTL));
  EXPECT_TRUE(FillSlotsFrom(0, Taking<i_file, void, void*, std::uint64_t, Count>(&i_file::Read)));
  EXPECT_TRUE(FillSlotsFrom(3, &ri_file::LockShared));
  EXPECT_TRUE(FillSlotsFrom(
      0, Taking<o_file, void, const void*, std::uint64_t, Count>(&o_file::Write), &o_file::Flush));
  // Slots 0 and 1 belong to Write and Flush, and 2 and 3 are the room a virtual destructor takes
  // under the Itanium C++ ABI, which gives it two entries.
  EXPECT_TRUE(FillSlotsFrom(4, &ro_file::Truncate, &ro_file::LockExclusive));
  EXPECT_TRUE(FillSlotsFrom(0, &sized_file::Rewind, &sized_file::GetSize));
  EXPECT_TRUE(FillSlotsFrom(4, &raccess_file::SeekSet, &raccess_file::SeekCur,
                            &raccess_file::SeekEnd, &raccess_file::Unlock));
  // The list starts at LockShared, in the same slot 3 as in ri_file. The remaining operations
  // follow it in the table of posix_file itself, up to Unlock in slot 12, whatever slots they have
  // in the other interfaces.
  EXPECT_TRUE(FillSlotsFrom(
      3, &posix_file::LockShared,
      Taking<posix_file, void, const void*, std::uint64_t, Count>(&posix_file::Write),
      &posix_file::Flush, &posix_file::SeekSet, &posix_file::SeekCur, &posix_file::SeekEnd,
      &posix_file::Truncate, &posix_file::IOCTL, &posix_file::LockExclusive, &posix_file::Unlock));
}

TEST(DirInterfaces, KeepTheSlotsOfTheirOperations) {
  using Path = const char16_t*;
  using Entry = i_dir::iterator*;
  using Identifier = const file_identifier*;
  // These 29 operations fill slots 0 to 28, so the reserved ones sit at the numbers in their
  // names. The destructor's two entries take 29 and 30, which is why the rio_dir list further down
  // starts at 31.
  EXPECT_TRUE(FillSlotsFrom(
      0, Taking<i_dir, i_file*, Path, bool>(&i_dir::OpenForRead),
      Taking<i_dir, i_file*, Entry, bool>(&i_dir::OpenForRead),
      Taking<i_dir, i_file*, Identifier, bool>(&i_dir::OpenForRead),
      Taking<i_dir, i_dir*, Path>(&i_dir::OpenDir), Taking<i_dir, i_dir*, Entry>(&i_dir::OpenDir),
      Taking<i_dir, i_dir*, Identifier>(&i_dir::OpenDir), &i_dir::OpenContainingDir, &i_dir::Clone,
      &i_dir::OpenSpecialDir, Taking<i_dir, Entry>(&i_dir::GetIterator),
      Taking<i_dir, Entry, Path>(&i_dir::GetIterator),
      Taking<i_dir, Entry, Identifier>(&i_dir::GetIterator), &i_dir::GetSelfIterator,
      &i_dir::GetDirectoryPath, &i_dir::CompareLocation, &i_dir::CompareIdentifiers,
      &i_dir::GetCapabilities, &i_dir::GetDriveSize, &i_dir::GetVolumeLabel,
      &i_dir::IsPathSeparator, &i_dir::GetPathSeparator, &i_dir::IsCaseSensitive, &i_dir::IOCTL,
      &i_dir::EnableNotification, &i_dir::RearmNotification, &i_dir::ResolveSymLinks,
      &i_dir::Reserved26, &i_dir::Reserved27, &i_dir::Reserved28));
  // Each narrower result takes the same slot.
  EXPECT_EQ(Testing::SlotOf(&si_dir::OpenSpecialDir), 8u);
  // Calls through i_dir and through rio_dir thus reach the same entry, the ninth in the list
  // above.
  EXPECT_EQ(Testing::SlotOf(&rio_dir::OpenSpecialDir), 8u);

  // This order holds for o_dir's own table. In the list that starts at 31, Remove comes at 38, and
  // SetDOSAttributes is not among the operations that follow it.
  EXPECT_TRUE(FillSlotsFrom(0, &o_dir::OpenForWrite, &o_dir::Remove, &o_dir::Rename,
                            &o_dir::CreateHardLink, &o_dir::CreateSymLink, &o_dir::CreateDir,
                            &o_dir::RemoveDir, &o_dir::SetAccessRights, &o_dir::SetDOSAttributes,
                            &o_dir::SetUnixPermissions, &o_dir::SetUnixOwner,
                            &o_dir::CreateDeviceNode, &o_dir::IOCTL, &o_dir::Create,
                            &o_dir::OpenDir, &o_dir::OpenContainingDir));

  // After the operations of i_dir and the destructor.
  EXPECT_TRUE(FillSlotsFrom(
      31, Taking<rio_dir, ro_file*, Path, bool>(&rio_dir::OpenForWrite),
      Taking<rio_dir, ro_file*, Entry, bool>(&rio_dir::OpenForWrite),
      Taking<rio_dir, ro_file*, Identifier, bool>(&rio_dir::OpenForWrite),
      Taking<rio_dir, rio_file*, Path, bool>(&rio_dir::OpenForReadWrite),
      Taking<rio_dir, rio_file*, Entry, bool>(&rio_dir::OpenForReadWrite),
      Taking<rio_dir, rio_file*, Identifier, bool>(&rio_dir::OpenForReadWrite), &rio_dir::Create,
      &posix_dir::Remove, &posix_dir::Rename, &posix_dir::CreateHardLink, &posix_dir::CreateSymLink,
      &posix_dir::CreateDir, &posix_dir::RemoveDir, &posix_dir::SetAccessRights,
      &posix_dir::SetUnixPermissions, &posix_dir::SetUnixOwner, &posix_dir::CreateDeviceNode,
      &posix_dir::Open));
}

TEST(DirInterfaces, KeepTheSlotsOfIteratorsAndIdentifiers) {
  using Iterator = i_dir::iterator;
  // Starting at 2 leaves room for the destructor's entries in front. Reserved5, Reserved7,
  // Reserved20 and Reserved24 then land on the slots they are named after, a quick check when
  // editing the list. The three operations of stat_iterator come after GetLinkTarget, in slots 27
  // to 29, so a new operation in the interface would push them back.
  EXPECT_TRUE(FillSlotsFrom(
      2, &Iterator::Next, &Iterator::GetIdentifier, &Iterator::GetName, &Iterator::Reserved5,
      &Iterator::GetShortName, &Iterator::Reserved7, &Iterator::GetSize,
      &Iterator::GetAllocatedSize, &Iterator::GetType, &Iterator::GetModificationTime,
      &Iterator::GetChangeTime, &Iterator::GetCreationTime, &Iterator::GetAccessTime,
      &Iterator::GetDOSAttributes, &Iterator::GetUnixMode, &Iterator::IsHidden,
      &Iterator::GetUnixOwner, &Iterator::GetUnixGroup, &Iterator::Reserved20,
      &Iterator::GetLinkCount, &Iterator::GetDeviceMajor, &Iterator::GetDeviceMinor,
      &Iterator::Reserved24, &Iterator::GetInode, &Iterator::GetLinkTarget,
      &posix_dir::stat_iterator::GetNativeName, &posix_dir::stat_iterator::StatFile,
      &posix_dir::stat_iterator::AcquireAllocatedSize));
  // Clone likewise comes after two earlier entries.
  EXPECT_TRUE(FillSlotsFrom(2, &file_identifier::Clone));
}

}  // namespace
}  // namespace Testing

#include "core/file/unix/posix_iterator.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <map>
#include <string>

#include "core/file/unix/the_identifier.h"
#include "dir_fixture.h"

namespace Testing {
namespace {

namespace fs = std::filesystem;

using PosixIterator = DirFixture;

TEST_F(PosixIterator, ListsEveryKindOfEntry) {
  std::map<Common::String, EntryKind> expected{{u"..file", EntryKind::Regular},
                                               {u"dir", EntryKind::Directory},
                                               {u"link", EntryKind::SymbolicLink}};
  WriteFile(Path("..file"), "");
  fs::create_directory(Path("dir"));
  fs::create_symlink("dir", Path("link"));
  const std::map<Common::String, EntryKind> nodes{{u"fifo", EntryKind::Fifo},
                                                  {u"socket", EntryKind::Socket},
                                                  {u"char", EntryKind::CharacterDevice},
                                                  {u"block", EntryKind::BlockDevice}};
  for (const auto& [name, kind] : nodes) {
    dir_.CreateDeviceNode(name.c_str(), kind, 0600, 7, 300);
    // Devices take a privilege.
    if (dir_.LastError().Code() != 0x40014) expected.emplace(name, kind);
  }

  std::map<Common::String, EntryKind> listed;
  const auto entry = Own(dir_.GetIterator());
  for (; !entry->HasError(); entry->Next()) {
    const EntryKind kind = listed[entry->GetName()] = entry->GetType();
    EXPECT_EQ(Own(dir_.GetIterator(entry->GetName()))->GetType(), kind);
    EXPECT_EQ(entry->IsHidden(), kind == EntryKind::Regular);
    if (kind != EntryKind::CharacterDevice && kind != EntryKind::BlockDevice) continue;
    EXPECT_EQ(S_ISBLK(entry->GetUnixMode()), kind == EntryKind::BlockDevice);
    EXPECT_EQ(entry->GetDeviceMajor(), 7u);
    EXPECT_EQ(entry->GetDeviceMinor(), 300u);
  }
  EXPECT_EQ(listed, expected);
  EXPECT_TRUE(fs::is_fifo(Path("fifo")) && fs::is_socket(Path("socket")));
}

TEST_F(PosixIterator, HasNoEntryAtItsEnd) {
  const auto entry = Own(dir_.GetIterator());
  EXPECT_FALSE(dir_.HasError());
  EXPECT_EQ(entry->LastError().Head()->GetNarrowField("path"), Path(""));
  EXPECT_TRUE(entry->IsHidden());
  EXPECT_EQ(entry->GetIdentifier(), nullptr);
  EXPECT_EQ(entry->GetUnixMode(), 0xFFFFFFFF);
  EXPECT_EQ(entry->GetAllocatedSize(), 0u);
  EXPECT_FALSE(Own(dir_.OpenDir(entry.get())));
  EXPECT_EQ(TakeCodes(dir_), Codes{0x40007});
  EXPECT_EQ(TakeCodes(*entry), (Codes{0x40002, kSystemError}));

  EXPECT_EQ(entry->GetSize(), 0u);
  EXPECT_EQ(TakeCodes(*entry), Codes{0x40001});
}

TEST_F(PosixIterator, ReportsTheStatusOfAnEntry) {
  WriteFile(Path("f"), std::string(5000, 'x'));
  const timespec times[] = {{10, 999'999}, {20, 345'678'901}};
  ASSERT_EQ(utimensat(AT_FDCWD, Path("f").c_str(), times, 0), 0);
  const auto entry = Own(dir_.GetIterator());
  fs::create_hard_link(Path("f"), Path("second name"));
  const struct stat status = Status("f");

  EXPECT_EQ(entry->GetSize(), 5000u);
  EXPECT_EQ(entry->GetAllocatedSize(), status.st_blocks * 512u);
  EXPECT_EQ(entry->GetAccessTime(), 10'000u);
  EXPECT_EQ(entry->GetModificationTime(), 20'345u);
  EXPECT_EQ(entry->GetChangeTime() / 1000, static_cast<std::uint64_t>(status.st_ctime));
  EXPECT_EQ(entry->GetUnixMode(), status.st_mode);
  EXPECT_EQ(entry->GetUnixOwner(), status.st_uid);
  EXPECT_EQ(entry->GetUnixGroup(), status.st_gid);
  EXPECT_EQ(entry->GetInode(), status.st_ino);
  EXPECT_EQ(entry->GetLinkCount(), 2u);
  EXPECT_EQ(entry->GetLinkTarget(), nullptr);
}

TEST_F(PosixIterator, OverOneEntryKeepsTheStatusThatAWalkReadsAfresh) {
  WriteFile(Path("f"), "abc");
  const auto walk = Own(dir_.GetIterator());
  const auto single = Own(dir_.GetIterator(u"f"));
  EXPECT_EQ(walk->GetSize(), 3u);
  fs::remove(Path("f"));

  EXPECT_EQ(walk->GetSize(), 0u);
  EXPECT_EQ(TakeCodes(*walk), (Codes{0x40011, kSystemError}));
  EXPECT_EQ(single->GetSize(), 3u);
  single->Next();
  EXPECT_EQ(TakeCodes(*single), Codes{0x4000E});

  EXPECT_FALSE(Own(dir_.GetIterator(u"f")));
  EXPECT_EQ(TakeCodes(dir_), (Codes{0x40011, kSystemError}));
  EXPECT_EQ(Own(dir_.GetSelfIterator())->GetName(), temp_.Path().filename().u16string());
  EXPECT_EQ(Own(posix_dir("/").GetSelfIterator())->GetName(), Common::String(u"/"));
}

TEST_F(PosixIterator, GivesALinksTargetAsStored) {
  const Common::String target = u"./data/a long name \u00E9";
  fs::create_symlink(target, Path("link"));
  for (const auto& entry : {Own(dir_.GetIterator()), Own(dir_.GetIterator(u"link"))}) {
    const char16_t* const first = entry->GetLinkTarget();
    EXPECT_EQ(entry->GetLinkTarget(), target);
    EXPECT_EQ(first, target);
    EXPECT_EQ(dynamic_cast<posix_dir::stat_iterator&>(*entry).LinkPath(),
              Path("data/a long name \xC3\xA9"));
  }
}

TEST_F(PosixIterator, ReachesAnEntryOfAnyNameByNameIteratorAndIdentifier) {
  for (const std::string native : {"f\xFFo", "\xEF\xA2\xA0", "\xC3\xA9\xC3"}) {
    WriteFile(Path(native), "");
    const auto entry = Own(dir_.GetIterator());
    const auto identifier = Own(Own(entry->GetIdentifier())->Clone());

    Own(dir_.OpenForWrite(entry.get(), kShared))->Write("x", 1);
    EXPECT_EQ(Own(dir_.OpenForReadWrite(identifier.get(), kShared))->GetSize(), 1u);
    EXPECT_EQ(Own(dir_.GetIterator(identifier.get()))->GetSize(), 1u);
    dir_.Remove(entry->GetName());
    ASSERT_TRUE(fs::is_empty(temp_.Path())) << dir_.LastError();
  }
}

TEST_F(PosixIterator, IdentifiersOrderByNativeNameAndNeedOne) {
  const the_identifier a(u"z", "a"), b(u"y", "b"), nameless(nullptr, nullptr);
  EXPECT_LT(dir_.CompareIdentifiers(&a, &b), 0);
  EXPECT_EQ(dir_.CompareIdentifiers(&nameless, &a), -1);
  EXPECT_EQ(dir_.CompareIdentifiers(&a, &nameless), 1);
  EXPECT_EQ(dir_.CompareIdentifiers(&nameless, &nameless), 0);

  EXPECT_FALSE(Own(dir_.OpenDir(&nameless)));
  EXPECT_EQ(TakeCodes(dir_), Codes{0x40007});
  EXPECT_FALSE(Own(dir_.GetIterator(&nameless)));
  EXPECT_EQ(TakeCodes(dir_), Codes{0x40007});
}

}  // namespace
}  // namespace Testing

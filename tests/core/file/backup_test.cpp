/*
 * Backs up real files, links and directories into memory and compares the chunks with payloads
 * spelled out byte by byte. Further tests break off the same operation by cancelling at each
 * check, by failing the stream at successive calls, or by removing the directory. They rely on the
 * block size and the order of chunks, so a change to either alters the expected counts. Tests that
 * need extended attributes or inode flags skip themselves where the file system refuses them.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "core/file/backup_fixture.h"
#include "core/file/requests.h"

namespace Testing {
namespace {

namespace fs = std::filesystem;
using namespace std::string_literals;
using testing::Contains;
using testing::ElementsAre;
using testing::IsEmpty;
using testing::Not;

class Backup : public BackupFixture {
 protected:
  Chunks AllChunksOf(const char16_t* name, std::uint32_t flags = 0) {
    MemoryChunkStream stream;
    // An error converts to true, so a failed backup fails the test, but the chunks written until
    // then are still returned.
    EXPECT_FALSE(BackUp(dir_, name, {&stream, &callback_, flags}));
    return stream.chunks;
  }

  // Without the inode flags, which depend on the file system.
  Chunks ChunksOf(const char16_t* name, std::uint32_t flags = 0) {
    Chunks chunks = AllChunksOf(name, flags);
    // Relies on chunk 8 being written last; where it is absent, nothing is removed.
    if (!chunks.empty() && chunks.back().type == 8) chunks.pop_back();
    return chunks;
  }

  std::vector<unsigned> TypesOf(const char16_t* name, std::uint32_t flags = 0) {
    std::vector<unsigned> types;
    for (const Chunk& chunk : ChunksOf(name, flags)) types.push_back(chunk.type);
    return types;
  }

  // The eight bytes of user and group that chunk 6 holds for files this process creates.
  const std::string owner_ = U32(geteuid()) + U32(getegid());
};

TEST_F(Backup, WritesTheChunksOfARegularFile) {
  WriteFile(entry_, "contents");
  chmod(entry_.c_str(), 0640);
  // Times are stored in whole milliseconds, cut and not rounded: 1,000,000 s and 123,999,999 ns
  // become 1,000,000,123, which is 0x3B9ACA7B.
  SetModificationTime(entry_, {1'000'000, 123'999'999});
  if (!SetAttribute(entry_, "user.a", "xy")) GTEST_SKIP() << "no extended attributes here";

  // Chunk 6 starts with its own length, 0x14 or 20: four fields of four bytes and one more for the
  // mode, 0x81A0 or octal 0100640. In chunk 7, the 7 counts the name with its closing zero and the
  // 2 counts the bytes of the value.
  EXPECT_THAT(ChunksOf(u"entry"),
              ElementsAre(Chunk{1, "\0\0\0\0"s}, Chunk{4, "contents"},
                          Chunk{5, "\x7B\xCA\x9A\x3B\0\0\0\0"s + U64(0)},
                          Chunk{6, "\x14\0\0\0\0\0\0\0"s + owner_ + "\xA0\x81\0\0"s},
                          Chunk{7, "\7\0\2\0\0\0\0\0\0\0user.a\0xy"s}));
}

TEST_F(Backup, WritesTheChunksOfALinkAndNothingOfItsTarget) {
  WriteFile(inside_ / "ab", "contents");
  SetAttribute(inside_ / "ab", "user.a", "xy");
  fs::create_symlink("ab", entry_);
  SetModificationTime(entry_, {1, 0});

  // The link's chunk 6 is 28 bytes long, 8 more than a file's: a two-byte length of 2, then "ab"
  // and a closing zero in UTF-16. Chunk 7 is empty although the target has an attribute.
  EXPECT_THAT(AllChunksOf(u"entry"),
              ElementsAre(Chunk{1, U32(0)}, Chunk{5, U64(1000) + U64(0)},
                          Chunk{6, "\x1C\0\0\0\5\0\0\0"s + owner_ + "\xFF\xA1\0\0\2\0a\0b\0\0\0"s},
                          Chunk{7, ""}));
}

// Flag 4 drops chunk 4, and flag 8 drops chunks 1, 5 and 6. An empty file still gets chunk 4,
// while a directory, named by a null pointer, gets neither 4 nor 5.
TEST_F(Backup, ChoosesTheChunksByKindAndFlags) {
  WriteFile(entry_, "");
  EXPECT_THAT(TypesOf(u"entry"), ElementsAre(1, 4, 5, 6, 7));
  EXPECT_THAT(TypesOf(u"entry", 4), ElementsAre(1, 5, 6, 7));
  EXPECT_THAT(TypesOf(u"entry", 8), ElementsAre(4, 7));
  EXPECT_THAT(TypesOf(nullptr, 8), ElementsAre(7));

  chmod(inside_.c_str(), 0750);
  EXPECT_THAT(ChunksOf(nullptr),
              ElementsAre(Chunk{1, U32(0x10)}, Chunk{6, U32(20) + U32(128) + owner_ + U32(040750)},
                          Chunk{7, ""}));
}

TEST_F(Backup, GivesTheDirectoryItselfItsOwnFlags) {
  constexpr std::uint32_t kNoDump = 0x40;
  // The child bears the directory's own name, so looking that name up inside the directory would
  // find the child's flags instead.
  WriteFile(inside_ / "inside", "");
  const auto child = Own(dir_.OpenForRead(u"inside", kShared));
  GetUserFlagsRequest before;
  if (SendRequest(*child, before)) GTEST_SKIP() << "no inode flags here";
  SetUserFlagsRequest marked{{}, before.flags | kNoDump};
  ASSERT_FALSE(SendRequest(*child, marked));

  const Chunk child_flags{8, U32(marked.flags)};
  EXPECT_THAT(AllChunksOf(u"inside"), Contains(child_flags));
  EXPECT_THAT(AllChunksOf(nullptr), Not(Contains(child_flags)));

  ASSERT_FALSE(SendRequest(*Own(dir_.OpenForRead(u".", kShared)), marked));
  EXPECT_THAT(AllChunksOf(nullptr), Contains(child_flags));
}

TEST_F(Backup, TellsItsProgressAndStopsAtEveryCheckForCancellation) {
  WriteFile(entry_, Pattern(40'000));
  EXPECT_EQ(ChunksOf(u"entry").at(1).payload, Pattern(40'000));
  EXPECT_THAT(callback_.progress, ElementsAre(16'384, 32'768, 40'000));
  // The loop below takes its bound from this count. It uses a fresh callback each time, so the
  // bound does not move.
  ASSERT_EQ(callback_.checks, 7U);

  for (std::size_t check = 0; check < callback_.checks; ++check) {
    RecordingCallback callback;
    callback.cancelling_check = check;
    MemoryChunkStream stream;
    const Common::Error error = BackUp(dir_, u"entry", {&stream, &callback});
    ASSERT_THAT(CodesOf(error), ElementsAre(0x40019, 0x4000F));
    // Checks come in pairs per block: cancelling at check 0 or 1 leaves no report, at 2 or 3 one,
    // and at 6 all three.
    EXPECT_EQ(callback.progress.size(), check / 2);
    EXPECT_EQ(Common::ToUtf8(error.Head()->GetWideField("path")), inside_.string() + '/');
    EXPECT_EQ(Common::ToUtf8(error.Head()->GetWideField("name")), "entry");
  }
}

TEST_F(Backup, FailsWithTheStreamAtEveryCallUpToTheFlags) {
  WriteFile(entry_, Pattern(20'000));
  if (!SetAttribute(entry_, "user.a", "")) GTEST_SKIP() << "no extended attributes here";
  // The 20,000 bytes take two blocks, so chunks 1, 4, 5 and 6 need five buffers between them.
  constexpr std::size_t kCommonCalls = 4 + 5;  // Chunks and buffers.
  constexpr std::size_t kAttributeCalls = 2;

  for (std::size_t call = 0; call < kCommonCalls + kAttributeCalls + 2; ++call) {
    MemoryChunkStream stream;
    stream.failing_call = call;
    const auto codes = CodesOf(BackUp(dir_, u"entry", {&stream}));
    if (call < kCommonCalls) {
      EXPECT_THAT(codes, ElementsAre(0x40019, kStreamFailure)) << call;
    } else if (call < kCommonCalls + kAttributeCalls) {
      // From call 9 on, the stream's error comes back without the 0x40019 around it; from call 11
      // on, a failure no longer fails the backup.
      EXPECT_THAT(codes, ElementsAre(kStreamFailure)) << call;
    } else {
      EXPECT_THAT(codes, IsEmpty()) << call;
    }
    EXPECT_FALSE(stream.HasError());
  }
}

TEST_F(Backup, FailsWithoutTheEntryOrAWorkingStream) {
  struct SilentStream : ChunkStream {
    std::unique_ptr<ChunkWriter> CreateChunk(std::uint64_t) override { return nullptr; }
    std::unique_ptr<ChunkReader> NextChunk(ChunkType&) override { return nullptr; }
  } silent;
  // A stream that returns no chunk and sets no error gives the same codes as no stream at all.
  EXPECT_THAT(CodesOf(BackUp(dir_, nullptr, {&silent})), ElementsAre(0x40019, 0x40003));
  EXPECT_THAT(CodesOf(BackUp(dir_, nullptr, {})), ElementsAre(0x40019, 0x40003));

  fs::remove(inside_);
  EXPECT_EQ(BackUp(dir_, nullptr, {&silent}).Code(), 0x40011U);
}

}  // namespace
}  // namespace Testing

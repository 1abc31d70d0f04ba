/*
 * Exercises an archive that keeps each stream in a file of its own and finds it again through an
 * XML index written by Flush. Most tests write streams, flush, open the directory anew and compare
 * what ReadAll collects. Others plant a handwritten index or take files away, then check which
 * entries count and which chain of error codes comes out, outermost first. The last ones go
 * through OpenMetadataArchive, which empties the directory before handing out an archive.
 */
#include <gmock/gmock.h>
#include <grp.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <utility>

#include "core/file/unix/posix_dir.h"
#include "e2e/unruly_ids.h"
#include "enterprise/managers/app_backup/guest/dir_archive.h"
#include "enterprise/managers/qado/guest/command_environment.h"
#include "support/errors.h"
#include "support/files.h"

namespace AppAware {
namespace {

namespace fs = std::filesystem;
using namespace std::string_literals;
using Testing::CodesOf;
using testing::ElementsAre;
using Testing::ErrorOf;
using testing::IsEmpty;
using testing::MatchesRegex;
using Testing::ReadFile;
using Testing::WriteFile;

// By application and stream id.
using Contents = std::map<std::pair<std::string, std::string>, std::string>;

// The complete index of an archive without streams, compared byte for byte, so the UTF-8 byte
// order mark and the CRLF line ends count. The last hex escape ends at "<", which is not a hex
// digit.
constexpr char kEmptyIndex[] =
    "\xEF\xBB\xBF<?xml version=\"1.0\" encoding=\"UTF-8\" ?>\r\n<file>\r\n</file>\r\n";

// Writes from the start of the stream and leaves any longer old content behind it. It must return
// void for ASSERT_FALSE to compile, and a failed assertion leaves only this function, not the
// calling test.
void Write(ArchiveStorage& storage, const std::string& application, const std::string& id,
           const std::string& text, bool must_exist = false) {
  const auto stream = storage.GetArchive(application)->OpenStream(id, must_exist);
  stream->Write(text.data(), text.size());
  ASSERT_FALSE(stream->HasError());
}

Contents ReadAll(FullReadOnlyArchive& archive) {
  Contents contents;
  for (const std::string& application : archive.GetApplications()) {
    const auto view = archive.GetReadOnlyArchive(application);
    for (const std::string& id : view->GetStreamNames()) {
      // One read of at most 100 bytes is made per stream, so a test text longer than that would
      // come back cut off.
      std::string text(100, '\0');
      std::uint64_t count = 0;
      // A null stream leaves count at 0, so its id is still recorded, with an empty text. The
      // result therefore shows every listed id, readable or not.
      if (const auto stream = view->GetStream(id)) stream->Read(text.data(), text.size(), count);
      contents[{application, id}] = text.substr(0, count);
    }
  }
  return contents;
}

class DirArchive : public testing::Test {
 protected:
  DirArchive() { fs::create_directory(dir_); }

  // Each call builds a separate storage over the same directory. A second one sees only what an
  // earlier one has flushed, which is how the tests tell stored state from state in memory.
  std::unique_ptr<ArchiveStorage> Open() const {
    return CreateDirectoryArchive(std::make_unique<posix_dir>(dir_));
  }

  // The order of these members matters: each path is initialized from the one before. The
  // temporary directory is also the last to be destroyed.
  const Testing::TempDir temp_;
  const fs::path dir_ = temp_ / "archive";
  const fs::path index_ = dir_ / "meta_info.xml";
};

TEST_F(DirArchive, KeepsStreamsApartAndFindsThemAgainWhateverTheirNames) {
  // The names cover one id used in two applications, characters outside ASCII, XML markup, outer
  // spaces, a path step and a line break. All must survive the trip through the index unchanged.
  const Contents contents{{{"b", "same"}, "1"},
                          {{"a", "same"}, "2"},
                          {{"Bücher", "日本語 \U0001F600"}, "3"},
                          {{" <a&\"b\">  ", "../x\ny"}, "4"}};
  const auto storage = Open();
  for (const auto& [name, text] : contents) Write(*storage, name.first, name.second, text);
  EXPECT_EQ(ReadAll(*storage), contents);
  // Nothing has been flushed yet, so a fresh archive finds no index and no streams.
  EXPECT_THAT(ReadAll(*Open()), IsEmpty());

  storage->Flush();
  EXPECT_EQ(ReadAll(*Open()), contents);
  for (const auto& entry : fs::directory_iterator(dir_)) {
    // MatchesRegex has to match the whole name. Every file is either the index or has a generated
    // name, so no part of an id such as "../x" reaches the file system.
    EXPECT_THAT(entry.path().filename().string(),
                MatchesRegex("meta_info.xml|[0-9A-F]{8}(-[0-9A-F]{4}){3}-[0-9A-F]{12}"));
  }
}

TEST_F(DirArchive, OpensAStreamAgainWithoutTruncatingAndKeepsOldEntriesInTheIndex) {
  const auto first = Open();
  Write(*first, "app", "old", "abcdef");
  Write(*first, "app", "old", "XY");
  first->Flush();

  const auto second = Open();
  Write(*second, "app", "old", "Z", /*must_exist=*/true);
  Write(*second, "app", "new", "n");
  second->Flush();
  // The writes overlap without truncating: "abcdef" becomes "XYcdef" and then "ZYcdef". The old
  // entry stays in the index although the second archive did not create it.
  EXPECT_EQ(ReadAll(*Open()), (Contents{{{"app", "new"}, "n"}, {{"app", "old"}, "ZYcdef"}}));
  // Two streams and the index make three files, so opening "old" again reused its file.
  EXPECT_EQ(std::distance(fs::directory_iterator(dir_), {}), 3);
}

TEST_F(DirArchive, LeavesNoEntryForAStreamThatFailedToOpen) {
  const auto storage = Open();
  const auto view = storage->GetArchive("app");
  EXPECT_EQ(view->GetCapabilities(), 8u);

  const auto absent = ErrorOf([&] { view->OpenStream("é", /*must_exist=*/true); });
  EXPECT_THAT(CodesOf(absent), ElementsAre(0x02140005, 0x40011));
  EXPECT_EQ(absent.Message(), u"Failed to open the file that contains the metadata with ID 'é'.");

  // fs::remove throws for a directory that is not empty, so this step also shows that the failed
  // open left no file.
  fs::remove(dir_);
  const auto not_created = ErrorOf([&] { view->OpenStream("s", /*must_exist=*/false); });
  EXPECT_THAT(CodesOf(not_created), ElementsAre(0x02140005, 0x40011, 0xFFF1));
  EXPECT_THAT(CodesOf(ErrorOf([&] { storage->Flush(); })),
              ElementsAre(0x02140004, 0x40011, 0xFFF1));

  fs::create_directory(dir_);
  // The same storage can flush once the directory is back. The index comes out empty, so neither
  // failed stream was kept as an entry.
  storage->Flush();
  EXPECT_EQ(ReadFile(index_), kEmptyIndex);
  EXPECT_EQ(storage->GetReadOnlyArchive("app")->GetStream("s"), nullptr);
}

// Each refusal names the id or application with the refused bytes shown, and leaves no file.
TEST_F(DirArchive, RefusesWhatItsIndexCannotCarryAndSaysWhy) {
  const auto storage = Open();
  for (const Unruly::Refused& id : Unruly::kRefusedIds) {
    for (const bool must_exist : {false, true}) {
      const auto refusal =
          ErrorOf([&] { storage->GetArchive("app")->OpenStream(id.text, must_exist); });
      // An id is refused with its reason directly below the outer error. A refused application
      // name has one more level in between, 0x0214000A, so its reason is found two levels down.
      EXPECT_THAT(CodesOf(refusal), ElementsAre(0x02140005, 0x02140009));
      EXPECT_EQ(refusal.SubError().Message(), id.reason);
    }
  }
  std::vector<Unruly::Refused> names(std::begin(Unruly::kRefusedNames),
                                     std::end(Unruly::kRefusedNames));
  names.push_back(Unruly::kChangelingName);
  for (const Unruly::Refused& name : names) {
    const auto refusal = ErrorOf([&] { storage->GetArchive(name.text)->OpenStream("s", false); });
    EXPECT_THAT(CodesOf(refusal), ElementsAre(0x02140005, 0x0214000A, 0x02140009));
    EXPECT_EQ(refusal.SubError().SubError().Message(), name.reason);
  }

  // The s suffix keeps the zero byte and the "x" after it. A plain literal would be cut to "n" on
  // conversion to a string.
  const auto nul = ErrorOf([&] { storage->GetArchive("app")->OpenStream("n\0x"s, false); });
  EXPECT_EQ(nul.Message(),
            u"Failed to open the file that contains the metadata with ID 'n\\x00x'.");
  // The bytes C3 A9 are valid UTF-8 for "é" and stay readable in the message, while FF and 01 are
  // shown as escapes.
  const auto bad =
      ErrorOf([&] { storage->GetArchive("k\xFF\x01\xC3\xA9")->OpenStream("s", false); });
  EXPECT_EQ(bad.SubError().Message(),
            u"The application name 'k\\xFF\\x01\u00E9' cannot be stored in the metadata index.");

  storage->Flush();
  EXPECT_EQ(ReadFile(index_), kEmptyIndex);
  EXPECT_EQ(std::distance(fs::directory_iterator(dir_), {}), 1);
}

// What the writer would now refuse still reads back from an index made elsewhere.
TEST_F(DirArchive, ReadsAStoredIndexAsBeforeButOpensNoStreamItCouldNotWrite) {
  WriteFile(dir_ / "one", "1");
  // The character references resolve to U+0001 and U+FFFE, which arrive as the bytes 01 and EF BF
  // BE in the names read below.
  WriteFile(index_, R"(<r><application application_id="a&#1;"><file id="c&#65534;" name="one"/>
                       </application></r>)");
  const auto storage = Open();
  EXPECT_EQ(ReadAll(*storage), (Contents{{{"a\x01", "c\xEF\xBF\xBE"}, "1"}}));
  // Both the application name and the id are refusable here, but the code 0x0214000A shows that
  // the name is the one reported. That the entry and its file exist makes no difference.
  EXPECT_THAT(
      CodesOf(ErrorOf([&] { storage->GetArchive("a\x01")->OpenStream("c\xEF\xBF\xBE", true); })),
      ElementsAre(0x02140005, 0x0214000A, 0x02140009));
}

TEST_F(DirArchive, ReportsAStreamWhoseFileIsGone) {
  WriteFile(index_, R"(<r><application application_id="a"><file id="s" name="gone"/>
                       </application></r>)");
  const auto storage = Open();
  // An entry whose file is missing is an error, unlike an unknown id, for which GetStream returns
  // null. OpenStream does not recreate the file either, even with must_exist false.
  EXPECT_THAT(CodesOf(ErrorOf([&] { storage->GetReadOnlyArchive("a")->GetStream("s"); })),
              ElementsAre(0x02140005, 0x40011, 0xFFF1));
  EXPECT_THAT(CodesOf(ErrorOf([&] { storage->GetArchive("a")->OpenStream("s", false); })),
              ElementsAre(0x02140005, 0x40011, 0xFFF1));
}

TEST_F(DirArchive, TakesOnlyUsableEntriesFromAnIndex) {
  WriteFile(dir_ / "one", "1");
  WriteFile(dir_ / "two", "2");
  const auto in_application = [](const std::string& files) {
    return R"(<any><application application_id="a">)" + files + "</application></any>";
  };
  // Of two entries with one id the later wins, giving "2". An empty name is kept and reads as
  // empty text, but a missing id, name or application_id drops the entry, as does a wrong element
  // name. The name of the root does not matter. An index cut off before its end yields nothing at
  // all, not even the entries already complete.
  const struct {
    std::string index;
    Contents contents;
  } cases[] = {
      {in_application(R"(<file id="s" name="one"/><file id="s" name="two"/>)"),
       {{{"a", "s"}, "2"}}},
      {in_application(R"(<file id="s" name=""/>)"), {{{"a", "s"}, ""}}},
      {in_application(R"(<file id="s"/><file name="one"/><other id="s" name="one"/>)"), {}},
      {R"(<r><application><file id="s" name="one"/></application></r>)", {}},
      {R"(<r><other application_id="a"><file id="s" name="one"/></other></r>)", {}},
      {R"(<r><application application_id="a"><file id="s" name="one"/></application>)", {}},
      {"", {}},
  };
  for (const auto& [index, contents] : cases) {
    WriteFile(index_, index);
    EXPECT_EQ(ReadAll(*Open()), contents) << index;
    // An application left without usable entries is not listed either.
    EXPECT_EQ(Open()->GetApplications().empty(), contents.empty()) << index;
  }
}

TEST_F(DirArchive, LetsNoIndexSendAStreamOutside) {
  const fs::path outside = temp_ / "outside";
  WriteFile(outside, "canary");
  // A parent step, an absolute path, the directory itself, its parent and a file in a
  // subdirectory: only a plain file name may stand in an index.
  const std::string names[] = {"../outside", outside, ".", "..", "sub/file"};
  for (const std::string& name : names) {
    WriteFile(index_, R"(<r><application application_id="a"><file id="s" name=")" + name +
                          R"("/></application></r>)");
    const auto storage = Open();
    EXPECT_THAT(storage->GetApplications(), IsEmpty()) << name;
    // Since the entry was dropped, this write has to get a new file of its own instead of the one
    // the index named.
    Write(*storage, "a", "s", "overwritten");
    EXPECT_EQ(ReadFile(outside), "canary") << name;
  }
}

// The paths that must be refused are tried end to end, in a root directory of their own.
TEST_F(DirArchive, StartsFromAnEmptiedDirectoryAtTheMetadataPath) {
  const auto environment = CreateCommandEnvironment();
  const fs::path path = dir_ / "missing/parents";
  const auto earlier = environment->OpenMetadataArchive(path.u16string());
  Write(*earlier, "app", "s", "text");
  earlier->Flush();
  WriteFile(path / "sub/file", "");
  WriteFile(temp_ / "outside/canary", "");
  // The link tests that the erasing removes the link itself and does not follow it, which would
  // delete the canary.
  fs::create_directory_symlink(temp_ / "outside", path / "link");

  const auto later = environment->OpenMetadataArchive(path.u16string());
  // The directory is empty as soon as the archive is opened, before any flush.
  EXPECT_TRUE(fs::is_empty(path));
  EXPECT_TRUE(fs::exists(temp_ / "outside/canary"));
  later->Flush();
  EXPECT_EQ(ReadFile(path / "meta_info.xml"), kEmptyIndex);
}

TEST_F(DirArchive, TakesNoIndexThatOutlastedTheErasing) {
  // Its owner can enter the directory but not list it, so the erasing leaves every file in place.
  WriteFile(dir_ / "old", "stale");
  WriteFile(index_, R"(<r><application application_id="app"><file id="s" name="old"/>
                       </application></r>)");
  constexpr uid_t kNobody = 65534;
  const bool as_root = geteuid() == 0;
  if (as_root) {
    // The new owner must be able to pass through the temporary directory to reach dir_, but needs
    // no right to list it.
    fs::permissions(temp_.Path(), fs::perms::others_exec, fs::perm_options::add);
    for (const fs::path& path : {dir_, dir_ / "old", index_}) {
      ASSERT_EQ(chown(path.c_str(), kNobody, kNobody), 0) << path;
    }
  }
  // Without the read bit the directory cannot be listed, while files whose names are known can
  // still be opened and removed.
  fs::permissions(dir_, fs::perms::owner_write | fs::perms::owner_exec);

  // Root would list it all the same, so a child process does this as the owner.
  const auto reopen = [&] {
    const auto archive = CreateCommandEnvironment()->OpenMetadataArchive(dir_.u16string());
    return archive->GetApplications().empty();
  };
  bool empty = false;
  if (as_root) {
    const pid_t child = fork();
    ASSERT_NE(child, -1);
    if (child == 0) {
      // The groups go first, because after setresuid the process no longer has the right to change
      // them. Setting the real, effective and saved ids together leaves no way back to root.
      const bool is_owner = setgroups(0, nullptr) == 0 &&
                            setresgid(kNobody, kNobody, kNobody) == 0 &&
                            setresuid(kNobody, kNobody, kNobody) == 0;
      // _Exit skips destructors and exit handlers, so the child neither deletes the temporary
      // directory nor reports test results of its own.
      std::_Exit(is_owner && reopen() ? 0 : 1);
    }
    int status = 0;
    // A child that was killed by a signal counts as a failure, not as an empty archive.
    empty = waitpid(child, &status, 0) == child && WIFEXITED(status) && WEXITSTATUS(status) == 0;
  } else {
    empty = reopen();
  }
  // The rights are restored before the checks, which read files in the directory, and before the
  // cleanup, which has to list it.
  fs::permissions(dir_, fs::perms::owner_all);

  EXPECT_TRUE(empty) << "the new archive took the old index for its own";
  EXPECT_EQ(ReadFile(dir_ / "old"), "stale");
  // The directory could not be listed, so the index was removed by its known name, while "old"
  // stayed.
  EXPECT_FALSE(fs::exists(index_));
}

TEST_F(DirArchive, ReportsAMetadataPathThatCannotBeCreated) {
  // A regular file stands where a parent directory would be needed, so "file/sub" cannot be
  // created.
  WriteFile(dir_ / "file", "");
  const auto error = ErrorOf(
      [&] { CreateCommandEnvironment()->OpenMetadataArchive((dir_ / "file/sub").u16string()); });
  EXPECT_EQ(Common::ErrorCodeModule(error.Code()), 0x0004) << error;
}

}  // namespace
}  // namespace AppAware

/*
 * Runs the creation and removal of whole directory trees against a real scratch directory and
 * inspects the result through separate file functions. The removal tests place files, links and a
 * pipe outside or deep inside the root, to see both that everything within goes and that nothing
 * beyond is touched. Errors are compared as lists of codes, outermost first.
 */
#include "core/file/dir_tree.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>

#include "dir_fixture.h"

namespace Testing {
namespace {

namespace fs = std::filesystem;

class DirTree : public DirFixture {
 protected:
  Codes Create(const std::string& name, const AccessRights* rights = nullptr) {
    posix_dir dir(Path(name));
    return CodesOf(CreateDirectoryPath(dir, rights));
  }

  Codes Remove(const std::string& name, bool keep_root) {
    posix_dir dir(Path(name));
    return CodesOf(RemoveDirectoryTree(dir, keep_root));
  }
};

TEST_F(DirTree, CreatesMissingParentsWithTheRights) {
  const AccessRights rights{0, 0700};
  EXPECT_EQ(Create("a/b/c", &rights), Codes{});
  // The parents made on the way get the same rights as the last directory, not default ones.
  for (const char* name : {"a", "a/b", "a/b/c"}) EXPECT_EQ(Status(name).st_mode, S_IFDIR | 0700u);
  EXPECT_EQ(Create("a/b/c"), Codes{});
}

TEST_F(DirTree, TakesAFileForPresentButCannotCreateBelowIt) {
  WriteFile(Path("f"), "x");
  EXPECT_EQ(Create("f"), Codes{});
  EXPECT_EQ(Create("f/a/b"), (Codes{0x4000A, kSystemError}));
  EXPECT_EQ(ReadFile(Path("f")), "x");
}

TEST_F(DirTree, RemovesEveryEntryAndFollowsNoLink) {
  WriteFile(Path("outside/kept"), "x");
  for (const bool keep_root : {true, false}) {
    // The names include a hidden file, bytes that are not UTF-8, and the bytes of U+F880, itself
    // an escape for byte 0x80. Each must convert back to exactly the same bytes to be found again.
    for (const char* name : {"f", "a/f", "a/b/c/.f", "d\xFF/\xEF\xA2\x80/f\xC3"}) {
      WriteFile(Path("root") + '/' + name, "");
    }
    fs::create_symlink(Path("outside"), Path("root/a/link"));
    fs::create_symlink("nowhere", Path("root/dangling"));
    ASSERT_EQ(mkfifo(Path("root/a/b/fifo").c_str(), 0600), 0);

    EXPECT_EQ(Remove("root", keep_root), Codes{});
    EXPECT_TRUE(keep_root ? fs::is_empty(Path("root")) : !fs::exists(Path("root")));
    EXPECT_EQ(ReadFile(Path("outside/kept")), "x");
  }
}

TEST_F(DirTree, StaysInsideARootWhosePathIsOneLetter) {
  WriteFile(Path("a/f"), "");
  // Joining "a" and "f" without a separator would give this neighbour's name.
  WriteFile(Path("af"), "");
  const fs::path previous = fs::current_path();
  fs::current_path(temp_.Path());
  posix_dir root("a");
  EXPECT_EQ(CodesOf(RemoveDirectoryTree(root, false)), Codes{});
  // Restored before the last check, since the working directory belongs to the whole process.
  fs::current_path(previous);
  EXPECT_TRUE(fs::exists(Path("af")));
}

TEST_F(DirTree, ReportsAMissingRootAndARootThatIsALink) {
  posix_dir missing(Path("missing"));
  const Common::Error error = RemoveDirectoryTree(missing, false);
  ASSERT_EQ(CodesOf(error), (Codes{0x40011, kSystemError}));
  EXPECT_STREQ(error.Head()->Location.function, "GetIterator");

  WriteFile(Path("target/f"), "");
  fs::create_symlink("target", Path("link"));
  // A link given as the root is followed, unlike one inside the tree: target/f is removed, and
  // then removing the link as a directory fails.
  EXPECT_EQ(Remove("link", false), (Codes{0x40008, kSystemError}));
  EXPECT_TRUE(fs::is_empty(Path("target")));
}

TEST_F(DirTree, GoesOnAfterAFailureAndReturnsTheFirst) {
  class Stubborn : public posix_dir {
    using posix_dir::posix_dir;
    void Remove(const char16_t* name) override {
      // Leaves the file in place, so the root cannot be removed either; yet 0x1234 alone is
      // returned.
      name == Common::StringView(u"stuck") ? SetError(MakeError(0x1234)) : posix_dir::Remove(name);
    }
  } root(Path("root"));
  for (const char* name : {"root/a", "root/stuck", "root/z", "root/sub/f"}) {
    WriteFile(Path(name), "");
  }

  EXPECT_EQ(CodesOf(RemoveDirectoryTree(root, false)), Codes{0x1234});
  EXPECT_TRUE(fs::remove(Path("root/stuck")));
  EXPECT_TRUE(fs::is_empty(Path("root")));
}

}  // namespace
}  // namespace Testing

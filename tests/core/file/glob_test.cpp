/*
 * Matches paths against patterns with wildcards, classes, groups and alternatives, mostly through
 * tables that list matches and misses for each pattern. The flags and the directory object decide
 * how separators, case, leading periods and escapes count. Two tests go beyond tables: one uses
 * patterns that punish backtracking, the other compares random patterns with fnmatch.
 */
#include "core/file/glob.h"

#include <fnmatch.h>
#include <gtest/gtest.h>

#include <initializer_list>
#include <random>
#include <string>
#include <vector>

#include "core/file/unix/posix_dir.h"

namespace Common {
namespace {

using namespace GlobFlags;

constexpr std::uint32_t kMasks = NoEscape | LeadingPeriod | LeadingDirectory | FoldCase;

struct Case {
  String pattern;
  std::vector<String> matches, misses;
};

void Check(std::uint32_t flags, const i_dir* dir, std::initializer_list<Case> cases) {
  for (const auto& [pattern, matches, misses] : cases) {
    SCOPED_TRACE(ToUtf8(pattern));
    for (const String& path : matches) {
      EXPECT_TRUE(GlobMatchPath(path.c_str(), pattern.c_str(), flags, dir)) << ToUtf8(path);
    }
    for (const String& path : misses) {
      EXPECT_FALSE(GlobMatchPath(path.c_str(), pattern.c_str(), flags, dir)) << ToUtf8(path);
    }
  }
}

const posix_dir kRoot("/");

// A backslash in the path is taken for a slash in the pattern, but not the reverse.
TEST(Glob, MatchesFileMasks) {
  Check(kMasks, &kRoot,
        {
            {u"*.txt", {u"notes.txt", u"A.TXT", u"a.txt/b"}, {u"dir/notes.txt", u".hidden.txt"}},
            {u"dir/*", {u"dir/notes.txt", u"dir/a/"}, {u"dir/a/b", u"dir/.a", u"dir"}},
            {u"dir//", {u"dir", u"dir/", u"dir/sub/file"}, {u"dirt", u"di"}},
            {u"c:/temp/x", {u"C:\\Temp\\x"}, {}},
            {u"c:\\temp\\x", {}, {u"C:\\Temp\\x"}},
            {u"ÄÖ", {u"äö"}, {u"ao"}},
            {u"?x", {u"ax"}, {u".x", u"/x", u"x"}},
            {u"a/?x", {u"a/bx"}, {u"a/.x"}},
            {u".*", {u".a"}, {u"a"}},
            {u"*/*", {u"a/.b"}, {u".a/b"}},
            {u"[.]a", {}, {u".a"}},
        });
}

// U+0161 ends in the byte 0x61, the letter a, so a comparison of low bytes would wrongly accept
// it. A hyphen at the end and a bracket at the start stand for themselves, and a slash inside
// keeps the brackets from forming a class.
TEST(Glob, MatchesClasses) {
  Check(0, &kRoot,
        {
            {u"[a-z]", {u"a", u"z"}, {u"A", u"\u0161", u"", u"ab"}},
            {u"[!a-c]x", {u"dx"}, {u"bx", u"x"}},
            {u"[^a]", {u"b"}, {u"a"}},
            {u"[a-]", {u"a", u"-"}, {u"b"}},
            {u"[]a]", {u"]", u"a"}, {u"b"}},
            {u"[a\\]b]", {u"]", u"b"}, {u"ab]"}},
            {u"[a/]", {}, {u"a"}},
        });
}

// Commas and bars both separate alternatives, and groups nest: (a(b|c)d,e|)f tries abd, acd, e and
// nothing before the f. An unmatched closing parenthesis ends the pattern, so the b in a),b is
// never reached.
TEST(Glob, MatchesAlternatives) {
  Check(0, &kRoot,
        {
            {u"*.(txt|log)", {u"a.log", u"a.txt"}, {u"a.txtlog", u"a."}},
            {u"a.txt,b.txt|c*", {u"a.txt", u"b.txt", u"cd"}, {u"a.txt,b.txt", u"d"}},
            {u"a*,b", {u"a", u"ac", u"b"}, {u"a/c"}},
            {u"(a(b|c)d,e|)f", {u"abdf", u"acdf", u"ef", u"f"}, {u"cdf", u"abf", u"af"}},
            {u"(a|b)c,d", {u"bc", u"d"}, {u"b", u"dc"}},
            {u"(a\\|b|c)", {u"a|b", u"c"}, {u"b"}},
            {u"a\\,b", {u"a,b"}, {u"b"}},
            {u"a),b", {u"a"}, {u"b"}},
        });
}

TEST(Glob, FollowsItsFlagsAndTheDirectory) {
  Check(0, &kRoot, {{u"\\*", {u"*"}, {u"a"}}, {u"a", {}, {u"A", u"a/b"}}, {u"*", {u".a"}, {}}});
  Check(NoEscape, &kRoot, {{u"\\*", {}, {u"*"}}});
  Check(NoGroups, &kRoot, {{u"(a)", {u"(a)"}, {u"a"}}});
  // Accepts directories on the way to a possible match: a and a/bb may lead to a/bb/c.
  Check(ParentDirectory, &kRoot, {{u"a/b*/c", {u"a", u"a/bb"}, {u"a/c", u"ab"}}});
  // Without a directory object a slash is an ordinary character, so a*? can run across it and a
  // does not match a/b.
  Check(kMasks, nullptr, {{u"a*?", {u"a/b/"}, {}}, {u"a", {}, {u"a/", u"a/b"}}});
  // The inner function takes the pattern first, unlike GlobMatchPath. It handles one alternative
  // and stops at the comma, which NoEscape leaves unescaped here, so the b on the next line is not
  // tried.
  EXPECT_TRUE(GlobMatchInner(u"a\\,b", u"a\\", NoEscape, &kRoot));
  EXPECT_FALSE(GlobMatchInner(u"a,b", u"b", 0, &kRoot));
}

// An open class or a trailing backslash matches nothing, not even its own text, while an open
// group works as if closed.
TEST(Glob, StopsAtTheEndOfAnUnfinishedPattern) {
  Check(0, &kRoot,
        {
            {u"[a", {}, {u"a", u"[a"}},
            {u"[a-", {}, {u"a"}},
            {u"[!", {}, {u"a"}},
            {u"[a\\", {}, {u"a"}},
            {u"a\\", {}, {u"a", u"ab"}},
            {u"(a|b", {u"a", u"b"}, {u"c"}},
        });
}

TEST(Glob, AnswersHostilePatternsAtOnce) {
  String stars, groups;
  // Trying both branches of 60 groups in turn would mean 2^60 attempts before the missing b is
  // noticed.
  for (int i = 0; i < 60; ++i) stars += u"*a", groups += u"(a|a)";
  const String run(200, u'a');
  Check(kMasks, &kRoot,
        {
            {stars + u"b", {run + u"b"}, {run}},
            {groups + u"b", {String(60, u'a') + u"b"}, {run}},
            {String(200'000, u'(') + u"a", {u"a"}, {u"b"}},
        });
}

TEST(Glob, AgreesWithFnmatchOnWhatTheyShare) {
  std::mt19937 random(1);
  const auto compose = [&](const std::vector<std::string>& pieces) {
    std::string text;
    for (auto count = random() % 6; count > 0; --count) text += pieces[random() % pieces.size()];
    return text;
  };
  for (int i = 0; i < 20'000; ++i) {
    // Limited to syntax that both matchers read alike, without commas, bars or parentheses. Zero
    // to five pieces are joined, so empty patterns and paths occur too.
    const std::string pattern = compose({"a", "b", "/", "*", "?", "[a-b]", "[b*]", "\\*"});
    const std::string path = compose({"a", "b", "/", "*"});
    ASSERT_EQ(GlobMatchInner(WidenText(pattern), WidenText(path), 0, &kRoot),
              fnmatch(pattern.c_str(), path.c_str(), FNM_PATHNAME) == 0)
        << pattern << " against " << path;
  }
}

}  // namespace
}  // namespace Common

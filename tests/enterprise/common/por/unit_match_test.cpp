/*
 * Runs MatchUnit over tables of patterns, each listed with candidates that it must take and
 * candidates that it must refuse. A pattern is itself a unit: its value gives a shape to follow,
 * and its traits name conditions whose operands are the units they hold. ExpectMatches drives the
 * tables, and small builders keep a one-condition pattern on one line. The last test covers
 * patterns that cannot be evaluated, which raise an error instead of counting as no match.
 */
#include "enterprise/common/por/unit_match.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "enterprise/common/por/errors.h"
#include "enterprise/common/por/print.h"
#include "foreign_unit.h"
#include "support/errors.h"

namespace Por {
namespace {

using namespace Testing::Foreign;

// An empty list is allowed on either side, for patterns that take or refuse whatever is tried.
struct Case {
  Tree pattern;
  std::vector<Tree> matching, others;
};

void ExpectMatches(const std::vector<Case>& cases) {
  for (const auto& [pattern, matching, others] : cases) {
    SCOPED_TRACE(Common::ToUtf8(Util::UnitToString(*pattern)));
    for (const bool expected : {true, false}) {
      for (const Tree& candidate : expected ? matching : others) {
        // The candidate is converted to the in-memory form while the pattern stays a helper tree,
        // so matching has to work across two implementations of the interfaces.
        EXPECT_EQ(MatchUnit(*InMemory(candidate), *pattern), expected)
            << Common::ToUtf8(Util::UnitToString(*candidate));
      }
    }
  }
}

// Patterns of one condition, for candidates of the kind that they are named after.
Tree DWordThat(const char* name, Tree operand) { return With(Of(99u), {{name, operand}}); }
// The pattern's own value is not compared once such a condition is present: DWordThat holds 99,
// yet with EqualValue 5 it takes 5 and refuses 99.
Tree TextThat(const char* name, Tree operand) { return With(Text(u"?"), {{name, operand}}); }
Tree ArrayThat(const char* name, Tree operand) { return With(Array({}), {{name, operand}}); }

// The default trait is no condition; it shows whether a comparison looks at traits or passes over
// them.
Tree Marked(Tree tree, const char* name = "Mark") { return With(std::move(tree), {{name, Nil()}}); }
Tree Range(Tree from, Tree to) { return Composite({{"From", from}, {"To", to}}); }

// A composite pattern ignores surplus properties but needs each one it names: 'b' may hold
// anything, yet leaving it out is a mismatch. Several conditions must hold together, so Greater 1
// with Less 3 leaves 2. A bare nil takes any candidate tried here, but as an array element it
// refuses 1.
TEST(MatchUnit, FollowsTheShapeOfThePattern) {
  ExpectMatches({
      {Nil(), {Nil(), Text(u"x"), Composite({})}, {}},
      {Marked(Nil(), "AnyValue"), {Nil()}, {Of(1u)}},
      {Text(u"x"), {Text(u"x"), Marked(Text(u"x"))}, {Text(u"y"), Nil()}},
      {Array({Nil()}), {Array({Nil()})}, {Array({Of(1u)})}},
      {Composite({{"a", DWordThat("Less", Of(5u))}, {"b", Nil()}}),
       {Composite({{"a", Of(4u)}, {"b", Of(1)}, {"c", Nil()}})},
       {Composite({{"a", Of(5u)}, {"b", Nil()}}), Composite({{"a", Of(4u)}}), Array({})}},
      {With(Composite({{"a", Of(1u)}}), {{"Is", Nil()}}),
       {Marked(Composite({{"a", Of(1u)}}), "Is")},
       {Composite({{"a", Of(1u)}}), Marked(Composite({}), "Is")}},
      {With(Of(0u), {{"Greater", Of(1u)}, {"Less", Of(3u)}}), {Of(2u)}, {Of(1u), Of(3u)}},
  });
}

// Operands of another type give no match rather than an error: a 64-bit 6 is not Greater than a
// 32-bit 5. 'In' compares traits as well, so a plain 2 is not found in a list that holds a marked
// 2, while 'ValueIn' finds it.
TEST(MatchUnit, ComparesValues) {
  const Tree list = Array({Of(1u), Marked(Of(2u))});
  ExpectMatches({
      {DWordThat("EqualValue", Marked(Of(5u))), {Of(5u)}, {Of(99u)}},
      {DWordThat("Greater", Of(5u)), {Of(6u)}, {Of(5u), Of<std::uint64_t>(6)}},
      {DWordThat("GreaterEqual", Of(5u)), {Of(5u), Of(6u)}, {Of(4u)}},
      {DWordThat("Less", Of(5u)), {Of(4u)}, {Of(5u)}},
      {DWordThat("LessEqual", Of(5u)), {Of(4u), Of(5u)}, {Of(6u)}},
      {DWordThat("Greater", Nil()), {}, {Of(5u)}},
      {DWordThat("GreaterEqual", Nil()), {}, {Of(5u)}},
      {DWordThat("Less", Text(u"")), {}, {Of(5u)}},
      {DWordThat("LessEqual", Text(u"")), {}, {Of(5u)}},
      {DWordThat("Between", Range(Of(1u), Of(3u))), {Of(1u), Of(2u), Of(3u)}, {Of(0u), Of(4u)}},
      {DWordThat("Between", Range(Of(1), Of(3))), {}, {Of(2u)}},
      {DWordThat("In", list), {Of(1u), Marked(Of(2u))}, {Of(2u), Of(3u)}},
      {DWordThat("ValueIn", list), {Marked(Of(1u)), Of(2u)}, {Of(3u)}},
      {DWordThat("In", Of(1u)), {}, {Of(1u)}},
      {ArrayThat("IncludedInArray", Of(2u)), {Array({Nil(), Of(2u)})}, {list}},
      {ArrayThat("ValueIncludedInArray", Of(2u)), {list}, {Array({Of(1u)})}},
      {ArrayThat("HasIntersection", list), {Array({Of(3u), Of(2u)})}, {Array({Of(3u)}), Array({})}},
  });
}

// One fitting trait among several of the same name is enough, and its unit is matched as a
// pattern, so the extra mark on 'T' does no harm.
TEST(MatchUnit, TestsTheCandidatesTraits) {
  for (const char* name : {"Is", "PrimaryKey", "ForeignKey", "Source"}) {
    ExpectMatches({{DWordThat(name, Text(u"T")),
                    {With(Of(1u), {{name, Text(u"S")}, {name, Marked(Text(u"T"))}})},
                    {DWordThat(name, Text(u"S")), DWordThat("Other", Text(u"T"))}}});
  }
  ExpectMatches({{DWordThat("Source", Marked(Nil(), "AnyValue")),
                  {DWordThat("Source", Text(u"S"))},
                  {Of(1u)}}});
}

// An array is searched only when it carries Searchable, and then one fitting text is enough; its
// number is passed over. DirectRelative takes the path itself and what lies below it.
TEST(MatchUnit, MatchesTexts) {
  const auto texts = [] { return Array({Of(1u), Text(u"x"), Text(u"abc")}); };
  ExpectMatches({
      {TextThat("Like", Text(u"a%c")), {Text(u"abc"), Text(u"ac")}, {Text(u"Abc"), Text(u"acb")}},
      {TextThat("Like", Text(u"a_c")), {Text(u"abc")}, {Text(u"ac")}},
      {DWordThat("Like", Text(u"%")), {}, {Of(1u)}},
      {ArrayThat("Like", Text(u"a%")),
       {Marked(texts(), "Searchable")},
       {texts(), Marked(Array({Text(u"x")}), "Searchable")}},
      {TextThat("DirectRelative", Text(u"/a")),
       {Text(u"/a/b"), Text(u"/a")},
       {Text(u"/b"), Text(u"/")}},
      {DWordThat("DirectRelative", Text(u"")), {}, {Of(1u)}},
  });
}

// An Or with an empty list, or with an operand that is no array, lets 1 through, but the dword
// pattern still refuses nil.
TEST(MatchUnit, CombinesPatterns) {
  ExpectMatches({
      {DWordThat("Not", Of(1u)), {Of(2u)}, {Of(1u)}},
      {DWordThat("Not", DWordThat("AnyValue", Nil())), {}, {Of(1u)}},
      {DWordThat("Or", Array({Of(1u), DWordThat("Greater", Of(5u))})), {Of(1u), Of(6u)}, {Of(2u)}},
      {DWordThat("Or", Array({})), {Of(1u)}, {Nil()}},
      {DWordThat("Or", Of(2u)), {Of(1u)}, {}},
      // The first choice that matches ends the test.
      {DWordThat("Or", Array({Of(1u), DWordThat("Colour", Nil())})), {Of(1u)}, {}},
  });
}

// Condition names are case-sensitive, so 'anyvalue' is unknown although 'AnyValue' is registered.
TEST(MatchUnit, RejectsUnfitPatterns) {
  constexpr char16_t kMismatch[] = u"POR: Object internal structure mismatch.";
  const struct {
    Tree pattern;
    Common::String message;
    Common::ErrorCode code = Errors::BadPattern;
  } cases[] = {
      {DWordThat("Not", DWordThat("anyvalue", Nil())),
       u"POR: Name 'anyvalue' of the trait is not registered for pattern."},
      {DWordThat("Between", Range(Of(1u), Text(u""))), u"POR: Failed to check range inclusion."},
      {DWordThat("Between", Composite({{"From", Of(1u)}})), u"POR: Element 'To' cannot be found.",
       Errors::ElementNotFound},
      {DWordThat("Like", Of(1u)), kMismatch},
      {DWordThat("DirectRelative", Of(1u)), kMismatch},
      {DWordThat("HasIntersection", Array({})), kMismatch},
      {ArrayThat("HasIntersection", Of(1u)), kMismatch},
  };
  for (const auto& test : cases) {
    // The pattern serves as its own candidate, which gives the condition a candidate of the
    // pattern's own kind.
    const Common::Error error = Testing::ErrorOf([&] { MatchUnit(*test.pattern, *test.pattern); });
    EXPECT_EQ(error.Code(), test.code);
    EXPECT_EQ(error.Message(), test.message);
  }
}

}  // namespace
}  // namespace Por

/*
 * Checks lookups, edits and searches on properties, traits and array elements of in-memory units
 * built with the sample helpers. Failing calls are passed as lambdas to ErrorOf, which hands back
 * the raised error so that its code, text and fields can be compared. Results that are units are
 * compared as the text Show gives.
 */
#include "enterprise/common/por/utils.h"

#include <gtest/gtest.h>

#include <functional>

#include "enterprise/common/por/errors.h"
#include "sample_units.h"
#include "support/errors.h"

namespace Por {
namespace {

using namespace Samples;
using Testing::ErrorOf;

TEST(Utils, FailedLookupsNameWhatWasAskedFor) {
  // The unit carries "Is" twice, so the name is found but is not unique, while "X" and "é" are
  // absent.
  const UnitPtr unit = Marked(Marked(Record(), "Is", 1), "Is", 2);
  const struct {
    std::function<void()> action;
    Common::ErrorCode code;
    const char16_t* text;
  } cases[] = {
      {[&] { Util::GetProperty(*unit, "é"); }, 0xFA000D, u"POR: Property 'é' cannot be found."},
      {[&] { Util::GetUniqueTraitByName(*unit, "X"); }, 0xFA001D,
       u"POR: Trait 'X' cannot be found."},
      {[&] { Util::GetUniqueTraitByName(*unit, "Is"); }, 0xFA001C,
       u"POR: Trait 'Is' is not unique."},
  };
  for (const auto& [action, code, text] : cases) {
    const Common::Error error = ErrorOf(action);
    // A wrong code ends the test here, because the text and the trace level only mean something
    // for the expected error.
    ASSERT_EQ(error.Code(), code);
    EXPECT_EQ(error.Message(), text);
    EXPECT_EQ(error.Head()->GetNumberField("TraceLevel"), 1u);
  }
}

TEST(Utils, PropertiesDemandACompositeButMostArrayFunctionsAreLenient) {
  const UnitPtr text = Make("x");
  ItemResolver<const View::Unit> resolver;
  const std::function<void()> strict[] = {
      [&] { Util::FindProperty(*text, "a"); },
      [&] { Util::GetProperty(*text, "a"); },
      [&] { Util::AddProperty(*text, "a", Make(1), Factory()); },
      [&] { Util::DeleteProperty(*text, "a"); },
      [&] { ForEachArrayElement(*text, resolver); },
  };
  for (const auto& action : strict) EXPECT_EQ(ErrorOf(action).Code(), Errors::TypeMismatch);

  // On a text unit this neither raises an error nor stores anything: the size stays 0 and element
  // 0 is null.
  AppendArrayElement(*text, Make(1));
  EXPECT_EQ(GetArraySize(*text), 0u);
  EXPECT_EQ(GetArrayElement(*text, 0), nullptr);
  EXPECT_FALSE(ArrayContainsValue(*text, *text));
}

TEST(Utils, ValueSearchesIgnoreTheTraitsOfWhatTheyCompare) {
  // Both the second element and the second "Is" value are 2 with a trait T. A plain 2 therefore
  // matches by value, but not in ArrayContainsUnit, which also compares traits.
  const UnitPtr unit = Marked(Marked(List(1, Marked(2, "T", 0)), "Is", 1), "Is", Marked(2, "T", 0));
  EXPECT_TRUE(Util::HasTraitWithValue(*unit, "Is", *Make(1)));
  EXPECT_TRUE(Util::HasTraitWithValue(*unit, "Is", *Make(2)));
  EXPECT_FALSE(Util::HasTraitWithValue(*unit, "Is", *Make(3)));
  EXPECT_TRUE(ArrayContainsValue(*unit, *Make(2)));
  EXPECT_FALSE(ArrayContainsUnit(*unit, *Make(2)));
  EXPECT_TRUE(ArrayContainsUnit(*unit, *Make(1)));
}

TEST(Utils, ApplySourceTraitsAddsOnlyNewValues) {
  const UnitPtr source = Marked(Marked(0, "Is", "A"), "Same", Marked(1, "Inner", 2));
  const UnitPtr target = Marked(Marked(5, "Is", "B"), "Same", 1);
  Util::ApplySourceTraits(*source, *target, Factory());
  // 'A' joins 'B' because the values differ. The source's "Same" is 1 with an Inner trait, which
  // equals the target's 1 by value, so it is not added and Inner is not carried over. The target
  // keeps its own 5.
  EXPECT_EQ(Show(target), "5^Is('A')^Is('B')^Same(1)");
}

TEST(Utils, OnlyAMarkedArrayIsSearchable) {
  // The trait counts by its presence, even with a nil value, but only on an array.
  EXPECT_TRUE(Util::IsSearchableArray(*Marked(List(), "Searchable", nullptr)));
  EXPECT_FALSE(Util::IsSearchableArray(*Marked(Record(), "Searchable", nullptr)));
  EXPECT_FALSE(Util::IsSearchableArray(*List()));
}

}  // namespace
}  // namespace Por

/*
 * Covers the ways to reach a unit inside a tree: textual paths, lookup in a list of key and value
 * pairs, and the two wrappers ConstDataAccessor and ConstUnit. The accessor walks the tree as its
 * children are asked for and remembers the first name that was missing. ConstUnit only extends a
 * path and looks the unit up when its location is resolved. The tests also fix the codes, messages
 * and source locations of the errors, and where a miss gives null instead.
 */
#include "enterprise/common/por/unit_path.h"

#include <gtest/gtest.h>

#include <memory>
#include <utility>

#include "enterprise/common/por/const_data_accessor.h"
#include "enterprise/common/por/const_unit.h"
#include "enterprise/common/por/errors.h"
#include "enterprise/common/por/map_element.h"
#include "sample_units.h"
#include "support/allocations.h"
#include "support/errors.h"

namespace Por {
namespace {

using namespace Samples;
using Testing::ErrorOf;

// 'a' has both a property and a trait called 'Is', holding 3 and 4, so a result tells which of
// them a path reached. The last two names contain the path's own separators.
UnitPtr Tree() {
  return Record("list", List(1, 2), "a", Marked(Record("Is", 3), "Is", 4), "x.y^é", 5, "p..q", 6);
}

// An empty step ends the walk at the unit reached so far, so '..a' gives the root. Indexes may be
// hexadecimal and are cut to 32 bits: 4294967296 is 2^32, which wraps to 0 and finds the first
// element.
TEST(UnitPath, AddressesPropertiesElementsAndTraits) {
  const UnitPtr tree = Tree();
  const struct {
    const char* path;
    std::string unit;
  } cases[] = {
      {"", Show(tree)},    {"..a", Show(tree)},    {".list.", "[1 2]"},
      {"list.0", "1"},     {".list.1", "2"},       {".list.0x1", "2"},
      {".list.x", "null"}, {".list.0.a", "null"},  {".list.4294967296", "1"},
      {".a.Is", "3"},      {".a^Is", "4"},         {".x&d;y&r;é", "5"},
      {".p..q", "6"},      {".list.^Is", "[1 2]"}, {".none^Is", "null"},
  };
  for (const auto& [path, unit] : cases) {
    EXPECT_EQ(Show(ResolveUnitPathWithTraits(Common::FromUtf8(path), tree.get())), unit) << path;
  }
  // Without trait support the same path leads to the property 'Is', hence 3 and not 4.
  EXPECT_EQ(Show(ResolveUnitPath(u".a^Is", tree.get())), "3");
  EXPECT_EQ(Show(ResolveUnitPath(u".list.1", tree.get())), "2");
  EXPECT_EQ(ResolveUnitPath(u"", nullptr), nullptr);
  EXPECT_EQ(AppendPropertyPath(u".a", "x.y^é"), u".a.x&d;y&r;é");
}

// An index past the end throws, even from the function that asks whether a path resolves, while a
// step that is no number gives null.
TEST(UnitPath, AMissingElementOrTraitIsAnError) {
  const UnitPtr tree = Tree();
  EXPECT_EQ(ErrorOf([&] { CanResolveUnitPath(u".list.2", tree.get()); }).Code(),
            Errors::OutOfRange);
  EXPECT_EQ(ErrorOf([&] { CanResolveUnitPath(u".a^X", tree.get()); }).Code(),
            Errors::TraitNotFound);
}

TEST(FindMapElement, TakesTheFirstPairWithTheKey) {
  const auto pair = [](auto key, int value) {
    return Record("first", std::move(key), "second", value);
  };
  // A key is read as a C string: up to its first zero.
  const auto zero = [](const char16_t* before, const char16_t* after) {
    return Factory().CreateString(before + Common::String(1, u'\0') + after);
  };
  // The search ends at the first matching key even if that pair has no 'second', so 'bare' gives
  // null despite the later pair. Elements without a 'first' are passed over, and the key 7, which
  // is no text, answers to the empty name.
  const UnitPtr map = List(0, Record("second", 0), pair("ab", 1), pair("a", 2), pair("aé", 3),
                           Record("first", "bare"), pair("bare", 4), pair(7, 5),
                           pair(zero(u"z", u"tail"), 6), pair(zero(u"zé", u"tail"), 7));
  const std::pair<const char*, const char*> cases[] = {
      {"a", "2"}, {"aé", "3"}, {"aè", "null"}, {"abc", "null"},  {"bare", "null"},
      {"", "5"},  {"z", "6"},  {"zé", "7"},    {"ztail", "null"}};
  for (const auto& [key, unit] : cases) {
    EXPECT_EQ(Show(FindMapElement(map.get(), Name(key))), unit) << key;
  }
  EXPECT_EQ(FindMapElement(nullptr, "a"), nullptr);
}

TEST(ConstDataAccessor, WalksWithoutAllocatingAndReportsTheFirstMissingName) {
  const UnitPtr tree = Record("map", List(Record("first", "a key of some length", "second", 1)));
  const ConstDataAccessor root(tree.get());
  {
    // The names are too long for a short-string buffer, so copying one into a std::string would be
    // counted.
    const Testing::AllocationWatch watch;
    EXPECT_TRUE(root.Child("map").Child("a key of some length").IsValid());
    EXPECT_FALSE(root.Child("a missing name of some length").IsValid());
    EXPECT_EQ(watch.Count(), 0u);
  }

  // 'b' is missing too, but the error names 'a', where the walk first failed.
  const Common::Error error = ErrorOf([&] { root.Child("a").Child("b").Unit(); });
  ASSERT_EQ(error.Code(), 0xFA0020u);
  EXPECT_EQ(error.Message(), u"POR: Element 'a' cannot be found.");
  EXPECT_EQ(error.Head()->Location.line, 125u);
}

TEST(ConstDataAccessor, KeepsASharedRootAlive) {
  std::shared_ptr<const View::Unit> tree = Tree();
  const ConstDataAccessor list = ConstDataAccessor(tree, tree.get()).Child("list");
  // From here the accessor's share is the only thing that keeps the tree alive, so Child must have
  // passed it on.
  tree.reset();
  EXPECT_EQ(Show(&list.Unit()), "[1 2]");
  const Common::Error error = ErrorOf([&] { list.Child("x").EnsureUnitIsValid(); });
  ASSERT_EQ(error.Message(), u"POR: Element 'x' cannot be found.");
  EXPECT_EQ(error.Head()->Location.line, 122u);
}

// Child escapes a plain name but appends one that starts with a dot as a ready path. Property
// escapes whatever it gets, and Relative escapes nothing.
TEST(ConstUnit, ExtendsItsPathAndResolvesOnDemand) {
  const ConstUnit a = ConstUnit(Tree()).Child("a");
  const std::pair<ConstUnit, const char16_t*> cases[] = {
      {a.Child("x.y"), u".a.x&d;y"},  {a.Child(".x.y"), u".a.x.y"},    {a.Child(""), u".a."},
      {a.Property("^x"), u".a.&r;x"}, {a.Relative(u"x.y"), u".a.x.y"}, {a.Relative(u""), u".a"}};
  for (const auto& [unit, path] : cases) EXPECT_EQ(unit.Location().Path(), path);

  EXPECT_EQ(Show(&a.Child("^Is").Location().Resolve()), "4");
  EXPECT_EQ(a.Location().Factory(), GetViewUnitFactory());
  EXPECT_TRUE(a.Location().Exists());
  EXPECT_FALSE(a.Child("b").Location().Exists());
  EXPECT_FALSE(ConstUnit(nullptr).Location().Exists());

  const Common::Error error = ErrorOf([&] { a.Child("b").Location().Resolve(); });
  EXPECT_EQ(error.Code(), 0xFA0001u);
  EXPECT_EQ(error.Message(), u"POR: Cannot access property by path '.a.b'.");
  EXPECT_STREQ(error.Head()->GetFieldNames(), "$module");
  EXPECT_STREQ(error.Head()->Location.file, "enterprise/common/por/const_unit");
  EXPECT_EQ(error.Head()->Location.line, 89u);
}

// A missing property makes Exists() return false, but a missing trait throws, also when further
// steps follow it.
TEST(ConstUnit, AMissingTraitIsAnErrorEvenForExists) {
  const ConstUnit a = ConstUnit(Tree()).Child("a");
  for (const ConstUnit& unit : {a.Child("^X"), a.Child("^X.b")}) {
    EXPECT_EQ(ErrorOf([&] { unit.Location().Exists(); }).Code(), Errors::TraitNotFound);
    EXPECT_EQ(ErrorOf([&] { unit.Location().Resolve(); }).Code(), Errors::TraitNotFound);
  }
}

TEST(ConstUnit, AFailedConversionIsReportedAtItsPath) {
  const Common::Error error = MakeFailedToConvertError(u".a&d;b");
  EXPECT_EQ(error.Code(), 0xFA0018u);
  EXPECT_EQ(error.Message(), u"Failed to convert unit at '.a&d;b'");
  EXPECT_STREQ(error.Head()->GetFieldNames(), "$module");
  EXPECT_STREQ(error.Head()->Location.function, "MakeFailedToConvertError");
  EXPECT_EQ(error.Head()->Location.line, 71u);
}

}  // namespace
}  // namespace Por

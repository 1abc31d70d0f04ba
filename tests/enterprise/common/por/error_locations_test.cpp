// Errors are stored and logged with their locations, so each site keeps the file, function and line
// that readers of old errors know.

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>

#include "core/common/error.h"
#include "enterprise/common/por/const_data_accessor.h"
#include "enterprise/common/por/plain_object.h"
#include "enterprise/common/por/unit_match.h"
#include "sample_units.h"
#include "support/errors.h"

namespace Por {
namespace {

using namespace Samples;
using Testing::ErrorOf;

struct Site {
  std::function<Common::Error()> provoke;
  Common::ErrorCode code;
  const char* file;
  const char* function;
  std::uint32_t line;  // 0 where the site has no fixed line.
};

// Each site, and that a file's tags are one constant of that file plus the line.
void ExpectSites(const std::vector<Site>& sites) {
  std::map<std::string, std::uint64_t> file_constants;
  std::map<std::uint64_t, std::string> files_of_constants;
  for (const auto& [provoke, code, file, function, line] : sites) {
    SCOPED_TRACE(std::string(function) + " in " + file);
    const Common::Error error = provoke();
    ASSERT_EQ(error.Code(), code);
    const Common::LineTag& location = error.Head()->Location;
    EXPECT_STREQ(location.file, file);
    EXPECT_STREQ(location.function, function);
    if (line != 0) {
      EXPECT_EQ(location.line, line);
    } else {
      ASSERT_NE(location.line, 0u);
    }

    const std::uint64_t constant = location.tag - location.line;
    const auto [known, added] = file_constants.emplace(file, constant);
    EXPECT_EQ(known->second, constant) << "the tag is not the file's constant plus the line";
    if (added) {
      const auto [other, unique] = files_of_constants.emplace(constant, file);
      EXPECT_TRUE(unique) << "the tag is also that of " << other->second;
    }
  }
}

template <class Action>
std::function<Common::Error()> Throwing(Action action) {
  return [action] { return ErrorOf(action); };
}

TEST(UnitModelErrors, KeepTheirFixedLocations) {
  const UnitPtr twice = Marked(Marked(Record(), "Is", 1), "Is", 2);
  const UnitPtr record = Record();
  const UnitPtr list = List();
  const UnitPtr text = Make("x");
  const BaseObject empty;
  ErrorHandler& handler = empty.Handler();
  const auto match = [](UnitPtr pattern) {
    return Throwing([pattern = std::shared_ptr<Construction::Unit>(std::move(pattern))] {
      MatchUnit(*pattern, *pattern);
    });
  };
  const std::shared_ptr<const View::Unit> root = Record();

  constexpr char kUtils[] = "enterprise/common/por/utils";
  constexpr char kPlainObject[] = "enterprise/common/por/plain_object";
  constexpr char kUnitMatch[] = "enterprise/common/por/unit_match";
  constexpr char kTypesMismatch[] = "enterprise/common/por/types_mismatch";
  constexpr char kAccessor[] = "enterprise/common/por/const_data_accessor";
  ExpectSites({
      {Throwing([&] { Util::GetUniqueTraitByName(*twice, "X"); }), 0xFA001D, kUtils,
       "GetUniqueTraitByName", 845},
      {Throwing([&] { Util::GetUniqueTraitByName(*twice, "Is"); }), 0xFA001C, kUtils, "Process",
       117},
      {Throwing([&] { Util::GetProperty(*record, "a"); }), 0xFA000D, kUtils,
       "CheckPropertyValidity", 0},
      {Throwing([&] { Util::AddProperty(*record, nullptr); }), 0xFA000B,
       "enterprise/common/por/composite_value_holder", "Set", 104},
      {Throwing([&] { ValueOf<Construction::ArrayValue>(*list).Erase(0); }), 0xFA000F,
       "enterprise/common/por/array_value_holder", "CheckOutOfRange", 0},
      {Throwing([] { Factory().CreateTrait("a", nullptr); }), 0xFA000B,
       "enterprise/common/por/trait_holder", "TraitHolder", 37},
      {Throwing([] { Factory().CreateProperty("a", nullptr); }), 0xFA000B,
       "enterprise/common/por/property_holder", "PropertyHolder", 36},
      {Throwing([&] { list->Traits().Add(nullptr); }), 0xFA000B,
       "enterprise/common/por/traits_holder", "Add", 109},
      {match(Marked(99, "Unknown", nullptr)), 0xFA000E, kUnitMatch, "GetPatternByName", 312},
      {match(Marked(99, "Between", Record("From", 1, "To", "x"))), 0xFA000E, kUnitMatch,
       "ValidateBetweenPattern", 60},
      {match(Marked("?", "Like", 1)), 0xFA000E, kUnitMatch, "ValidateLikePattern", 0},
      {match(Marked("?", "DirectRelative", 1)), 0xFA000E, kUnitMatch, "DirectRelativePattern", 0},
      {match(Marked(99, "HasIntersection", List())), 0xFA000E, kUnitMatch, "HasIntersectionPattern",
       0},
      {Throwing([&] { empty.Factory(); }), 0xFA0001, kPlainObject, "Factory", 245},
      {Throwing([&] { empty.Branch(); }), 0xFA0001, kPlainObject, "Branch", 252},
      {Throwing([&] { empty.Root(); }), 0xFA0001, kPlainObject, "Root", 259},
      {Throwing([&] { empty.DefaultValue(); }), 0xFA0001, kPlainObject, "DefaultValue", 330},
      {Throwing([&] { handler.PropertyNotFound("a"); }), 0xFA000D, kPlainObject, "PropertyNotFound",
       52},
      {Throwing([&] { handler.PropertyProcessingError("a", Testing::MakeError(7)); }), 0xFA0001,
       kPlainObject, "PropertyProcessingError", 62},
      {[] { return MakeBadCastError("A", "B"); }, 0xFA0018, kPlainObject, "MakeBadCastError", 151},
      {Throwing([&] { Util::SetValue<std::uint32_t>(*text, 1); }), 0xFA000A, kTypesMismatch,
       "MakeTypeMismatchError", 50},
      {Throwing([&] { Util::GetValue<std::uint32_t>(*text); }), 0xFA000A, kTypesMismatch,
       "MakeTypeMismatchError", 62},
      {Throwing([&] { handler.PropertyTypeMismatch("a", ValueKind::DWord, ValueKind::Nil); }),
       0xFA000A, kTypesMismatch, "MakePropertyTypeMismatchError", 69},
      {Throwing([&] { ConstDataAccessor(root, root.get()).Child("a").Unit(); }), 0xFA0020,
       kAccessor, "EnsureUnitIsValid", 122},
      {Throwing([&] { ConstDataAccessor(root.get()).Child("a").Unit(); }), 0xFA0020, kAccessor,
       "EnsureUnitIsValid", 125},
  });
}

}  // namespace
}  // namespace Por

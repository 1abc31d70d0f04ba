// Errors are stored and logged with their locations, so each site keeps the file, function and line
// that readers of old errors know.

#include <gtest/gtest.h>

#include <memory>

#include "core/common/error.h"
#include "enterprise/common/por/const_data_accessor.h"
#include "enterprise/common/por/plain_object.h"
#include "enterprise/common/por/unit_match.h"
#include "sample_units.h"
#include "support/error_sites.h"
#include "support/errors.h"

namespace Por {
namespace {

using namespace Samples;
using Testing::ErrorOf;

TEST(UnitModelErrors, KeepTheirFixedLocations) {
  const UnitPtr twice = Marked(Marked(Record(), "Is", 1), "Is", 2);
  const UnitPtr record = Record();
  const UnitPtr list = List();
  const UnitPtr text = Make("x");
  const BaseObject empty;
  ErrorHandler& handler = empty.Handler();
  const auto match = [](const UnitPtr& pattern) {
    return ErrorOf([&] { MatchUnit(*pattern, *pattern); });
  };
  const std::shared_ptr<const View::Unit> root = Record();

  constexpr char kUtils[] = "enterprise/common/por/utils";
  constexpr char kPlainObject[] = "enterprise/common/por/plain_object";
  constexpr char kUnitMatch[] = "enterprise/common/por/unit_match";
  constexpr char kTypesMismatch[] = "enterprise/common/por/types_mismatch";
  constexpr char kAccessor[] = "enterprise/common/por/const_data_accessor";
  Testing::ExpectErrorSites({
      {ErrorOf([&] { Util::GetUniqueTraitByName(*twice, "X"); }), 0xFA001D, kUtils,
       "GetUniqueTraitByName", 845},
      {ErrorOf([&] { Util::GetUniqueTraitByName(*twice, "Is"); }), 0xFA001C, kUtils, "Process",
       117},
      {ErrorOf([&] { Util::GetProperty(*record, "a"); }), 0xFA000D, kUtils, "CheckPropertyValidity",
       0},
      {ErrorOf([&] { Util::AddProperty(*record, nullptr); }), 0xFA000B,
       "enterprise/common/por/composite_value_holder", "Set", 104},
      {ErrorOf([&] { ValueOf<Construction::ArrayValue>(*list).Erase(0); }), 0xFA000F,
       "enterprise/common/por/array_value_holder", "CheckOutOfRange", 0},
      {ErrorOf([] { Factory().CreateTrait("a", nullptr); }), 0xFA000B,
       "enterprise/common/por/trait_holder", "TraitHolder", 37},
      {ErrorOf([] { Factory().CreateProperty("a", nullptr); }), 0xFA000B,
       "enterprise/common/por/property_holder", "PropertyHolder", 36},
      {ErrorOf([&] { list->Traits().Add(nullptr); }), 0xFA000B,
       "enterprise/common/por/traits_holder", "Add", 109},
      {match(Marked(99, "Unknown", nullptr)), 0xFA000E, kUnitMatch, "GetPatternByName", 312},
      {match(Marked(99, "Between", Record("From", 1, "To", "x"))), 0xFA000E, kUnitMatch,
       "ValidateBetweenPattern", 60},
      {match(Marked("?", "Like", 1)), 0xFA000E, kUnitMatch, "ValidateLikePattern", 0},
      {match(Marked("?", "DirectRelative", 1)), 0xFA000E, kUnitMatch, "DirectRelativePattern", 0},
      {match(Marked(99, "HasIntersection", List())), 0xFA000E, kUnitMatch, "HasIntersectionPattern",
       0},
      {ErrorOf([&] { empty.Factory(); }), 0xFA0001, kPlainObject, "Factory", 245},
      {ErrorOf([&] { empty.Branch(); }), 0xFA0001, kPlainObject, "Branch", 252},
      {ErrorOf([&] { empty.Root(); }), 0xFA0001, kPlainObject, "Root", 259},
      {ErrorOf([&] { empty.DefaultValue(); }), 0xFA0001, kPlainObject, "DefaultValue", 330},
      {ErrorOf([&] { handler.PropertyNotFound("a"); }), 0xFA000D, kPlainObject, "PropertyNotFound",
       52},
      {ErrorOf([&] { handler.PropertyProcessingError("a", Testing::MakeError(7)); }), 0xFA0001,
       kPlainObject, "PropertyProcessingError", 62},
      {MakeBadCastError("A", "B"), 0xFA0018, kPlainObject, "MakeBadCastError", 151},
      {ErrorOf([&] { Util::SetValue<std::uint32_t>(*text, 1); }), 0xFA000A, kTypesMismatch,
       "MakeTypeMismatchError", 50},
      {ErrorOf([&] { Util::GetValue<std::uint32_t>(*text); }), 0xFA000A, kTypesMismatch,
       "MakeTypeMismatchError", 62},
      {ErrorOf([&] { handler.PropertyTypeMismatch("a", ValueKind::DWord, ValueKind::Nil); }),
       0xFA000A, kTypesMismatch, "MakePropertyTypeMismatchError", 69},
      {ErrorOf([&] { ConstDataAccessor(root, root.get()).Child("a").Unit(); }), 0xFA0020, kAccessor,
       "EnsureUnitIsValid", 122},
      {ErrorOf([&] { ConstDataAccessor(root.get()).Child("a").Unit(); }), 0xFA0020, kAccessor,
       "EnsureUnitIsValid", 125},
  });
}

}  // namespace
}  // namespace Por

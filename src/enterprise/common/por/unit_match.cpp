/*
 * Matches a unit against a pattern by walking the two together. MatchUnit() settles plain nil
 * patterns and differing kinds first, then finds the operator for a trait's name in a table built
 * at load and calls it with the candidate and the trait's unit. "Not" and "Or" call MatchUnit()
 * again for the same candidate, and a composite pattern does so for the properties it names, so
 * the recursion follows the pattern. A level counter of the thread bounds it.
 */
#include "enterprise/common/por/unit_match.h"

#include <cstddef>
#include <map>

#include "core/common/format_message.h"
#include "core/common/messages.h"
#include "core/common/wildcard.h"
#include "enterprise/common/por/array_utils.h"
#include "enterprise/common/por/compare.h"
#include "enterprise/common/por/const_data_accessor.h"
#include "enterprise/common/por/equal.h"
#include "enterprise/common/por/errors.h"
#include "enterprise/common/por/unit_depth.h"
#include "enterprise/common/por/utils.h"
#include "enterprise/common/por/value_access.h"

namespace Por {
namespace {

using View::Unit;

constexpr Common::SourceFile kSource{"enterprise/common/por/unit_match"};

// Operators that look at traits of the same name.
constexpr char kAnyValue[] = "AnyValue";
constexpr char kIs[] = "Is";
constexpr char kSourceTrait[] = "Source";
constexpr char kPrimaryKey[] = "PrimaryKey";
constexpr char kForeignKey[] = "ForeignKey";

using PatternOperator = bool (*)(const Unit& candidate, const Unit& operand);
using PatternRegistry = std::map<Name, PatternOperator>;

// The level of the pattern that this thread matches. "Not" and "Or" match again from inside a
// match, through operators that take nothing but the two units.
constinit thread_local std::size_t match_depth = 0;

// Null for a unit that is no string.
const Common::String* AsText(const Unit& unit) {
  if (Util::GetValueKind(unit) != ValueKind::String) return nullptr;
  return &Util::GetValue<Common::String>(unit);
}

[[noreturn]] void ThrowUnfitOperand(Common::LineTag location) {
  throw ModuleError(Errors::BadPattern, Messages::StructureMismatch, location);
}

bool AnyValuePattern(const Unit&, const Unit&) { return true; }

bool EqualValuePattern(const Unit& candidate, const Unit& operand) {
  return Util::ValuesEqual(candidate, operand);
}

// The kind test comes first, here and in the three operators below, so CompareUnits() sees only
// units of one kind. A word 7 is neither greater nor less than a dword 5: it just does not match.
bool GreaterPattern(const Unit& candidate, const Unit& operand) {
  return Util::IsSameKind(candidate, operand) && Util::CompareUnits(candidate, operand) > 0;
}

bool GreaterEqualPattern(const Unit& candidate, const Unit& operand) {
  return Util::IsSameKind(candidate, operand) && Util::CompareUnits(candidate, operand) >= 0;
}

bool LessPattern(const Unit& candidate, const Unit& operand) {
  return Util::IsSameKind(candidate, operand) && Util::CompareUnits(candidate, operand) < 0;
}

bool LessEqualPattern(const Unit& candidate, const Unit& operand) {
  return Util::IsSameKind(candidate, operand) && Util::CompareUnits(candidate, operand) <= 0;
}

// Both ends are included: with From 2 and To 5, a candidate of their kind matches at 2 and at 5
// but not at 6. Ends of different kinds throw, whereas a candidate of another kind than theirs
// only fails to match.
bool ValidateBetweenPattern(const Unit& candidate, const Unit& operand) {
  const ConstDataAccessor range(&operand);
  const Unit& from = range.Child("From").Unit();
  const Unit& to = range.Child("To").Unit();
  if (!Util::IsSameKind(from, to)) {
    throw ModuleError(Errors::BadPattern, Messages::RangeCheckFailed,
                      kSource.At("ValidateBetweenPattern", 60));
  }
  return GreaterEqualPattern(candidate, from) && LessEqualPattern(candidate, to);
}

// Here the candidate is the array and the operand the element sought; "In" and "ValueIn" hand over
// the two the other way round.
bool IncludedInArrayPattern(const Unit& candidate, const Unit& operand) {
  return ArrayContainsUnit(candidate, operand);
}

bool ValueIncludedInArrayPattern(const Unit& candidate, const Unit& operand) {
  return ArrayContainsValue(candidate, operand);
}

bool InPattern(const Unit& candidate, const Unit& operand) {
  return ArrayContainsUnit(operand, candidate);
}

bool ValueInPattern(const Unit& candidate, const Unit& operand) {
  return ArrayContainsValue(operand, candidate);
}

// The arrays {1, 2} and {2, 3} match through the 2. Here a candidate that is no array throws too,
// not just an unfit operand.
bool HasIntersectionPattern(const Unit& candidate, const Unit& operand) {
  const View::ArrayValue* elements = Util::AsArray(candidate);
  if (!elements || !Util::IsArray(operand)) {
    ThrowUnfitOperand(kSource.At("HasIntersectionPattern", __LINE__));
  }
  return AnyOf(*elements, [&](const Unit& element) { return ValueInPattern(element, operand); });
}

bool IsPattern(const Unit& candidate, const Unit& operand) {
  return Util::HasTraitWithValue(candidate, kIs, operand);
}

// An operand with a trait "AnyValue" asks only that the candidate has a "Source" trait, whatever
// its value.
bool SourcePattern(const Unit& candidate, const Unit& operand) {
  if (Util::HasTrait(operand, kAnyValue)) return Util::HasTrait(candidate, kSourceTrait);
  return Util::HasTraitWithValue(candidate, kSourceTrait, operand);
}

bool PrimaryKeyPattern(const Unit& candidate, const Unit& operand) {
  return Util::HasTraitWithValue(candidate, kPrimaryKey, operand);
}

bool ForeignKeyPattern(const Unit& candidate, const Unit& operand) {
  return Util::HasTraitWithValue(candidate, kForeignKey, operand);
}

struct ArrayElementsLikeMatcher {
  bool operator()(const Unit& element) const {
    const Common::String* text = AsText(element);
    return text && Common::WildcardMatch(*text, mask, u'%', u'_');
  }

  const Common::String& mask;
};

// The mask is checked before the candidate, so one that is no string throws whatever the candidate
// is. A searchable array fits when one of its elements does; an array without that trait is no
// string and fails.
bool ValidateLikePattern(const Unit& candidate, const Unit& operand) {
  const Common::String* mask = AsText(operand);
  if (!mask) ThrowUnfitOperand(kSource.At("ValidateLikePattern", __LINE__));
  const ArrayElementsLikeMatcher is_alike{*mask};
  if (Util::IsSearchableArray(candidate)) return AnyOf(*Util::AsArray(candidate), is_alike);
  return is_alike(candidate);
}

bool DirectRelativePattern(const Unit& candidate, const Unit& operand) {
  const Common::String* prefix = AsText(operand);
  if (!prefix) ThrowUnfitOperand(kSource.At("DirectRelativePattern", __LINE__));
  const Common::String* text = AsText(candidate);
  return text && text->starts_with(*prefix);
}

// Negates the whole match, kind test included, so a string candidate fits "Not" with a dword
// operand.
bool NotPattern(const Unit& candidate, const Unit& operand) {
  return !MatchUnit(candidate, operand);
}

struct ArrayElementsMatcher {
  bool operator()(const Unit& choice) const { return MatchUnit(candidate, choice); }

  const Unit& candidate;
};

// An operand that is no array, or an empty one, sets no condition and matches; otherwise one
// fitting choice is enough.
bool OrPattern(const Unit& candidate, const Unit& operand) {
  const View::ArrayValue* choices = Util::AsArray(operand);
  return !choices || choices->Empty() || AnyOf(*choices, ArrayElementsMatcher{candidate});
}

PatternRegistry BuildMatchConditionTable() {
  return {
      {kAnyValue, AnyValuePattern},
      {"Between", ValidateBetweenPattern},
      {"EqualValue", EqualValuePattern},
      {"Greater", GreaterPattern},
      {"GreaterEqual", GreaterEqualPattern},
      {"IncludedInArray", IncludedInArrayPattern},
      {"ValueIncludedInArray", ValueIncludedInArrayPattern},
      {"In", InPattern},
      {"ValueIn", ValueInPattern},
      {kIs, IsPattern},
      {"Less", LessPattern},
      {"LessEqual", LessEqualPattern},
      {"Like", ValidateLikePattern},
      {"Not", NotPattern},
      {"Or", OrPattern},
      {kSourceTrait, SourcePattern},
      {kPrimaryKey, PrimaryKeyPattern},
      {kForeignKey, ForeignKeyPattern},
      {"DirectRelative", DirectRelativePattern},
      {"HasIntersection", HasIntersectionPattern},
  };
}

// Built at load and only read afterwards, so any thread may look it up.
const PatternRegistry kPatternRegistry = BuildMatchConditionTable();

// An unknown name throws instead of counting as an unmet condition, since "Not" would turn a mere
// false into a match.
PatternOperator GetPatternByName(const Name& name) {
  const auto entry = kPatternRegistry.find(name);
  if (entry == kPatternRegistry.end()) {
    throw ModuleError(Errors::BadPattern,
                      Common::FormatMessageOneArg(Messages::PatternNotRegistered, name.Text()),
                      kSource.At("GetPatternByName", 312));
  }
  return entry->second;
}

struct PatternTraitProcessor {
  bool operator()(const View::Trait& condition) const {
    return GetPatternByName(condition.Name())(candidate, condition.Unit());
  }

  const Unit& candidate;
};

// MatchUnit() uses this only once both units are known to be composites, as FindProperty() throws
// for other kinds. A property that the candidate lacks fails even against a plain nil, so such a
// nil asks just that the property exists.
struct PatternPropertyMatcher {
  bool operator()(const View::Property& pattern) const {
    const View::Property* property = Util::FindProperty(candidate, pattern.Name());
    return property && MatchUnit(property->Unit(), pattern.Unit());
  }

  const Unit& candidate;
};

}  // namespace

bool MatchUnit(const Unit& candidate, const Unit& pattern) {
  const Util::DepthGuard level(match_depth, kSource, "MatchUnit", __LINE__);
  const ValueKind kind = Util::GetValueKind(pattern);
  const bool has_conditions = Util::HasTraits(pattern);
  if (kind == ValueKind::Nil && !has_conditions) return true;
  // Operators run only past this test, so a nil pattern with traits fits nil candidates alone.
  if (kind != Util::GetValueKind(candidate)) return false;

  if (!AllOf(pattern.Traits(), PatternTraitProcessor{candidate})) return false;
  if (const View::CompositeValue* properties = Util::AsComposite(pattern)) {
    return AllOf(*properties, PatternPropertyMatcher{candidate});
  }
  // Conditions that are met stand in for the value: a dword pattern 0 with "Greater" 5 fits a
  // dword 7, though 0 and 7 differ.
  return has_conditions || Util::ValuesEqual(candidate, pattern);
}

}  // namespace Por

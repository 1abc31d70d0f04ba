#include "enterprise/common/por/assign.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "enterprise/common/por/errors.h"
#include "enterprise/common/por/print.h"
#include "enterprise/common/por/sieve_traits.h"
#include "foreign_unit.h"
#include "support/errors.h"

namespace Por::Util {
namespace {

using namespace Testing::Foreign;

std::string Dump(const View::Unit& unit) { return Common::ToUtf8(UnitToString(unit)); }

Tree Marked(Tree tree, const char16_t* type = u"T") { return With(tree, {{"Is", Text(type)}}); }

Tree Target() {
  return Marked(Composite({{"a", Array({Of(1u), Of(2u)})},
                           {"b", Composite({{"x", Marked(Of(1u))}, {"y", Text(u"old")}})},
                           {"c", Nil()}}));
}

TEST(AssignUnit, WritesWhatTheSourceHasAndKeepsTheRest) {
  const Tree elements = Array({Marked(Text(u"s")), Composite({{"new", Nil()}}), Array({})});
  const struct {
    Tree target, source, expected;
  } cases[] = {
      {Marked(Of(1.5)), Of(2.5), Marked(Of(2.5))},
      {Marked(Text(u"old")), Marked(Text(u"new")), Marked(Text(u"new"))},
      {Array({Of(1u)}), Array({}), Array({})},
      {Target(), Composite({{"c", Nil()}, {"b", Composite({{"x", Of(7u)}})}, {"a", elements}}),
       Marked(Composite({{"a", elements},
                         {"b", Composite({{"x", Marked(Of(7u))}, {"y", Text(u"old")}})},
                         {"c", Nil()}}))},
  };
  for (const auto& [target, source, expected] : cases) {
    const UnitPtr unit = InMemory(target);
    AssignUnit(*unit, *source, GetDefaultUnitFactory());
    EXPECT_EQ(Dump(*unit), Dump(*expected));
  }
}

TEST(AssignUnit, LeavesTheTargetUntouchedWhenItFails) {
  const auto late = [](const char* name, Tree tree) {
    return Composite({{"a", Array({})}, {"b", Composite({{"y", Text(u"new")}, {name, tree}})}});
  };
  const struct {
    Tree source;
    Common::ErrorCode code;
    std::uint32_t line;
  } cases[] = {
      {Nil(), Errors::DifferentTypes, 178},
      {Marked(Nil(), u"Other"), Errors::DifferentTraits, 152},
      {late("x", Of(7)), Errors::DifferentTypes, 178},
      {late("x", Marked(Of(7u), u"Other")), Errors::DifferentTraits, 152},
      {late("z", Of(7u)), Errors::DifferentProperties, 94},
  };
  for (const auto& test : cases) {
    const UnitPtr unit = InMemory(Target());
    const Common::Error error =
        Testing::ErrorOf([&] { AssignUnit(*unit, *test.source, GetDefaultUnitFactory()); });
    ASSERT_EQ(error.Code(), test.code) << Dump(*test.source);
    EXPECT_EQ(error.Head()->Location.line, test.line);
    EXPECT_EQ(Dump(*unit), Dump(*Target()));
  }
}

TEST(AssignUnit, LeavesAUnitAsItWasWhenGivenItselfOrAViewOfIt) {
  const UnitPtr unit = InMemory(Target());
  AssignUnit(*unit, *unit, GetDefaultUnitFactory());
  AssignUnit(*unit, View::ExcludeTraitUnit(*unit, "Is"), GetDefaultUnitFactory());
  EXPECT_EQ(Dump(*unit), Dump(*Target()));
}

}  // namespace
}  // namespace Por::Util

#include "enterprise/common/por/unit_builder.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>
#include <string_view>

#include "enterprise/common/por/errors.h"
#include "enterprise/common/por/type_registry.h"
#include "sample_units.h"
#include "support/errors.h"

namespace Por {
namespace {

using namespace Samples;
using Testing::ErrorOf;

// One event a character: a digit is a dword, '-' nil, '"' a string, '[' an array, '{' a composite
// and ';' the end; a small letter begins a property and a capital a trait.
UnitPtr Build(std::string_view events) {
  const Util::UnitBuilderHandle builder = Util::MakeUnitBuilder(Factory());
  for (const char event : events) {
    if (event == '-') builder.Nil();
    if (event == '"') builder.String(u"x");
    if (event == '[') builder.Array();
    if (event == '{') builder.Composite();
    if (event == ';') builder.End();
    if (event >= '0' && event <= '9') builder.DWord(event - '0');
    if (event >= 'a' && event <= 'z') builder.BeginProperty(Name(std::string{event}));
    if (event >= 'A' && event <= 'Z') builder.BeginTrait(Name(std::string{event}));
  }
  return builder.Result();
}

TEST(UnitBuilder, TurnsEventsIntoATree) {
  const struct {
    const char *events, *tree;
  } cases[] = {
      {"{ b[ 1; [2;]; {c-;}; ]; a3 T4 U5;;; V6; };", "{a:3^T(4^U(5)) b:[1 [2] {c:nil}]}^V(6)"},
      // Only a closed root is a result, and the last one counts.
      {"1", "null"},
      {"1; 2;", "2"},
      {"1; ;", "null"},
      // Surplus values: nil gives way, the root ignores them, elsewhere they are lost elements.
      {"- 1;", "1"},
      {"{ a- 1; ;", "{a:1}"},
      {"1 2;", "1"},
      {"{ a1 2; ; ;", "{a:1}"},
      // A property that is begun again is filled in place.
      {"{ a7 T1;; a9; ;", "{a:9^T(1)}"},
      {"{ a{b1;c2;}; a{c3;d4;}; ;", "{a:{b:1 c:3 d:4}}"},
      {"{ a[5;6;7;]; a[1;]; ;", "{a:[1 6 7]}"},
      {"{ a[5;]; a[1;2;3;]; ;", "{a:[1 2 3]}"},
      {"{ a[{b1;c2;};]; a[{b3;};]; ;", "{a:[{b:3 c:2}]}"},
      {"{ a[1;]; a2; ;", "{a:[1]}"},
      {"{ a-; a1; ;", "{a:1}"},
      {"{ a-; a[1;]; ;", "{a:[1]}"},
      // Out of order, and again: the property is found where it waits.
      {"{ c1; b2; a3; b9; c; ;", "{a:3 b:9 c:1}"},
      {"{ b1; a[5;6;]; a[7;]; ;", "{a:[7 6] b:1}"},
      {"{ b1; a- T1; S2;; a2; ;", "{a:2 b:1}"},
      {"- T1; S2; 5;", "5"},
      {"{ p{z1;}; p{y2;}; p{x3; y4;}; ;", "{p:{x:3 y:4 z:1}}"},
      {"{ b1; a[{d1;c2;};]; a[{c3;};]; ;", "{a:[{c:3 d:1}] b:1}"},
      {"1 B2; A3; B1; B2; ;", "1^A(3)^B(1)^B(2)"},
      {"- T{b1;a2;}; T{a2;b1;}; T{b1;}; ;", "nil^T({b:1})^T({a:2 b:1})"},
      // An element that nothing takes goes with what waits for it.
      {"{ a1 {c1;b2;}; ; d{f1;e2;}; ;", "{a:1 d:{e:2 f:1}}"},
  };
  for (const auto& [events, tree] : cases) EXPECT_EQ(Show(Build(events)), tree) << events;
}

TEST(UnitBuilder, MisuseIsAnErrorOfTheModel) {
  const struct {
    const char* events;
    Common::ErrorCode code;
  } cases[] = {
      {"a", Errors::TypeMismatch},
      {"[ a", Errors::TypeMismatch},
      {"{ a b", Errors::TypeMismatch},
      {"T1;", Errors::TypeMismatch},
      {"{ a;", Errors::NullUnit},
      {"1 T;", Errors::NullUnit},
      {"{ a1; a\"", Errors::DifferentTypes},
      {"{ a1; a[", Errors::DifferentTypes},
      {"{ a{; a[", Errors::DifferentTypes},
      {"{ a[-;]; a[- 1", Errors::DifferentTypes},
  };
  for (const auto& test : cases) {
    EXPECT_EQ(ErrorOf([&] { Build(test.events); }).Code(), test.code) << test.events;
  }
}

TEST(UnitBuilder, SurvivesAnySequenceOfEvents) {
  constexpr std::string_view kEvents = "1-[[{;;;;baaTS";
  std::mt19937 random(1);
  for (int round = 0; round < 2000; ++round) {
    std::string events = "{a[-;{a-;};[1;];];a";
    while (events.size() < 32) events += kEvents[random() % kEvents.size()];
    const Common::ErrorCode code = ErrorOf([&] { Show(Build(events)); }).Code();
    EXPECT_TRUE(code == 0 || Common::ErrorCodeModule(code) == 0xFA) << events;
  }
}

TEST(UnitBuilder, AppendLeavesTheUnitOpenForOverrides) {
  const UnitPtr base = Marked(Record("a", 1, "b", List(2)), "Is", "Base");
  const auto builder = Util::MakeUnitBuilder(Factory()).Append(*base);
  builder.BeginProperty("a").DWord(3).End().BeginProperty("c").EmptyString().End().End();
  EXPECT_EQ(Show(builder.Result()), "{a:3 b:[2] c:''}^Is('Base')");
  EXPECT_EQ(builder.Result(), nullptr);
}

// A declaration hands back the handle that it was given.
template <std::uint32_t Value>
Util::UnitBuilderHandle DeclareDWord(Util::UnitBuilderHandle builder) {
  builder.DWord(Value);
  return builder;
}

TEST(TypeRegistry, KeepsTheLastDeclarationAndHandsOutCopies) {
  RegisterTypeDeclaration(u"Test::Type", DeclareDWord<1>);
  const TypeDeclarations before = GetTypeDeclarations();
  RegisterTypeDeclaration(u"Test::Type", DeclareDWord<2>);

  const auto declare = [](const TypeDeclarations& types) {
    return Show(types.at(u"Test::Type")(Util::MakeUnitBuilder(Factory())).End().Result());
  };
  EXPECT_EQ(declare(before), "1");
  EXPECT_EQ(declare(GetTypeDeclarations()), "2");
}

}  // namespace
}  // namespace Por

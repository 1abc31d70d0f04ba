/*
 * Registers type declarations under test names and checks that a repeated name keeps the later
 * one, that names come in code unit order, and that a copy of the registry does not see later
 * registrations.
 */
#include "enterprise/common/por/type_registry.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "sample_units.h"

namespace Por {
namespace {

using namespace Samples;

Util::UnitBuilderHandle DeclareNil(Util::UnitBuilderHandle builder) { return builder.Nil(); }
Util::UnitBuilderHandle DeclareTwo(Util::UnitBuilderHandle builder) { return builder.DWord(2); }

std::string Declared(const TypeDeclarations& declarations, const Common::String& name) {
  return Show(declarations.at(name)(Util::MakeUnitBuilder(Factory())).End().Result());
}

TEST(TypeRegistry, KeepsTheLastDeclarationOfANameInCodeUnitOrder) {
  for (const char16_t* name :
       {u"Test::lower", u"Test::Lower", u"Test::Low", u"Test::\uFF41", u"Test::\U00010000"}) {
    RegisterTypeDeclaration(name, DeclareNil);
  }
  RegisterTypeDeclaration(u"Test::lower", DeclareTwo);
  const TypeDeclarations copy = GetTypeDeclarations();

  std::vector<Common::String> names;
  for (const auto& [name, declare] : copy) {
    // The registry may hold other names too, so only those of the test are compared.
    if (name.starts_with(u"Test::")) names.push_back(name);
  }
  // U+10000 is stored as a surrogate pair starting with D800, which is below FF41, so it comes
  // first despite its greater code point.
  EXPECT_EQ(names, (std::vector<Common::String>{u"Test::Low", u"Test::Lower", u"Test::lower",
                                                u"Test::\U00010000", u"Test::\uFF41"}));
  EXPECT_EQ(Declared(copy, u"Test::lower"), "2");
  EXPECT_EQ(Declared(copy, u"Test::Lower"), "nil");

  RegisterTypeDeclaration(u"Later::Test", DeclareTwo);
  EXPECT_FALSE(copy.contains(u"Later::Test"));
  EXPECT_TRUE(GetTypeDeclarations().contains(u"Later::Test"));
}

}  // namespace
}  // namespace Por

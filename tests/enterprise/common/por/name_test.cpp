#include "enterprise/common/por/name.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <utility>

namespace Por {
namespace {

TEST(Name, HashesALiteralWithItsTerminatingZero) {
  EXPECT_EQ(Name("Nil").Hash(), 0x28253CA424C55u);
  EXPECT_EQ(Name("first").Hash(), 0x29B554D5E7C229D0u);
  EXPECT_EQ(HashName("", 0), 0u);
  EXPECT_EQ(Name("").Hash(), 0x9E3779B9u);
  EXPECT_EQ(Name("Is").Hash(), 0xA16FB51CD2Au);
  EXPECT_EQ(Name("second").Hash(), 0x5E77DE6180F0824Bu);
  EXPECT_EQ(HashName("\xFF", 1), 0x9E3779B9u + 255);
}

// Compiled only when a literal's name, hash included, is a constant.
constinit const Name kConstantIs = "Is";
static_assert(Name("first").Hash() == 0x29B554D5E7C229D0u);
static_assert(Name("second").Hash() == 0x5E77DE6180F0824Bu);

TEST(Name, IsAConstantWhenMadeFromALiteral) {
  EXPECT_EQ(kConstantIs.Hash(), 0xA16FB51CD2Au);
  EXPECT_STREQ(kConstantIs.Text(), "Is");
}

TEST(Name, ComparesByUnsignedBytesAlone) {
  const Name made(std::string("Is"));
  EXPECT_EQ(made.Hash(), 0u);
  EXPECT_TRUE(made == "Is");
  EXPECT_TRUE(Name("B") < Name("a"));
  EXPECT_TRUE(Name("z") < Name("\xC3\xA9"));
}

TEST(Name, CopiesShareALiteralButOwnOtherText) {
  static constexpr char kLiteral[] = "Key";
  const Name constant = kLiteral;
  EXPECT_EQ(Name(constant).Text(), static_cast<const char*>(kLiteral));
  EXPECT_EQ(Name(constant).Hash(), constant.Hash());

  for (const std::string& text : {std::string(), std::string("short"), std::string(100, 'x')}) {
    std::optional<Name> source(std::in_place, text);
    const Name copy = *source;
    Name assigned = constant;
    assigned = *source;
    const Name moved = std::move(*source);
    source.emplace(std::string("overwritten"));
    EXPECT_EQ(copy.Text(), text);
    EXPECT_EQ(assigned.Text(), text);
    EXPECT_EQ(moved.Text(), text);
  }
}

}  // namespace
}  // namespace Por

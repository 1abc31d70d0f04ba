// Builders, walkers and data objects of other modules meet the unit model through these tables.

#include <gtest/gtest.h>

#include "enterprise/common/por/binary_data_provider.h"
#include "enterprise/common/por/pair_walker.h"
#include "enterprise/common/por/plain_object.h"
#include "enterprise/common/por/unit_builder.h"
#include "enterprise/common/por/walker.h"
#include "support/slots.h"

namespace Por::Util {
namespace {

using Testing::FillSlotsFrom;

TEST(BuilderAndWalkerInterfaces, KeepTheSlotsThatOtherModulesCall) {
  using B = UnitBuilder;
  // The value events follow the kinds: slot = kind + 2.
  EXPECT_TRUE(FillSlotsFrom(2, &B::Nil, &B::Boolean, &B::Byte, &B::SByte, &B::Word, &B::SWord,
                            &B::DWord, &B::SDWord, &B::QWord, &B::SQWord, &B::Double, &B::Blob,
                            &B::Guid, &B::String, &B::Error, &B::Array, &B::Composite,
                            &B::BeginProperty, &B::BeginTrait, &B::End, &B::Result));

  using W = UnitWalker;
  // The value events follow the kinds: slot = kind + 6.
  EXPECT_TRUE(FillSlotsFrom(2, &W::BeginUnit, &W::EndUnit, &W::Property, &W::Trait, &W::Nil,
                            &W::Boolean, &W::Byte, &W::SByte, &W::Word, &W::SWord, &W::DWord,
                            &W::SDWord, &W::QWord, &W::SQWord, &W::Double, &W::Blob, &W::Guid,
                            &W::String, &W::Error, &W::Array, &W::Composite));

  EXPECT_TRUE(FillSlotsFrom(2, &TraitValueGuide::Guide));
  EXPECT_TRUE(FillSlotsFrom(2, &TraitValueCrossroad::WalkValue, &TraitValueCrossroad::WalkTraits));
  EXPECT_TRUE(FillSlotsFrom(2, &BinaryDataConsumer::Write));
}

TEST(BuilderAndWalkerInterfaces, PairWalkersShareOneOrderOfSlots) {
  EXPECT_TRUE(FillSlotsFrom(2, &UnitTraitsWalker::ProcessPair,
                            &UnitTraitsWalker::ProcessLeftOverflow,
                            &UnitTraitsWalker::ProcessRightOverflow));
  EXPECT_TRUE(FillSlotsFrom(2, &ArrayElementsWalker::ProcessPair,
                            &ArrayElementsWalker::ProcessLeftOverflow,
                            &ArrayElementsWalker::ProcessRightOverflow));
  EXPECT_TRUE(FillSlotsFrom(2, &CompositePropertyWalker::ProcessPair,
                            &CompositePropertyWalker::ProcessLeftOverflow,
                            &CompositePropertyWalker::ProcessRightOverflow));
}

TEST(DataObjectInterfaces, KeepTheSlotsThatOtherModulesCall) {
  EXPECT_TRUE(FillSlotsFrom(2, &PlainObject::CloneUnit, &PlainObject::DefaultValue));
  // The empty second base adds no table of its own.
  EXPECT_TRUE(FillSlotsFrom(2, &BaseObject::CloneUnit, &BaseObject::DefaultValue));
}

}  // namespace
}  // namespace Por::Util

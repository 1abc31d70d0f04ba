#include "enterprise/common/por/serialize/base_object.h"

#include <gmock/gmock.h>

#include "enterprise/common/por/errors.h"
#include "enterprise/common/por/serialize/describe.h"
#include "enterprise/common/por/serialize/por_deserializer.h"
#include "enterprise/common/por/serialize/por_serializer.h"
#include "enterprise/common/por/unit_blob.h"
#include "enterprise/common/por/unit_builder.h"
#include "enterprise/serialize/tape.h"
#include "support/errors.h"

namespace Por::Serialization {
namespace {

using Testing::Describe;

class BaseObjectBridge : public testing::Test {
 protected:
  // Views one branch of a larger tree.
  BaseObject MakeObject() const {
    auto builder = Util::MakeUnitBuilder(*factory_).Composite().BeginProperty("branch").Composite();
    builder.BeginProperty("n").DWord(5).End().BeginTrait("Is").String(u"T").End().End();
    const std::shared_ptr<Construction::Unit> root = builder.End().Result();
    auto& branch = Util::FindProperty(*root, "branch")->Unit();
    return BaseObject(ObjectState::ForBranch(root, &branch, *factory_));
  }

  const ::Serialization::ItemDescriptor item_{"object"};
  const std::unique_ptr<Construction::UnitFactory> factory_ =
      Construction::CreateInMemoryUnitFactory();
  StoredObject target_{factory_->CreateBoolean(true), nullptr};
};

TEST_F(BaseObjectBridge, HandsTheUnitWholeToASerializerThatKnowsUnits) {
  UnitPtr unit;
  const auto serializer = CreatePorSerializer(*factory_, &unit);
  EXPECT_TRUE(serializer->FindByTypeName("PN3Por13Serialization18PorAwareSerializerE"));

  SerializeBaseObject(*serializer, item_, MakeObject());
  EXPECT_EQ(Describe(*unit), "{n=5}<Is='T'>");
  const auto deserializer = CreatePorDeserializer(unit.get(), 0, *factory_);
  EXPECT_TRUE(deserializer->FindByTypeName("PN3Por13Serialization20PorAwareDeserializerE"));
  DeserializeBaseObject(*deserializer, item_, target_);
  EXPECT_EQ(target_.factory, factory_.get());

  SerializeBaseObject(*serializer, item_, BaseObject());
  EXPECT_EQ(Describe(*unit), "nil<IsEmpty>");
  EXPECT_EQ(Describe(*target_.unit), "{n=5}<Is='T'>");  // A copy, which outlives its source.
  DeserializeBaseObject(*CreatePorDeserializer(unit.get(), 0, *factory_), item_, target_);
  EXPECT_FALSE(target_.unit);
}

TEST_F(BaseObjectBridge, FlattensTheUnitForAnyOtherSerializer) {
  const BaseObject object = MakeObject();
  Testing::TapeSerializer serializer;
  SerializeBaseObject(serializer, item_, object);
  SerializeBaseObject(serializer, item_, BaseObject());
  ASSERT_EQ(Outline(serializer.tape), "object( is_empty value ) object( is_empty )");
  Bytes blob;
  Util::WriteUnitBlob(object.Branch(), blob);
  EXPECT_EQ(std::any_cast<Bytes>(serializer.tape[2].value), blob);

  Testing::TapeDeserializer deserializer(serializer.tape);
  DeserializeBaseObject(deserializer, item_, target_);
  EXPECT_EQ(Describe(*target_.unit), "{n=5}<Is='T'>");
  EXPECT_EQ(target_.factory, &GetDefaultUnitFactory());
  DeserializeBaseObject(deserializer, item_, target_);
  EXPECT_FALSE(target_.unit);
}

TEST_F(BaseObjectBridge, ACorruptBlobLeavesTheTargetAsItWasAndTheItemClosed) {
  Testing::TapeSerializer serializer;
  SerializeBaseObject(serializer, item_, MakeObject());
  serializer.tape[2].value = Bytes{0xFF};

  Testing::TapeDeserializer deserializer(serializer.tape);
  EXPECT_EQ(Testing::ErrorOf([&] { DeserializeBaseObject(deserializer, item_, target_); }).Code(),
            Errors::Corrupted);
  EXPECT_EQ(Describe(*target_.unit), "true");
  EXPECT_EQ(target_.factory, nullptr);
  EXPECT_TRUE(deserializer.AtEnd());
}

}  // namespace
}  // namespace Por::Serialization

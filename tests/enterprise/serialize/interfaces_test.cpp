// Objects of other modules write and read themselves through these tables.

#include <gtest/gtest.h>

#include "core/common/dynamic_caster.h"
#include "enterprise/serialize/container_iterator.h"
#include "enterprise/serialize/deserializer.h"
#include "enterprise/serialize/obscurer.h"
#include "enterprise/serialize/serializer.h"
#include "support/slots.h"

namespace Serialization {
namespace {

using Testing::FillSlotsFrom;

TEST(SerializationInterfaces, KeepTheSlotsThatOtherModulesCall) {
  using S = Serializer;
  // The lookup by name comes first, after the destructors.
  EXPECT_TRUE(FillSlotsFrom(2, &S::FindByTypeName, &S::WriteBool, &S::WriteByte, &S::WriteGuid,
                            &S::WriteError, &S::WriteString, &S::WriteUInt32, &S::WriteDouble,
                            &S::WriteUInt64, &S::WriteInt32, &S::WriteInt64, &S::WriteUtf8String,
                            &S::WriteInt16, &S::WriteUInt16, &S::WriteBlob, &S::WriteSharedBlob,
                            &S::GetBytes, &S::GetSharedBytes, &S::CurrentItem, &S::BeginItem,
                            &S::EndItem, &S::SetVersionContext, &S::GetVersionContext));

  using D = Deserializer;
  EXPECT_TRUE(FillSlotsFrom(2, &D::FindByTypeName, &D::ReadBool, &D::ReadByte, &D::ReadGuid,
                            &D::ReadError, &D::ReadString, &D::ReadUInt32, &D::ReadDouble,
                            &D::ReadUInt64, &D::ReadInt32, &D::ReadInt64, &D::ReadUtf8String,
                            &D::ReadInt16, &D::ReadUInt16, &D::ReadBlob, &D::ReadSharedBlob,
                            &D::NextItemName, &D::EnterItem, &D::LeaveItem, &D::GetSubjectVersion));

  EXPECT_TRUE(FillSlotsFrom(2, &Obscurer::Obscure, &Obscurer::Unobscure, &Obscurer::EncryptBytes,
                            &Obscurer::DecryptBytes));
  EXPECT_TRUE(FillSlotsFrom(2, &ContainerIterator::HasNext, &ContainerIterator::Advance,
                            &ContainerIterator::WriteCurrent));
}

TEST(SerializationInterfaces, AreFoundUnderTheNamesThatOtherModulesAskFor) {
  EXPECT_STREQ(Common::InterfaceTypeName<ContainerAwareSerializer>(),
               "PN13Serialization24ContainerAwareSerializerE");
}

}  // namespace
}  // namespace Serialization

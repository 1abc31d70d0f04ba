// A serializer of another module hands whole units over through these tables.

#include <gtest/gtest.h>

#include <memory>

#include "core/common/dynamic_caster.h"
#include "enterprise/common/por/serialize/por_deserializer.h"
#include "enterprise/common/por/serialize/por_serializer.h"
#include "support/slots.h"

namespace Por::Serialization {
namespace {

using Testing::FillSlotsFrom;
using Testing::Overload;

TEST(PorAwareInterfaces, FollowTheSlotsOfTheInterfacesTheyExtend) {
  using Item = const ::Serialization::ItemDescriptor&;
  using D = PorAwareDeserializer;
  // After the destructors, the lookup, 22 writes and the version context.
  EXPECT_TRUE(FillSlotsFrom(25, &PorAwareSerializer::WriteUnit));
  // After the destructors, the lookup, 15 reads, the item operations and the version.
  EXPECT_TRUE(
      FillSlotsFrom(22, Overload<D, void(Item, std::unique_ptr<View::Unit>&)>(&D::ReadUnit),
                    Overload<D, void(Item, std::unique_ptr<Modification::Unit>&)>(&D::ReadUnit),
                    Overload<D, void(Item, UnitPtr&)>(&D::ReadUnit), &D::GetUnitFactory));
}

TEST(PorAwareInterfaces, AreFoundUnderTheNamesThatOtherModulesAskFor) {
  EXPECT_STREQ(Common::InterfaceTypeName<PorAwareSerializer>(),
               "PN3Por13Serialization18PorAwareSerializerE");
  EXPECT_STREQ(Common::InterfaceTypeName<PorAwareDeserializer>(),
               "PN3Por13Serialization20PorAwareDeserializerE");
}

}  // namespace
}  // namespace Por::Serialization

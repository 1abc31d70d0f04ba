// The unit serializer's and deserializer's errors keep the files, functions and lines that stored
// errors carry.

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "enterprise/common/por/serialize/por_deserializer.h"
#include "enterprise/common/por/serialize/por_serializer.h"
#include "enterprise/common/por/unit_factory.h"
#include "enterprise/common/por/utils.h"
#include "support/error_sites.h"
#include "support/errors.h"
#include "support/trace_recorder.h"

namespace Por::Serialization {
namespace {

using Item = ::Serialization::ItemDescriptor;
using Testing::ErrorOf;

TEST(SerializationErrors, KeepTheirFixedLocations) {
  auto& factory = GetDefaultUnitFactory();
  UnitPtr written;
  const auto pointer = CreatePorSerializer(factory, &written);
  pointer->BeginItem(Item("raw_ptr"));
  pointer->BeginItem(Item("x"));
  pointer->WriteUInt32(Item(""), 1);
  const Common::Error unrecognized = ErrorOf([&] { pointer->EndItem(Item("x")); });
  const Common::Error unset = ErrorOf([&] { pointer->EndItem(Item("x")); });
  const auto optional = CreatePorSerializer(factory, &written);
  optional->BeginItem(Item("optional"));

  const UnitPtr record = factory.CreateComposite();
  Util::AddProperty(*record, "a", factory.CreateDWord(1), factory);
  const auto reader = CreatePorDeserializer(record.get(), 0, factory);
  reader->EnterItem(Item("R"));
  const auto unrooted = CreatePorDeserializer(nullptr, 0, factory);
  std::uint32_t value = 0;

  constexpr char kSerializer[] = "enterprise/common/por/serialize/por_serializer";
  constexpr char kDeserializer[] = "enterprise/common/por/serialize/por_deserializer";
  Testing::ExpectErrorSites({
      {unrecognized, 0xFA0019, kSerializer, "Process", 414},
      {ErrorOf([&] { optional->WriteUInt32(Item("x"), 1); }), 0xFA0019, kSerializer, "Process",
       521},
      {unset, 0xFA0019, kSerializer, "Finalize", 214},
      {ErrorOf([&] { reader->ReadUInt32(Item("b"), value); }), 0xFA001A, kDeserializer,
       "ProcessProperty", 326},
      {ErrorOf([&] { reader->EnterItem(Item("map")); }), 0xFA001A, kDeserializer,
       "ProcessContainer", 295},
      {ErrorOf([&] { unrooted->ReadUInt32(Item("a"), value); }), 0xFA001A, kDeserializer,
       "AcquireUnit", 527},
  });
}

TEST(SerializationErrors, TheAssertionOnAnUnknownKindOfTraitNamesItsFixedPlace) {
  const Testing::TraceRecorder traces;
  UnitPtr written;
  const auto unknown = std::make_shared<std::vector<::Serialization::MetaInfoTrait>>(
      std::vector<::Serialization::MetaInfoTrait>{{"Is", "OtherValue", ""}});
  ErrorOf([&] {
    CreatePorSerializer(GetDefaultUnitFactory(), &written)->WriteBool(Item("a", 0, unknown), true);
  });

  const auto entries = traces.Entries();
  ASSERT_FALSE(entries.empty());
  EXPECT_TRUE(
      entries[0].text.ends_with(", file enterprise/common/por/serialize/por_serializer, line 151"))
      << entries[0].text;
}

}  // namespace
}  // namespace Por::Serialization

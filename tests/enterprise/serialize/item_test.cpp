#include <gmock/gmock.h>

#include <map>
#include <new>
#include <set>
#include <string>
#include <vector>

#include "enterprise/serialize/containers.h"
#include "enterprise/serialize/item_scope.h"
#include "enterprise/serialize/tape.h"
#include "support/errors.h"
#include "support/trace_recorder.h"

namespace Serialization {
namespace {

using Testing::ErrorOf;
using Testing::MakeError;
using Testing::Outline;
using Testing::TapeDeserializer;
using Testing::TapeSerializer;

MetaInfoList List(std::vector<MetaInfoTrait> traits) {
  return std::make_shared<std::vector<MetaInfoTrait>>(std::move(traits));
}

TEST(ItemDescriptor, EqualityLooksAtTheNameAndTheListsOnly) {
  const std::string same_text = "T";
  const MetaInfoList is_t = List({{"Is", kStringValue, "T"}});
  const struct {
    ItemDescriptor left, right;
    bool equal;
  } cases[] = {
      {ItemDescriptor("a"), ItemDescriptor("a", 7, nullptr, nullptr, 1), true},
      {ItemDescriptor("a"), ItemDescriptor("b"), false},
      {ItemDescriptor("a", 0, is_t),
       ItemDescriptor("a", 0, List({{"Is", kStringValue, same_text.c_str()}})), true},
      {ItemDescriptor("a", 0, is_t), ItemDescriptor("a", 0, nullptr, is_t), false},
      {ItemDescriptor("a"), ItemDescriptor("a", 0, nullptr, is_t), false},
      {ItemDescriptor("a"), ItemDescriptor("a", 0, List({})), false},
      {ItemDescriptor("a", 0, List({{"Is", kStringValue, ""}})),
       ItemDescriptor("a", 0, List({{"Is", kStringValue, nullptr}})), false},
  };
  int number = 0;
  for (const auto& [left, right, equal] : cases) {
    EXPECT_EQ(left == right, equal) << "case " << number++;
    EXPECT_EQ(right == left, equal);
  }
}

TEST(ItemScope, EndsItsItemOnceWhenTheBodyThrows) {
  TapeSerializer serializer;
  const Common::Error error = ErrorOf([&] {
    const SerializerItemScope scope(serializer, ItemDescriptor("a"));
    throw MakeError(5);
  });
  EXPECT_EQ(error.Code(), 5u);
  EXPECT_EQ(Outline(serializer.tape), "a( )");
}

TEST(ItemScope, TracesAFailureToCloseAndThrowsNothing) {
  struct FailsToEnd : TapeSerializer {
    void EndItem(Item item) override {
      if (item.Name == "memory") throw std::bad_alloc();
      throw MakeError(5);
    }
  } serializer;
  TapeDeserializer never_ends({{Testing::TapeEntry::Kind::Begin, ItemDescriptor("a"), {}}});
  const Testing::TraceRecorder traces;

  { const SerializerItemScope scope(serializer, ItemDescriptor("memory")); }
  { const SerializerItemScope scope(serializer, ItemDescriptor("a")); }
  { const DeserializerItemScope scope(never_ends, ItemDescriptor("a")); }

  std::vector<std::pair<std::uint32_t, Common::ErrorCode>> traced;
  for (const auto& entry : traces.Entries()) traced.emplace_back(entry.level, entry.code);
  EXPECT_THAT(traced, testing::ElementsAre(testing::Pair(4, 5),
                                           testing::Pair(4, TapeDeserializer::kOutOfStep)));
}

TEST(ItemVersionScope, StatesAVersionOnlyWhereItDiffersAndRestoresTheOuterOne) {
  TapeSerializer serializer;
  {
    const ItemVersionScope outer(serializer, 3);
    EXPECT_EQ(outer.ItemVersion(), 3u);
    EXPECT_EQ(ItemVersionScope(serializer, 3).ItemVersion(), 0u);
    EXPECT_EQ(ItemVersionScope(serializer, 4).ItemVersion(), 4u);
    const ItemVersionScope plain(serializer, 0);
    EXPECT_EQ(plain.ItemVersion(), 0u);
    EXPECT_EQ(serializer.GetVersionContext(), 3u);
  }
  EXPECT_EQ(serializer.GetVersionContext(), 0u);
}

TEST(Containers, TravelItemByItem) {
  using Nested = std::map<std::string, std::set<std::uint32_t>>;
  const std::vector<Nested> written = {{{"b", {}}, {"a", {2, 1}}}};
  TapeSerializer serializer;
  WriteRoot(serializer, written);
  EXPECT_EQ(Outline(serializer.tape),
            "Root( vector( item( map( item( first second( set( item item ) ) ) "
            "item( first second( set( ) ) ) ) ) ) )");

  TapeDeserializer deserializer(serializer.tape);
  std::vector<Nested> read(3);
  ReadItem(deserializer, kRootItem, read);
  EXPECT_EQ(read, written);
  EXPECT_TRUE(deserializer.AtEnd());
}

TEST(Containers, GoWholeToAContainerAwareSerializer) {
  Testing::ContainerTapeSerializer serializer;
  WriteItem(serializer, "list", std::vector<Common::String>{u"x", u"y"});
  WriteItem(serializer, "table",
            std::map<Common::String, Common::String>{{u"é", u"2"}, {u"a", u"1"}});
  EXPECT_EQ(Outline(serializer.tape), "list( item item ) table( a é )");
  EXPECT_EQ(std::any_cast<Common::String>(serializer.tape[2].value), u"y");
  EXPECT_EQ(std::any_cast<Common::String>(serializer.tape[6].value), u"2");
}

}  // namespace
}  // namespace Serialization

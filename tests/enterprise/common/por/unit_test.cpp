/*
 * Tests the in-memory units and what is built on them: the interfaces' layout, arrays, composites,
 * traits, trait filters, copying and factories. Trees are mostly built with the sample helpers and
 * compared through Show, whose text exposes order, values and traits at once. Units of other
 * modules are played by helper trees, by small classes defined here and by the factory from
 * GetViewUnitFactory, since trees may mix them. Allocation counts, block addresses and CPU time
 * check what the text cannot show: that copies reserve memory once, keep named units in one block
 * and do not slow down on badly ordered input.
 */
#include "enterprise/common/por/unit.h"

#include <gtest/gtest.h>
#include <malloc.h>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <new>
#include <string>
#include <string_view>
#include <utility>

#include "enterprise/common/por/copy.h"
#include "enterprise/common/por/equal.h"
#include "enterprise/common/por/error_handler.h"
#include "enterprise/common/por/errors.h"
#include "enterprise/common/por/named_unit_holder.h"
#include "enterprise/common/por/sieve_traits.h"
#include "enterprise/common/por/unit_blob.h"
#include "enterprise/common/por/unit_builder.h"
#include "foreign_unit.h"
#include "sample_units.h"
#include "support/allocations.h"
#include "support/cpu_time.h"
#include "support/errors.h"
#include "support/slots.h"

namespace Por {
namespace {

using namespace Samples;
using Testing::ErrorOf;

using Testing::SlotOf;

// Separately built modules call these interfaces by virtual table position, so a moved function
// would make them call the wrong one. Under the Itanium C++ ABI a virtual destructor declared
// first takes slots 0 and 1, and the rest start at 2. The Visit overloads follow the kind codes:
// dword has code 6 and sits in slot 8, composite has code 16 and sits in slot 18.
TEST(UnitInterfaces, KeepTheSlotsThatOtherModulesCall) {
  ForEachDataType([]<class T>(std::type_identity<T>) {
    const auto kind = static_cast<std::size_t>(kKindOf<T>);
    EXPECT_EQ(SlotOf<void(const View::Value<T>&)>(&View::UnitReader::Visit), kind + 2);
    EXPECT_EQ(SlotOf(&Modification::Value<T>::Set), 3u);
  });
  using Array = Construction::ArrayValue;
  using Composite = Construction::CompositeValue;
  EXPECT_EQ(SlotOf<void(Composite&)>(&Construction::UnitBuilder::Visit), 18u);
  EXPECT_EQ(SlotOf<Construction::Traits&()>(&Construction::Unit::Traits), 6u);
  EXPECT_EQ((SlotOf<Construction::Unit&(), Construction::Property>(&Construction::Property::Unit)),
            4u);
  EXPECT_EQ(SlotOf(&Array::PopFront), 16u);
  EXPECT_EQ(SlotOf<void(ItemProcessor<Construction::Unit>&)>(&Array::Enumerate), 25u);
  EXPECT_EQ(SlotOf(&Composite::Set), 9u);
  EXPECT_EQ(SlotOf<ItemRange<Construction::Property>()>(&Composite::Items), 11u);
  EXPECT_EQ(SlotOf(&Construction::Traits::Remove), 5u);
  EXPECT_EQ(SlotOf(&Construction::UnitFactory::CreateProperty), 20u);
  EXPECT_EQ(SlotOf(&Util::UnitBuilder::Result), 22u);
}

// The member pointer of one overload.
template <class Class, class Signature>
Signature Class::*Op(Signature Class::*operation) {
  // The work is done by the parameter type: with Class and Signature spelled out, an overloaded
  // name such as &View::Unit::Accept converts to exactly one member pointer.
  return operation;
}

// The listed functions must fill consecutive slots from 2, in this order. View functions come
// first, then those of Modification, then those of Construction, so a module that knows only the
// reading interface finds its functions in the same place. Inserting or reordering a virtual
// function shifts the slots behind it and fails here.
TEST(UnitInterfaces, FillTheirSlotsInTheFixedOrder) {
  using Testing::FillSlotsFrom;
  using VA = View::ArrayValue;
  using MA = Modification::ArrayValue;
  using CA = Construction::ArrayValue;
  using VC = View::CompositeValue;
  using MC = Modification::CompositeValue;
  using CC = Construction::CompositeValue;
  using VP = ItemProcessor<const View::Property>;
  using MP = ItemProcessor<Modification::Property>;
  using CP = ItemProcessor<Construction::Property>;
  using VE = ItemProcessor<const View::Unit>;
  using ME = ItemProcessor<Modification::Unit>;
  using CE = ItemProcessor<Construction::Unit>;
  using Index = std::uint64_t;
  using F = Construction::UnitFactory;

  EXPECT_TRUE(FillSlotsFrom(
      2, Op<View::Unit, void(View::UnitReader&) const>(&View::Unit::Accept),
      Op<View::Unit, const View::Traits&() const>(&View::Unit::Traits),
      Op<Modification::Unit, void(Modification::UnitWriter&)>(&Modification::Unit::Accept),
      Op<Construction::Unit, void(Construction::UnitBuilder&)>(&Construction::Unit::Accept),
      Op<Construction::Unit, Construction::Traits&()>(&Construction::Unit::Traits)));
  EXPECT_TRUE(
      FillSlotsFrom(2, &VA::Empty, &VA::Size, Op<VA, void(VE&) const>(&VA::Front),
                    Op<VA, void(VE&) const>(&VA::Back), Op<VA, void(Index, VE&) const>(&VA::At),
                    Op<VA, void(VE&) const>(&VA::Enumerate), &MA::Clear,
                    Op<MA, void(Index, const View::Unit&)>(&MA::Insert), &MA::Erase,
                    Op<MA, void(ME&)>(&MA::Front), Op<MA, void(ME&)>(&MA::Back),
                    Op<MA, void(const View::Unit&)>(&MA::PushBack),
                    Op<MA, void(const View::Unit&)>(&MA::PushFront), &MA::PopBack, &MA::PopFront,
                    Op<MA, void(Index, ME&)>(&MA::At), Op<MA, void(ME&)>(&MA::Enumerate),
                    Op<CA, void(Index, UnitPtr &&)>(&CA::Insert), Op<CA, void(CE&)>(&CA::Front),
                    Op<CA, void(CE&)>(&CA::Back), Op<CA, void(UnitPtr &&)>(&CA::PushBack),
                    Op<CA, void(UnitPtr &&)>(&CA::PushFront), Op<CA, void(Index, CE&)>(&CA::At),
                    Op<CA, void(CE&)>(&CA::Enumerate)));
  EXPECT_TRUE(FillSlotsFrom(
      2, Op<VC, void(VP&) const>(&VC::Enumerate), Op<VC, bool(const Name&, VP&) const>(&VC::Find),
      Op<VC, ItemRange<const View::Property>() const>(&VC::Items),
      Op<MC, void(MP&)>(&MC::Enumerate), Op<MC, bool(const Name&, MP&)>(&MC::Find),
      Op<CC, void(CP&)>(&CC::Enumerate), Op<CC, bool(const Name&, CP&)>(&CC::Find), &CC::Set,
      &CC::Remove, Op<CC, ItemRange<Construction::Property>()>(&CC::Items)));
  EXPECT_TRUE(FillSlotsFrom(
      2, Op<View::Traits, void(ItemProcessor<const View::Trait>&) const>(&View::Traits::Enumerate),
      Op<View::Traits, void(const Name&, ItemProcessor<const View::Trait>&) const>(
          &View::Traits::Enumerate),
      &Construction::Traits::Add, &Construction::Traits::Remove));
  EXPECT_TRUE(FillSlotsFrom(
      2, &View::Property::Name, &View::Property::Unit,
      Op<Construction::Property, Construction::Unit&()>(&Construction::Property::Unit)));
  EXPECT_TRUE(FillSlotsFrom(2, &View::Trait::Name, &View::Trait::Unit));
  EXPECT_TRUE(FillSlotsFrom(2, &F::CreateNil, &F::CreateBoolean, &F::CreateByte, &F::CreateSByte,
                            &F::CreateWord, &F::CreateSWord, &F::CreateDWord, &F::CreateSDWord,
                            &F::CreateQWord, &F::CreateSQWord, &F::CreateDouble, &F::CreateBlob,
                            &F::CreateGuid, &F::CreateString, &F::CreateError, &F::CreateArray,
                            &F::CreateComposite, &F::CreateTrait, &F::CreateProperty));
  EXPECT_TRUE(FillSlotsFrom(2, &ErrorHandler::PropertyNotFound, &ErrorHandler::PropertyTypeMismatch,
                            &ErrorHandler::PropertyProcessingError));
}

TEST(InMemoryUnit, HoldsEachKindUnderItsCodeAndName) {
  auto& f = Factory();
  const std::pair<UnitPtr, const char16_t*> kinds[] = {{f.CreateNil(), u"nil"},
                                                       {f.CreateBoolean(true), u"boolean"},
                                                       {f.CreateByte(1), u"byte"},
                                                       {f.CreateSByte(1), u"sbyte"},
                                                       {f.CreateWord(1), u"word"},
                                                       {f.CreateSWord(1), u"sword"},
                                                       {f.CreateDWord(1), u"dword"},
                                                       {f.CreateSDWord(1), u"sdword"},
                                                       {f.CreateQWord(1), u"qword"},
                                                       {f.CreateSQWord(1), u"sqword"},
                                                       {f.CreateDouble(1), u"double"},
                                                       {f.CreateBlob({}), u"blob"},
                                                       {f.CreateGuid({}), u"guid"},
                                                       {f.CreateString({}), u"string"},
                                                       {f.CreateError({}), u"error"},
                                                       {f.CreateArray(), u"array"},
                                                       {f.CreateComposite(), u"composite"}};
  // The table stands in the order of the codes, so the counter is the expected code of each row.
  // It moves on inside the second expectation, after both have used it.
  std::uint32_t code = 0;
  for (const auto& [unit, name] : kinds) {
    EXPECT_EQ(Util::GetValueKind(*unit), static_cast<ValueKind>(code));
    EXPECT_EQ(Util::KindName(static_cast<ValueKind>(code++)), name);
    EXPECT_FALSE(Util::HasTraits(*unit));
  }
  // None has no name, so its number is printed instead.
  EXPECT_EQ(Util::KindName(ValueKind::None), u"17");
}

// Creating a unit from an error copies the whole chain, sub-errors included, while SetValue only
// takes a share of the same head. The distinction matters to whoever changes the error afterwards.
TEST(InMemoryUnit, DetachesACreatedErrorButSharesOneThatIsSet) {
  const Common::Error error = Testing::MakeError(5, u"head").SetSubError(Testing::MakeError(6));
  const UnitPtr unit = Factory().CreateError(error);
  const Common::Error& stored = Util::GetValue<Common::Error>(*unit);
  EXPECT_EQ(Testing::CodesOf(stored), Testing::CodesOf(error));
  EXPECT_EQ(stored.Message(), u"head");
  EXPECT_NE(stored.Head(), error.Head());
  EXPECT_NE(stored.SubError().Head(), error.SubError().Head());

  Util::SetValue(*unit, error);
  // 'stored' refers to the value inside the unit, so it sees the error that was just set.
  EXPECT_EQ(stored.Head(), error.Head());
  EXPECT_EQ(Util::GetValue<Common::Error>(*Factory().CreateError({})).Head(), nullptr);
}

// Each entry point that takes ownership of a child rejects null with the same code, and the error
// names the function that noticed it. For CreateTrait and CreateProperty that is the holder being
// constructed, not the factory method.
TEST(InMemoryUnit, RefusesNullChildren) {
  const UnitPtr list = List(1);
  const UnitPtr record = Record("a", 1);
  const struct {
    std::function<void()> action;
    const char* function;
  } cases[] = {
      {[] { Factory().CreateTrait("a", nullptr); }, "TraitHolder"},
      {[] { Factory().CreateProperty("a", nullptr); }, "PropertyHolder"},
      {[&] { list->Traits().Add(nullptr); }, "Add"},
      {[&] { AppendArrayElement(*list, nullptr); }, "Insert"},
      {[&] { Util::AddProperty(*record, nullptr); }, "Set"},
  };
  for (const auto& [action, function] : cases) {
    const Common::Error error = ErrorOf(action);
    ASSERT_EQ(error.Code(), 0xFA000Bu) << function;
    EXPECT_STREQ(error.Head()->Location.function, function);
  }
  // A refused child must leave its parent as it was.
  EXPECT_EQ(Show(list) + Show(record), "[1]{a:1}");
}

TEST(InMemoryArray, ChangesAtBothEndsAndInTheMiddle) {
  const UnitPtr list = List();
  auto& array = ValueOf<Construction::ArrayValue>(*list);
  // Popping from an empty array does nothing, unlike Front, Back, At and Erase, which throw.
  array.PopBack();
  array.PopFront();
  array.PushBack(Make(2));
  array.PushFront(Make(1));
  // An index equal to the size appends: [1 2] becomes [1 2 4]. The next call puts 3 at the same
  // index, before the 4.
  array.Insert(2, Make(4));
  // Passing a unit by reference stores a copy. It has to, as this temporary is gone at the end of
  // the statement.
  array.Insert(2, *Make(3));
  array.PushFront(*Make(0));
  EXPECT_EQ(Show(list), "[0 1 2 3 4]");

  ItemResolver<const View::Unit> front;
  ItemResolver<Modification::Unit> back;
  array.Front(front);
  array.Back(back);
  EXPECT_EQ(Show(front.Result()) + Show(back.Result()), "04");

  array.Erase(2);
  array.PopFront();
  array.PopBack();
  // The array is added to itself, so the copy has to be finished before the list grows. After the
  // removals it is [1 3], and that state becomes the new last element.
  array.PushBack(*list);
  EXPECT_EQ(Show(list), "[1 3 [1 3]]");

  int seen = 0;
  EXPECT_TRUE(AnyOf(array, [&](Construction::Unit&) { return ++seen == 2; }));
  // The walk stops as soon as the callback returns true, so the third element is not visited.
  EXPECT_EQ(seen, 2);
  array.Clear();
  EXPECT_TRUE(array.Empty());
}

TEST(InMemoryArray, RefusesPlacesThatAreNotThere) {
  const UnitPtr list = List();
  auto& array = ValueOf<Construction::ArrayValue>(*list);
  ItemResolver<Construction::Unit> resolver;
  UnitPtr element = Make(1);
  // In an empty array index 0 is still a valid place to insert, so index 1 is the first one
  // refused.
  const std::function<void()> actions[] = {
      [&] { array.Front(resolver); },     [&] { array.Back(resolver); },
      [&] { array.At(0, resolver); },     [&] { array.Erase(0); },
      [&] { array.Insert(1, *element); }, [&] { array.Insert(1, std::move(element)); },
  };
  for (const auto& action : actions) EXPECT_EQ(ErrorOf(action).Code(), 0xFA000Fu);
  // The failed Insert has not consumed the pointer it was offered: the caller still owns the
  // element and can use it.
  EXPECT_EQ(Show(list) + Show(element), "[]1");
}

// Adding a name again replaces the unit: 'b' is set by calls 1 and 6 and ends as 6, 'd' by 3 and 7
// and ends as 7. Byte order puts capitals first, so 'B' is a property of its own ahead of 'a'.
TEST(InMemoryComposite, KeepsOnePropertyPerNameInByteOrder) {
  const UnitPtr record = Record();
  int number = 0;
  for (const char* name : {"b", "a", "d", "B", "c", "b", "d"}) {
    Util::AddProperty(*record, Name(name), Make(++number), Factory());
  }
  EXPECT_EQ(Show(record), "{B:4 a:2 b:6 c:5 d:7}");

  // 'bb' and 'z' are not there, and deleting them has no effect.
  for (const char* name : {"a", "d", "bb", "z"}) Util::DeleteProperty(*record, Name(name));
  EXPECT_EQ(Show(record), "{B:4 b:6 c:5}");
  EXPECT_EQ(Show(&Util::GetProperty(*record, "B").Unit()), "4");
  EXPECT_EQ(Util::FindProperty(*record, "a"), nullptr);
}

// A range reads the composite as it is now rather than a snapshot, and copies of a range share one
// position.
TEST(InMemoryComposite, ItemsFollowTheLiveProperties) {
  const UnitPtr record = Record("a", 1);
  auto& composite = ValueOf<Construction::CompositeValue>(*record);
  auto items = composite.Items();
  const auto copy = items;
  items.Advance();
  // The first step already leaves the only property behind. This one must not move the position
  // further, or the 'b' added below would be skipped.
  items.Advance();
  EXPECT_FALSE(copy.HasCurrent());

  Util::AddProperty(*record, "b", Make(2), Factory());
  ASSERT_TRUE(copy.HasCurrent());
  EXPECT_STREQ(copy.Current().Name().Text(), "b");
  // Asking for Items() again starts at the front, whatever the earlier ranges have done.
  EXPECT_STREQ(std::as_const(composite).Items().Current().Name().Text(), "a");
}

// The order must not depend on the order of insertion. The second 'Is' with 'y' is dropped as a
// duplicate, while the one with 'x' stays, because namesakes may differ in their units; Remove
// therefore returns a count, here 2.
TEST(InMemoryTraits, AreSortedByNameThenUnitWithoutDuplicates) {
  UnitPtr unit = Make(nullptr);
  const std::pair<const char*, const char*> traits[] = {{"b", "1"},  {"Is", "y"}, {"a", "1"},
                                                        {"Is", "x"}, {"B", "1"},  {"Is", "y"}};
  for (const auto& [name, text] : traits) unit = Marked(std::move(unit), Name(name), text);
  EXPECT_EQ(Show(unit), "nil^B('1')^Is('x')^Is('y')^a('1')^b('1')");

  EXPECT_EQ(unit->Traits().Remove("Is"), 2u);
  EXPECT_EQ(unit->Traits().Remove("Is"), 0u);
  EXPECT_EQ(Show(unit), "nil^B('1')^a('1')^b('1')");

  // Namesakes order by their whole units, whose own traits count once the values are equal.
  unit = Marked(std::move(unit), "T", Marked(Record("a", 1), "x", 2));
  unit = Marked(std::move(unit), "T", Record("a", 2));
  unit = Marked(std::move(unit), "T", Marked(Record("a", 1), "x", 1));
  EXPECT_EQ(Show(unit), "nil^B('1')^T({a:1}^x(1))^T({a:1}^x(2))^T({a:2})^a('1')^b('1')");
}

// Absence is reported by not calling the processor, so a resolver that was never called keeps a
// null result. Removing a trait from a unit that has none returns 0.
TEST(InMemoryTraits, AndCompositesOnlyCallAProcessorForWhatTheyHave) {
  const UnitPtr record = Record("b", 1);
  ItemResolver<const View::Property> property;
  ItemResolver<const View::Trait> trait;
  EXPECT_FALSE(ValueOf<Construction::CompositeValue>(*record).Find("a", property));
  record->Traits().Enumerate("Nil", trait);
  EXPECT_EQ(property.Result(), nullptr);
  EXPECT_EQ(trait.Result(), nullptr);
  EXPECT_EQ(record->Traits().Remove("Nil"), 0u);
}

// IsEmpty occurs twice, on the unit with 3 and on its element with 2. Both filters act on the
// outer one and show the element untouched. The first hides the named trait, and the second, given
// false, hides the others.
TEST(SieveTraits, FilterOnlyTheTopUnit) {
  const UnitPtr unit = Marked(Marked(List(Marked(1, "IsEmpty", 2)), "IsEmpty", 3), "Is", 4);
  const View::ExcludeTraitUnit without(*unit, "IsEmpty");
  const View::SieveTraitsUnit only(*unit, "IsEmpty", false);
  EXPECT_EQ(Show(&without), "[1^IsEmpty(2)]^Is(4)");
  EXPECT_EQ(Show(&only), "[1^IsEmpty(2)]^IsEmpty(3)");
  EXPECT_FALSE(Util::HasTrait(without, "IsEmpty"));
  EXPECT_FALSE(Util::HasTrait(only, "Is"));
  EXPECT_TRUE(Util::HasTrait(only, "IsEmpty"));
  EXPECT_TRUE(Util::HasTrait(without, "Is"));

  int seen = 0;
  const UnitPtr many = Marked(Marked(Marked(1, "a", 1), "b", 2), "c", 3);
  EXPECT_TRUE(AnyOf(View::ExcludeTraitUnit(*many, "a").Traits(), [&](const View::Trait& trait) {
    ++seen;
    return std::string_view(trait.Name().Text()) == "b";
  }));
  // 'a' is filtered out before the callback sees it, and returning true at 'b' ends the walk
  // before 'c', which leaves one call.
  EXPECT_EQ(seen, 1);
}

// The watch lets a given number of allocations succeed and then makes the next one fail. Raising
// that number by one per round breaks the copy at each of its allocations in turn, until a round
// gets through.
TEST(CopyUnit, SharesNothingAndLeavesNothingWhenMemoryRunsOut) {
  UnitPtr source = Marked(Record("a", List(1, Marked("x", "T", List(2))), "b", nullptr), "Is", "R");
  UnitPtr copy;
  std::size_t successes = 0;
  for (; !copy; ++successes) {
    try {
      const Testing::AllocationWatch watch(successes);
      copy = Util::CopyUnit(*source, Factory());
    } catch (const std::bad_alloc&) {
    }
  }
  // Guards against a copy that needs hardly any allocations, which would leave the failure paths
  // nearly untried.
  EXPECT_GT(successes, 10u);
  // Destroying the source first means that anything the copy still borrowed from it would now be
  // dangling.
  source.reset();
  EXPECT_EQ(Show(copy), "{a:[1 'x'^T([2])] b:nil}^Is('R')");
}

// A foreign unit need not keep our rules, so the copy restores them at each level: the outer
// traits b2 a1 b1 b2 become a1 b1 b2, and the inner z and y change places.
TEST(CopyUnit, PutsTheTraitsOfAForeignUnitInOrderAndDropsRepeats) {
  using namespace Testing::Foreign;
  const Tree source = With(Composite({{"p", With(Of(1u), {{"z", Of(1u)}, {"y", Of(1u)}})}}),
                           {{"b", Of(2u)}, {"a", Of(1u)}, {"b", Of(1u)}, {"b", Of(2u)}});
  EXPECT_EQ(Show(Util::CopyUnit(*source, Factory())), "{p:1^y(1)^z(1)}^a(1)^b(1)^b(2)");
}

// Another module's array that claims far more elements than it holds.
struct ClaimingArray final : View::ArrayValue {
  bool Empty() const override { return false; }
  // Reserving 2^62 elements could not succeed, so a copy that believed this number would fail at
  // once.
  std::uint64_t Size() const override { return std::uint64_t{1} << 62; }
  void Front(ItemProcessor<const View::Unit>& processor) const override { At(0, processor); }
  void Back(ItemProcessor<const View::Unit>& processor) const override { At(1, processor); }
  void At(std::uint64_t index, ItemProcessor<const View::Unit>& processor) const override {
    // The remainder gives an answer for any index below the claimed size, though there are just
    // two elements.
    processor.Process(*elements[index % 2]);
  }
  void Enumerate(ItemProcessor<const View::Unit>& processor) const override {
    for (const UnitPtr& element : elements) {
      // A processor that returns true wants no more elements.
      if (processor.Process(*element)) return;
    }
  }

  UnitPtr elements[2] = {Make(1), Make(2)};
};

// A size may be used to reserve memory only when it comes from a unit of our own. A foreign array
// can report anything, so its copy has to grow with the elements that really arrive.
TEST(CopyUnit, SizesAnArrayAheadAsFarAsItsSourceCanBeTrusted) {
  constexpr std::size_t kElements = 100;
  const UnitPtr source = Factory().CreateArray();
  for (std::size_t i = 0; i < kElements; ++i) AppendArrayElement(*source, Make(nullptr));
  {
    const Testing::AllocationWatch watch;
    const UnitPtr copy = Util::CopyUnit(*source, Factory());
    // That makes 102. Growing the list step by step would need several allocations for it and
    // raise the count.
    EXPECT_EQ(watch.Count(), 1 + 1 + kElements);  // The array, its elements' list, the elements.
  }

  const auto claiming =
      Testing::Foreign::Holding<View::ArrayValue>(std::make_shared<ClaimingArray>());
  const Testing::AllocationWatch watch;
  EXPECT_EQ(Show(Util::CopyUnit(*claiming, Factory())), "[1 2]");
  EXPECT_LT(watch.Largest(), std::size_t{1} << 10);  // It grows as its elements come.
}

// Units do not depend on the factory that made them, so it may be destroyed while they live on.
TEST(UnitFactory, TheDefaultOneIsSharedAndAFreshOneIsNew) {
  EXPECT_EQ(&GetDefaultUnitFactory(), &GetDefaultUnitFactory());
  std::unique_ptr<Construction::UnitFactory> fresh = Construction::CreateInMemoryUnitFactory();
  EXPECT_NE(fresh.get(), &GetDefaultUnitFactory());
  const UnitPtr unit = fresh->CreateString(u"outlives its factory");
  fresh.reset();
  EXPECT_EQ(Show(unit), "'outlives its factory'");
}

// A tree may hold units from two factories at once: here a property from ours joins a composite
// made by the agent's.
TEST(UnitFactory, OfTheAgentMakesUnitsThatMixWithOurs) {
  Construction::UnitFactory* agents = GetViewUnitFactory();
  ASSERT_NE(agents, nullptr);
  EXPECT_NE(agents, &GetDefaultUnitFactory());

  const UnitPtr unit = Util::CopyUnit(*Record("a", List(1)), *agents);
  Util::AddProperty(*unit, "b", Make(2), Factory());
  EXPECT_EQ(Show(unit), "{a:[1] b:2}");
  // The agent's array reports a bad index with the same error code as ours. It holds one element,
  // so 1 is the first index out of range.
  EXPECT_EQ(ErrorOf([&] { GetArrayElement(Util::GetProperty(*unit, "a").Unit(), 1); }).Code(),
            Errors::OutOfRange);
}

// The names of the properties and traits in `unit` whose units lie outside their own blocks.
std::string NamedApart(const View::Unit& unit) {
  std::string apart;
  const auto check = [&](const auto& named) {
    const auto* const block = reinterpret_cast<const char*>(&named);
    const auto* const held = reinterpret_cast<const char*>(&named.Unit());
    // malloc_usable_size is defined only for the start of a heap block, so this works for traits
    // and properties that were allocated singly and begin their block.
    const std::size_t size = malloc_usable_size(const_cast<char*>(block));
    // The unit lies inside when its address is past the start of the block and before its end.
    if (held <= block || held >= block + size) apart += std::string(named.Name().Text()) + " ";
    apart += NamedApart(named.Unit());
  };
  ForEach(unit.Traits(), check);
  // Array elements have no names, so they are only searched further, while properties are checked
  // themselves.
  View::Visit(unit, Overloaded{
                        [&](const View::ArrayValue& array) {
                          ForEach(array,
                                  [&](const View::Unit& element) { apart += NamedApart(element); });
                        },
                        [&](const View::CompositeValue& composite) { ForEach(composite, check); },
                        [](const auto&) {},
                    });
  return apart;
}

// A factory's CreateTrait and CreateProperty receive a finished unit and can only point to it.
// Copying, building and reading know the unit's type beforehand and can place it in the same block
// as its name. The test needs both results, or NamedApart could be passing without detecting
// anything.
TEST(NamedUnits, OfOursTakeOneBlockWithTheirUnitsOnceCopiedBuiltOrRead) {
  const UnitPtr source = Marked(Record("a", List(Marked(1, "t", "x")), "b", Record("c", nullptr)),
                                "Is", Record("d", 2));
  ASSERT_EQ(NamedApart(*source), "Is d a t b c ");  // The factory's holders hold any unit.
  UnitBlob blob;
  Util::WriteUnitBlob(*source, blob);
  const struct {
    const char* path;
    UnitPtr made;
  } cases[] = {
      {"copy", Util::CopyUnit(*source, Factory())},
      {"builder", Util::MakeUnitBuilder(Factory()).Append(*source).End().Result()},
      {"reader", Util::ReadUnitBlob(blob, Factory())},
  };
  for (const auto& [path, made] : cases) {
    EXPECT_EQ(Show(made), Show(source)) << path;
    EXPECT_EQ(NamedApart(*made), "") << path;
  }

  const UnitPtr record = Record("a", 1, "b", "two", "c", nullptr);
  const Testing::AllocationWatch watch;
  const UnitPtr copy = Util::CopyUnit(*record, Factory());
  // Four in total: a property whose unit had a block of its own would add one more.
  EXPECT_EQ(watch.Count(), 1 + 3);  // The composite, and each property with its unit.
}

// Another module may free a trait or property that it holds as it frees objects of its own.
TEST(NamedUnits, MayBeDestroyedAndThenFreed) {
  Construction::UnitFactory* agents = GetViewUnitFactory();
  ASSERT_NE(agents, nullptr);
  TraitPtr traits[] = {
      Factory().CreateTrait("t", Make(1)),
      Factory().CreateTrait("t", agents->CreateDWord(1)),
      std::make_unique<TraitObject<ValueHolder<Common::String>>>("t", u"held by value"),
  };
  for (TraitPtr& trait : traits) {
    // Ownership is released first, or the smart pointer would destroy and free the object a second
    // time.
    View::Trait* const raw = trait.release();
    // Called through the interface, so the virtual destructor has to clean up the actual class,
    // including the unit it holds.
    std::destroy_at(raw);
    ::operator delete(raw);
  }
  PropertyPtr properties[] = {
      Factory().CreateProperty("p", Make(1)),
      std::make_unique<PropertyObject<CompositeValueHolder>>("p"),
  };
  // Properties follow the same rule, including one whose composite lies inside the object.
  for (PropertyPtr& property : properties) {
    Construction::Property* const raw = property.release();
    std::destroy_at(raw);
    ::operator delete(raw);
  }
}

// Counts what a factory of another module is asked for, and makes it with ours.
class CountingFactory final : public Construction::UnitFactory {
 public:
  UnitPtr CreateNil() override { return Factory().CreateNil(); }
  UnitPtr CreateBoolean(bool value) override { return Factory().Create(value); }
  UnitPtr CreateByte(std::uint8_t value) override { return Factory().Create(value); }
  UnitPtr CreateSByte(std::int8_t value) override { return Factory().Create(value); }
  UnitPtr CreateWord(std::uint16_t value) override { return Factory().Create(value); }
  UnitPtr CreateSWord(std::int16_t value) override { return Factory().Create(value); }
  UnitPtr CreateDWord(std::uint32_t value) override { return Factory().Create(value); }
  UnitPtr CreateSDWord(std::int32_t value) override { return Factory().Create(value); }
  UnitPtr CreateQWord(std::uint64_t value) override { return Factory().Create(value); }
  UnitPtr CreateSQWord(std::int64_t value) override { return Factory().Create(value); }
  UnitPtr CreateDouble(double value) override { return Factory().Create(value); }
  UnitPtr CreateBlob(const Bytes& value) override { return Factory().Create(value); }
  UnitPtr CreateGuid(const Common::Guid& value) override { return Factory().Create(value); }
  UnitPtr CreateString(const Common::String& value) override { return Factory().Create(value); }
  UnitPtr CreateError(const Common::Error& value) override { return Factory().Create(value); }
  UnitPtr CreateArray() override { return Factory().CreateArray(); }
  UnitPtr CreateComposite() override { return Factory().CreateComposite(); }
  TraitPtr CreateTrait(const Name& name, UnitPtr&& unit) override {
    // Counted before forwarding; the tests compare the total with the number of traits in the
    // source.
    ++traits;
    return Factory().CreateTrait(name, std::move(unit));
  }
  PropertyPtr CreateProperty(const Name& name, UnitPtr&& unit) override {
    ++properties;
    return Factory().CreateProperty(name, std::move(unit));
  }

  int traits = 0;
  int properties = 0;
};

// The one-block layout is a shortcut for our own factory. Given any other, copying, building and
// reading must ask it for the traits and properties, or part of the tree would come from the wrong
// module.
TEST(NamedUnits, OfAnotherModulesFactoryAreAllMadeByIt) {
  const UnitPtr source = Marked(Record("a", Marked(List(1), "t", nullptr), "b", 2), "Is", "R");
  UnitBlob blob;
  Util::WriteUnitBlob(*source, blob);
  const std::function<UnitPtr(Construction::UnitFactory&)> paths[] = {
      [&](Construction::UnitFactory& factory) { return Util::CopyUnit(*source, factory); },
      [&](Construction::UnitFactory& factory) {
        return Util::MakeUnitBuilder(factory).Append(*source).End().Result();
      },
      [&](Construction::UnitFactory& factory) { return Util::ReadUnitBlob(blob, factory); },
  };
  for (const auto& path : paths) {
    // A new factory for each path starts the counts at zero.
    CountingFactory factory;
    EXPECT_EQ(Show(path(factory)), "{a:[1]^t(nil) b:2}^Is('R')");
    // The traits are 't' and 'Is', the properties 'a' and 'b'; a lower number means that something
    // was made behind the factory's back.
    EXPECT_EQ(factory.traits, 2);
    EXPECT_EQ(factory.properties, 2);
  }
}

// A unit of another class that passes everything on to one of ours, as a neighbour's may.
struct Wrapper final : Construction::Unit {
  explicit Wrapper(UnitPtr inner) : inner(std::move(inner)) {}

  // as_const keeps reading on the const overloads. The visitor is handed the inner unit's value
  // and never learns of the wrapper, so code that tests for our own unit class will not recognise
  // this one, though its contents are ours.
  void Accept(View::UnitReader& reader) const override { std::as_const(*inner).Accept(reader); }
  const View::Traits& Traits() const override { return std::as_const(*inner).Traits(); }
  void Accept(Modification::UnitWriter& writer) override { inner->Accept(writer); }
  void Accept(Construction::UnitBuilder& builder) override { inner->Accept(builder); }
  Construction::Traits& Traits() override { return inner->Traits(); }

  UnitPtr inner;
};

// A copy may take a quicker way through units of our own, but it has to notice when a child
// belongs to someone else. The tree mixes the cases: ours with agent's units inside, a tree that
// is entirely the agent's, and a wrapper around one of ours.
TEST(CopyUnit, OfOurTreeTakesAUnitOfAnotherModuleInsideItThroughItsInterfaces) {
  Construction::UnitFactory* agents = GetViewUnitFactory();
  ASSERT_NE(agents, nullptr);
  using namespace Testing::Foreign;
  const Tree foreign =
      With(Composite({{"q", Array({Of(3u)})}, {"p", With(Of(1u), {{"z", Of(1u)}})}}),
           {{"b", Of(2u)}, {"a", Of(1u)}, {"b", Of(2u)}});
  UnitPtr source = Marked(Record("l", List(Util::CopyUnit(*foreign, *agents), 2), "x",
                                 Util::CopyUnit(*foreign, *agents)),
                          "Is", "L");
  // Copied before source is moved into the outer record below.
  UnitPtr agents_source = Util::CopyUnit(*source, *agents);
  UnitPtr wrapped = std::make_unique<Wrapper>(Marked(List(Record("w", 4)), "t", "u"));
  const UnitPtr outer =
      Record("o", std::move(agents_source), "i", std::move(source), "w", std::move(wrapped));
  // Makes sure that the source is not already in the one-block layout that the copy is expected to
  // have.
  ASSERT_NE(NamedApart(*outer), "");

  const UnitPtr copy = Util::CopyUnit(*outer, Factory());
  EXPECT_EQ(Show(copy), Show(outer));
  // Items deep inside are in order too: 'p' comes before 'q', and the repeated b(2) is there once.
  EXPECT_EQ(Show(&Util::GetProperty(*copy, "i").Unit()),
            "{l:[{p:1^z(1) q:[3]}^a(1)^b(2) 2] x:{p:1^z(1) q:[3]}^a(1)^b(2)}^Is('L')");
  EXPECT_EQ(Show(&Util::GetProperty(*copy, "w").Unit()), "[{w:4}]^t('u')");
  // Parts taken from foreign units get the compact layout as well, because the target factory is
  // ours.
  EXPECT_EQ(NamedApart(*copy), "");
}

// Another module's properties and traits may come in any order, each name twice.
TEST(CopyUnit, PutsTheItemsOfAForeignUnitInOrderOnceWhateverOrderTheyComeIn) {
  using namespace Testing::Foreign;
  constexpr int kCount = 100'000;
  const auto copy = [](bool as_traits, bool reversed, UnitPtr& result) {
    NamedTrees items;
    for (int i = 0; i < kCount; ++i) {
      const std::string number = std::to_string(reversed ? kCount - 1 - i : i);
      // Zeros fill the number up to six digits so that byte order equals numeric order: 7 becomes
      // 'n000007'. The largest number, 99999, has five digits, so the padding length cannot go
      // below zero.
      const std::string name = "n" + std::string(6 - number.size(), '0') + number;
      items.emplace_back(name, Of(1u));
      // Twins differ in their units: traits keep both, while a composite keeps one property per
      // name.
      items.emplace_back(name, Of(2u));
    }
    const Tree source = as_traits ? With(Composite({}), items) : Composite(items);
    // CPU time of this thread leaves out waiting and the work of other processes. Building the
    // source happens before the clock starts, and the result is handed out by reference so that
    // freeing it is not measured.
    const double start = Testing::ThreadCpuSeconds();
    result = Util::CopyUnit(*source, Factory());
    return Testing::ThreadCpuSeconds() - start;
  };
  for (const bool as_traits : {false, true}) {
    SCOPED_TRACE(as_traits ? "traits" : "properties");
    UnitPtr in_order;
    UnitPtr reversed;
    const auto time_in_order = copy(as_traits, false, in_order);
    // One insertion after another took over a hundred times as long.
    const auto time_reversed = copy(as_traits, true, reversed);
    // The bound is relative, so it holds on slow machines too. Sorting 200,000 items costs about
    // the same in either direction, while inserting each at the front moves the earlier ones again
    // and again.
    EXPECT_LT(time_reversed, 10 * time_in_order);
    // Whatever the order of arrival, the copies must be equal.
    EXPECT_TRUE(Util::UnitsEqual(*reversed, *in_order));
  }
  UnitPtr properties;
  copy(false, true, properties);
  EXPECT_EQ(Show(&Util::GetProperty(*properties, "n000007").Unit()), "2");  // The later one stays.
}

// Namesakes of another module's unit may come against the order of their units.
TEST(CopyUnit, PutsTheNamesakeTraitsOfAForeignUnitInOrderOnce) {
  using namespace Testing::Foreign;
  constexpr std::uint32_t kCount = 100'000;
  // The names are all alike here, so the order rests on the units alone: 0 to 99999, or the same
  // numbers downwards.
  const auto copy = [](bool reversed, UnitBlob& source_blob, UnitBlob& copy_blob) {
    NamedTrees traits;
    for (std::uint32_t i = 0; i < kCount; ++i) {
      traits.emplace_back("t", Of(reversed ? kCount - 1 - i : i));
    }
    const Tree source = With(Composite({}), traits);
    const double start = Testing::ThreadCpuSeconds();
    const UnitPtr result = Util::CopyUnit(*source, Factory());
    const double time = Testing::ThreadCpuSeconds() - start;
    // Writing the blobs comes after the clock is read, so it does not count as copying time.
    Util::WriteUnitBlob(*source, source_blob);
    Util::WriteUnitBlob(*result, copy_blob);
    return time;
  };
  UnitBlob in_order_source, in_order, reversed_source, reversed;
  const auto time_in_order = copy(false, in_order_source, in_order);
  // Adding each at the front took a hundred times as long.
  EXPECT_LT(copy(true, reversed_source, reversed), 10 * time_in_order);
  EXPECT_TRUE(in_order == in_order_source);  // Traits in order keep it.
  // Blobs are compared because they record the traits in sequence, so one trait out of place would
  // show. Both directions have to end in the same ascending order.
  EXPECT_TRUE(reversed == in_order);
}

}  // namespace
}  // namespace Por

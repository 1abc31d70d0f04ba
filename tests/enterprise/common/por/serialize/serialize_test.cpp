#include <gmock/gmock.h>

#include <sstream>
#include <string>

#include "enterprise/common/por/deep_unit.h"
#include "enterprise/common/por/equal.h"
#include "enterprise/common/por/errors.h"
#include "enterprise/common/por/print.h"
#include "enterprise/common/por/serialize/describe.h"
#include "enterprise/common/por/serialize/errors.h"
#include "enterprise/common/por/serialize/por_deserializer.h"
#include "enterprise/common/por/serialize/por_serializer.h"
#include "enterprise/common/por/unit_builder.h"
#include "enterprise/common/por/unit_depth.h"
#include "enterprise/common/por/value_access.h"
#include "support/errors.h"
#include "support/trace_recorder.h"

namespace Por::Serialization {
namespace {

using ::Serialization::Deserializer;
using ::Serialization::MetaInfoTrait;
using ::Serialization::Serializer;
using ::Serialization::SharedBytes;
using Item = ::Serialization::ItemDescriptor;
using Testing::Describe;
using Testing::ErrorOf;
using testing::HasSubstr;
using testing::Not;
using Testing::Foreign::DeepUnit;

Construction::UnitFactory& Factory() { return GetDefaultUnitFactory(); }

// A script is a sequence of calls: "name(" opens an item, ")" closes it and "name=5" is a dword.
template <class Open, class Close, class Value>
void Play(const std::string& script, Open open, Close close, Value value) {
  std::istringstream words(script);
  for (std::string word; words >> word;) {
    const Item item(word.substr(0, word.find_first_of("()=")).c_str());
    if (word == ")") {
      close(item);
    } else if (word.back() == '(') {
      open(item);
    } else {
      value(item, static_cast<std::uint32_t>(std::stoul(word.substr(item.Name.size() + 1))));
    }
  }
}

void Write(Serializer& serializer, const std::string& script) {
  Play(
      script, [&](const Item& item) { serializer.BeginItem(item); },
      [&](const Item& item) { serializer.EndItem(item); },
      [&](const Item& item, std::uint32_t value) { serializer.WriteUInt32(item, value); });
}

UnitPtr Write(const std::string& script) {
  UnitPtr unit;
  Write(*CreatePorSerializer(Factory(), &unit), script);
  return unit;
}

// Expects the values of the script.
void Read(Deserializer& deserializer, const std::string& script) {
  Play(
      script, [&](const Item& item) { deserializer.EnterItem(item); },
      [&](const Item& item) { deserializer.LeaveItem(item); },
      [&](const Item& item, std::uint32_t expected) {
        std::uint32_t value = ~expected;
        deserializer.ReadUInt32(item, value);
        EXPECT_EQ(value, expected) << item.Name << " in " << script;
      });
}

Common::Error ErrorOfReading(const View::Unit* unit, const std::string& script) {
  return ErrorOf([&] { Read(*CreatePorDeserializer(unit, 0, Factory()), script); });
}

std::string Where(const Common::Error& error) {
  if (!error) return "no error";
  const Common::LineTag& location = error.Head()->Location;
  return location.function + (':' + std::to_string(location.line));
}

::Serialization::MetaInfoList List(std::vector<MetaInfoTrait> traits) {
  return std::make_shared<std::vector<MetaInfoTrait>>(std::move(traits));
}

TEST(Shapes, AreWrittenAndReadBack) {
  const struct {
    const char *script, *unit;
  } cases[] = {
      {"top=1", "1"},
      {"R( )", "{}"},
      {"R( b=1 a( c=2 ) e( ) )", "{a={c=2} b=1 e={}}"},
      {"R( m( =1 ) )", "{m=1}"},
      {"R( m( vector( item=1 item( a=2 ) ) ) )", "{m=[1 {a=2}]<IsContainer='vector'>}"},
      {"R( set( ) )", "[]<IsContainer='set'>"},
      {"R( map( item( first=1 second=2 ) ) )", "[{first=1 second=2}]<IsContainer='map'>"},
      {"R( multimap( item( list( item=1 ) ) ) )",
       "[[1]<IsContainer='list'>]<IsContainer='multimap'>"},
      {"R( raw_ptr( ptr_mark=7 ptr_value( a=1 ) ) )", "{a=1}<IsReference='raw_ptr' ptr_mark=7>"},
      {"R( raw_ptr( ptr_mark=0 ) )", "nil<IsReference='raw_ptr' ptr_mark=0>"},
      {"R( auto_ptr( ptr_value=1 ) )", "1<IsReference='auto_ptr'>"},
      {"R( shared_ptr( ptr_value( auto_ptr( ptr_value=1 ) ) ) )",
       "1<IsReference='auto_ptr' IsReference='shared_ptr'>"},
      {"R( shared_ptr( ClassID=7 ) )", "nil<IsPolymorph=7 IsReference='shared_ptr'>"},
      {"R( shared_ptr( ClassID=7 Object( a=1 ) ) )",
       "{a=1}<IsPolymorph=7 IsReference='shared_ptr'>"},
      {"R( ClassID=7 Object( a=1 ) )", "{a=1}<IsPolymorph=7>"},
      {"R( Object( a=1 ) ClassID=7 )", "{a=1}<IsPolymorph=7>"},
      {"R( Object( a=1 ) b=2 )", "{Object={a=1} b=2}"},
      {"R( optional( is_init=1 value=5 ) )", "5<IsOptional='optional' is_init=1>"},
      {"R( optional_type( is_null=1 ) )", "nil<IsOptional='optional_type' is_null=1>"},
      {"R( checked_type( is_init=1 value( optional( is_init=2 value=5 ) ) ) )",
       "{value=5<IsOptional='optional' is_init=2>}"
       "<IsOptional='checked_type' IsRecursive is_init=1>"},
  };
  for (const auto& [script, expected] : cases) {
    const UnitPtr unit = Write(script);
    ASSERT_TRUE(unit) << script;
    EXPECT_EQ(Describe(*unit), expected);
    EXPECT_FALSE(ErrorOfReading(unit.get(), script)) << script;
  }
}

TEST(Serializer, KeepsTheLaterOfTwoAndOnlyAnExactPairIsPolymorphic) {
  EXPECT_EQ(Describe(*Write("R( a=1 a=2 )")), "{a=2}");
  EXPECT_EQ(Describe(*Write("R( a=1 ) S( b=2 )")), "{b=2}");
  EXPECT_EQ(Describe(*Write("R( ClassID=7 Object=1 )")), "{ClassID=7 Object=1}");
  EXPECT_EQ(Describe(*Write("R( ClassID=7 Object( ) c=1 )")), "{ClassID=7 Object={} c=1}");
}

TEST(Serializer, PutsTheVersionAndMetaInformationOfEachItemOnItsUnit) {
  UnitPtr unit = Factory().CreateNil();
  const auto serializer = CreatePorSerializer(Factory(), &unit);
  EXPECT_FALSE(unit);

  serializer->BeginItem(Item("R", 59, List({{"Is", "StringValue", "é"}})));
  EXPECT_EQ(serializer->CurrentItem().Version, 59u);
  serializer->BeginItem(Item("list", 0, List({{"Is", "StringValue", nullptr}})));
  EXPECT_EQ(serializer->CurrentItem().Name, "list");
  serializer->WriteBool(Item("item", 2, nullptr, List({{"Obscured", "NilValue", ""}})), true);
  Write(*serializer, ") )");

  EXPECT_EQ(Describe(*unit),
            "[true<Obscured Version=2q>]<Is='' Is='é' IsContainer='list' Version=59q>");
}

TEST(Serializer, RejectsWhatMakesNoShapeAndDeliversNothing) {
  const struct {
    const char* script;
    Common::ErrorCode code;
    const char *text, *where;
  } cases[] = {
      {"R( raw_ptr( x=1", 0xFA0019,
       "serializing pointer value 'raw_ptr'. Unrecognized node name encountered: 'x'.",
       "Process:414"},
      {"R( optional( x=1", 0xFA0019,
       "serializing optional value 'optional'. Unrecognized node name encountered: 'x'.",
       "Process:521"},
      {"R( raw_ptr( ptr_value=1 )", 0xFA000B, "Null units are forbidden.", "TraitHolder:37"},
      {"R( optional( value=1 )", 0xFA000B, "Null units are forbidden.", "TraitHolder:37"},
  };
  for (const auto& c : cases) {
    UnitPtr unit;
    const auto serializer = CreatePorSerializer(Factory(), &unit);
    const Common::Error error = ErrorOf([&] { Write(*serializer, c.script); });
    EXPECT_EQ(error.Code(), c.code);
    EXPECT_THAT(Common::ToUtf8(error.Message()), HasSubstr(c.text));
    EXPECT_EQ(Where(error), c.where);
    EXPECT_TRUE(ErrorOf([&] { Write(*serializer, ") )"); })) << c.script;
    EXPECT_FALSE(unit);
  }
}

TEST(Serializer, AnItemThatFailedToEndStaysOpenWithoutItsValue) {
  UnitPtr unit;
  const auto serializer = CreatePorSerializer(Factory(), &unit);
  EXPECT_EQ(Where(ErrorOf([&] { Write(*serializer, "raw_ptr( x( =1 )"); })), "Process:414");

  const Common::Error error = ErrorOf([&] { Write(*serializer, ")"); });
  EXPECT_EQ(error.Code(), 0xFA0019u);
  EXPECT_EQ(error.Message(), u"POR: An error occurred while serializing 'x'. No value was set.");
  EXPECT_EQ(Where(error), "Finalize:214");
}

TEST(Serializer, ATooDeepUnitFailsAndLeavesNothingOfItInTheTree) {
  UnitPtr unit;
  const auto serializer = CreatePorSerializer(Factory(), &unit);
  Write(*serializer, "R( a=1");
  for (const std::size_t depth : {Util::kMaxUnitDepth + 1, std::size_t{100'000}}) {
    const DeepUnit deep(depth, DeepUnit::Link::Mixed);
    EXPECT_EQ(ErrorOf([&] { serializer->WriteUnit(Item("deep"), &deep.Root()); }).Code(),
              Errors::TypeMismatch);
  }
  Write(*serializer, "b=2 )");
  ASSERT_TRUE(unit);
  EXPECT_EQ(Describe(*unit), "{a=1 b=2}");
}

TEST(Serializer, AssertsOnAnUnknownKindOfMetaInformation) {
  const Testing::TraceRecorder traces;
  UnitPtr unit;
  const Item item("a", 0, List({{"Is", "OtherValue", ""}}));
  EXPECT_EQ(ErrorOf([&] { CreatePorSerializer(Factory(), &unit)->WriteBool(item, true); }).Code(),
            Errors::NullUnit);
  EXPECT_THAT(traces.Assertions(), testing::ElementsAre(HasSubstr("Unknown trait value type!")));
}

// Writes `value`, expects a unit of `kind`, and reads it.
template <class T, class Writer>
T Travel(Writer write, void (Deserializer::*read)(const Item&, T&), const T& value,
         const char* kind) {
  UnitPtr unit;
  (*CreatePorSerializer(Factory(), &unit).*write)(Item(), value);
  EXPECT_EQ(Common::ToUtf8(Util::KindName(Util::GetValueKind(*unit))), kind);
  T result{};
  (*CreatePorDeserializer(unit.get(), 0, Factory()).*read)(Item(), result);
  return result;
}

TEST(Values, TravelAsUnitsOfTheirOwnKind) {
  using S = Serializer;
  using D = Deserializer;
  const auto check = []<class T>(auto write, void (D::*read)(const Item&, T&),
                                 const std::type_identity_t<T>& value, const char* kind) {
    EXPECT_EQ(Travel(write, read, value, kind), value) << kind;
  };
  check(&S::WriteBool, &D::ReadBool, true, "boolean");
  check(&S::WriteByte, &D::ReadByte, 0xFE, "byte");
  check(&S::WriteUInt16, &D::ReadUInt16, 0xFFFE, "word");
  check(&S::WriteInt16, &D::ReadInt16, -2, "sword");
  check(&S::WriteInt32, &D::ReadInt32, -70000, "sdword");
  check(&S::WriteUInt64, &D::ReadUInt64, 1ULL << 63, "qword");
  check(&S::WriteInt64, &D::ReadInt64, -(1LL << 40), "sqword");
  check(&S::WriteDouble, &D::ReadDouble, 0.1, "double");
  check(&S::WriteGuid, &D::ReadGuid, {1, 2, 3, {4}}, "guid");
  check(&S::WriteString, &D::ReadString, Common::String(u"a\0b", 3), "string");
  check(&S::WriteBlob, &D::ReadBlob, {0, 0xFF}, "blob");

  EXPECT_EQ(Travel(&S::WriteUtf8String, &D::ReadUtf8String, std::string("é\0b", 4), "string"), "é");
  EXPECT_EQ(Travel(&S::WriteError, &D::ReadError, Testing::MakeError(5), "error").Code(), 5u);

  const SharedBytes two_of_three{boost::shared_array<std::uint8_t>(new std::uint8_t[3]{7, 8, 9}),
                                 2};
  const SharedBytes copy = Travel(&S::WriteSharedBlob, &D::ReadSharedBlob, two_of_three, "blob");
  EXPECT_EQ(Bytes(copy.data.get(), copy.data.get() + copy.size), (Bytes{7, 8}));
  EXPECT_FALSE(Travel(&S::WriteSharedBlob, &D::ReadSharedBlob, {}, "blob").data);
}

TEST(Deserializer, RefusesAPropertyOfAFarTooDeepUnitWithItsOwnError) {
  const DeepUnit deep(100'000, DeepUnit::Link::Mixed);
  std::uint64_t value = 9;
  const Common::Error error = ErrorOf([&] {
    const auto deserializer = CreatePorDeserializer(&deep.Root(), 0, Factory());
    deserializer->EnterItem(Item("R"));
    deserializer->ReadUInt64(Item("zzz"), value);
  });
  EXPECT_EQ(error.Code(), Errors::DeserializationFailed);
  EXPECT_EQ(value, 9u);
}

TEST(Deserializer, NeverConvertsAndLeavesTheOutputAloneWhenItFails) {
  const UnitPtr unit = Write("a=1");
  std::uint64_t value = 9;
  EXPECT_EQ(ErrorOf([&] {
              CreatePorDeserializer(unit.get(), 0, Factory())->ReadUInt64(Item("a"), value);
            }).Code(),
            Errors::TypeMismatch);
  EXPECT_EQ(value, 9u);
}

TEST(Deserializer, ReadsAUnitToTheLimitAndLeavesTheOutputAloneBelowIt) {
  const DeepUnit deepest(Util::kMaxUnitDepth, DeepUnit::Link::Mixed);
  UnitPtr read;
  CreatePorDeserializer(&deepest.Root(), 0, Factory())->ReadUnit(Item("R"), read);
  ASSERT_TRUE(read);
  EXPECT_TRUE(Util::UnitsEqual(*read, deepest.Root()));

  const View::Unit* before = read.get();
  const DeepUnit deeper(Util::kMaxUnitDepth + 1, DeepUnit::Link::Mixed);
  EXPECT_EQ(ErrorOf([&] {
              CreatePorDeserializer(&deeper.Root(), 0, Factory())->ReadUnit(Item("R"), read);
            }).Code(),
            Errors::TypeMismatch);
  EXPECT_EQ(read.get(), before);
}

TEST(Deserializer, AnnouncesTheElementsThenTheClassIdThenTheOpenItem) {
  const UnitPtr unit = Write("R( shared_ptr( ClassID=7 ptr_value( list( item=1 item=2 ) ) ) )");
  const auto deserializer = CreatePorDeserializer(unit.get(), 0, Factory());
  Read(*deserializer, "R( list(");
  for (const char* element : {"item=1", "item=2"}) {
    EXPECT_EQ(deserializer->NextItemName(), Item("item"));
    Read(*deserializer, element);
  }
  EXPECT_EQ(deserializer->NextItemName(), Item("ClassID"));
  EXPECT_EQ(deserializer->NextItemName(), Item("list"));
  EXPECT_EQ(ErrorOf([&] { Read(*deserializer, "item=3"); }).Code(), Errors::OutOfRange);
}

TEST(Deserializer, TellsTheStoredVersionOrItsDefault) {
  auto builder = Util::MakeUnitBuilder(Factory()).Composite();
  builder.BeginProperty("none").Nil().End();
  builder.BeginProperty("dword").Nil().BeginTrait("Version").DWord(3).End().End();
  const UnitPtr unit = builder.BeginTrait("Version").QWord(59).End().End().Result();

  const auto deserializer = CreatePorDeserializer(unit.get(), 4, Factory());
  std::vector<std::uint64_t> versions;
  for (const char* step : {"", "R(", "none(", ") dword("}) {
    Read(*deserializer, step);
    versions.push_back(deserializer->GetSubjectVersion());
  }
  EXPECT_THAT(versions, testing::ElementsAre(4, 59, 4, 4));
}

TEST(Deserializer, SaysWhereAUnitHasAnotherShape) {
  const UnitPtr unit =
      Write("R( a( n=1 v( vector( item( ) ) ) p( auto_ptr( ) ) o( optional( is_init=0 ) ) ) )");
  const struct {
    const char *script, *text, *where, *dump;
  } cases[] = {
      {"R( a( n( x=1", "the composite value. Object 'R.a.n' is not of type 'Composite'.",
       "ProcessProperty:313", " Root (j) = 1\n"},
      {"R( a( v( vector( item( x(", "property 'x'. Object 'R.a.v' does not have such property.",
       "ProcessProperty:326", " Root (Composite)\n"},
      {"( a( Object(", "property 'Object'. Object 'a' does not have such property.",
       "ProcessProperty:326", "   n (j) = 1\n"},
      {"R( a( map(", "the container value. Object 'R.a' is not of type 'Container'.",
       "ProcessContainer:295", "   n (j) = 1\n"},
      {"R( item=1", "the container value. Object 'R' is not of type 'Container'.",
       "ProcessContainerItem:336", "   a (Composite)\n"},
      {"R( a( p( shared_ptr(", "the pointer value. Object 'R.a.p' is not of type 'Pointer'.",
       "ProcessIfReference:366", "auto_ptr"},
      {"R( a( o( optional_type(", "the optional value. Object 'R.a.o' is not of type 'Optional'.",
       "ProcessIfOptional:424", "optional"},
      {"R( a( o( optional( is_null=1", "trait 'is_null'. Object 'R.a.o' does not have such trait.",
       "ProcessTraitValue:382", "is_init"},
      {"R( ClassID=1", "trait 'IsPolymorph'. Object 'R' does not have such trait.",
       "ProcessTraitValue:382", " Root (Composite)\n"},
  };
  for (const auto& [script, text, where, dump] : cases) {
    const Common::Error error = ErrorOfReading(unit.get(), script);
    ASSERT_EQ(error.Code(), 0xFA001Au) << script;
    EXPECT_EQ(Common::ToUtf8(error.Message()),
              std::string("POR: An error occurred while deserializing ") + text);
    EXPECT_EQ(Where(error), where);
    EXPECT_STREQ(error.Head()->GetFieldNames(), "Unit,$module");
    EXPECT_THAT(Common::ToUtf8(error.Head()->GetWideField("Unit")), HasSubstr(dump));
  }
}

TEST(Deserializer, ReportsAnElementThatAForeignArrayDoesNotHandOut) {
  struct Hollow final : View::Unit, View::ArrayValue {
    using Processor = ItemProcessor<const View::Unit>;
    void Accept(View::UnitReader& reader) const override { reader.Visit(*this); }
    const View::Traits& Traits() const override { return nil->Traits(); }
    bool Empty() const override { return false; }
    std::uint64_t Size() const override { return 1; }
    void Front(Processor&) const override {}
    void Back(Processor&) const override {}
    void At(std::uint64_t, Processor&) const override {}
    void Enumerate(Processor&) const override {}
    const UnitPtr nil = Factory().CreateNil();
  } hollow;

  const Common::Error error = ErrorOfReading(&hollow, "R( vector( item=1");
  EXPECT_THAT(Common::ToUtf8(error.Message()), HasSubstr("No data found at 'R[0]'."));
  EXPECT_EQ(Where(error), "ProcessContainerItem:350");
}

TEST(Deserializer, FailsOnANullRoot) {
  EXPECT_EQ(Where(ErrorOfReading(nullptr, "a=1")), "AcquireUnit:527");
  EXPECT_EQ(Where(ErrorOfReading(nullptr, "R( a=1")), "ProcessProperty:313");
  const auto deserializer = CreatePorDeserializer(nullptr, 0, Factory());
  deserializer->EnterItem(Item("R"));
  EXPECT_EQ(Where(ErrorOf([&] { deserializer->GetSubjectVersion(); })), "GetSubjectVersion:711");
}

TEST(Deserializer, KeepsSecretsOutOfItsErrors) {
  auto builder = Util::MakeUnitBuilder(Factory()).Composite();
  builder.BeginProperty("Name").String(u"visible").End();
  builder.BeginProperty("Password").String(u"secret 1").End();
  builder.BeginProperty("User").Composite().BeginProperty("Inner").String(u"secret 2").End();
  builder.BeginTrait("Obscured").Nil().End().End();
  builder.BeginProperty("List").Array();
  builder.Composite().BeginProperty("Password").String(u"secret 3").End().End();
  builder.String(u"secret 4").BeginTrait("Obscured").Nil().End().End().End();
  builder.BeginTrait("Extra").Composite().BeginProperty("Password").String(u"secret 5").End().End();
  const UnitPtr unit = builder.End().Result();

  const auto dump = [&](const char* script) {
    const Common::Error error = ErrorOfReading(unit.get(), script);
    return error ? Common::ToUtf8(error.Head()->GetWideField("Unit")) : "no error, no secret";
  };
  for (const char* script :
       {"R( x(", "R( List( x(", "R( Password( x(", "R( User( x(", "R( User( Inner( x("}) {
    EXPECT_THAT(dump(script), Not(HasSubstr("secret"))) << script;
  }
  EXPECT_THAT(dump("R( x("), HasSubstr("   Name (Common::String) = visible\n"
                                       "   Password (Common::String) = ***\n"));
  EXPECT_THAT(Common::ToUtf8(Util::UnitToString(*unit)), HasSubstr("secret 5"));
}

TEST(NothingOpen, IsAnErrorOfTheLayer) {
  UnitPtr unit;
  EXPECT_EQ(ErrorOf([&] { CreatePorSerializer(Factory(), &unit)->CurrentItem(); }).Code(),
            0xFA0019u);
  unit = Factory().CreateNil();
  const auto deserializer = CreatePorDeserializer(unit.get(), 0, Factory());
  EXPECT_EQ(ErrorOf([&] { deserializer->LeaveItem(Item()); }).Code(), 0xFA001Au);
  EXPECT_EQ(ErrorOf([&] { deserializer->NextItemName(); }).Code(), 0xFA001Au);
}

}  // namespace
}  // namespace Por::Serialization

/*
 * Checks the accessors of backup objects that are views of a tree of units. Tests spoil or fill
 * the tree directly, then read it through the getters, or call a setter and compare the tree's
 * description as text. Trouble met by a getter goes to an error handler: without one of their own
 * the objects throw, and with the lenient one they note the problem and fall back. The last group
 * repeats an operation while one allocation after another fails, to show that it takes effect
 * wholly or not at all.
 */
#include <gmock/gmock.h>

#include <functional>
#include <map>
#include <new>
#include <string>
#include <utility>
#include <vector>

#include "enterprise/common/por/array_utils.h"
#include "enterprise/common/por/errors.h"
#include "enterprise/common/por/serialize/describe.h"
#include "enterprise/common/por/unit_path.h"
#include "enterprise/dto/backup_stages.h"
#include "support/allocations.h"
#include "support/errors.h"

namespace AppAware {
namespace {

using Drel::Dto::ApplicationOptions;
using Drel::Dto::ApplicationProtectionParameters;
using Por::Serialization::SerializeToUnit;
using Testing::CodesOf;
using Testing::Describe;
using testing::ElementsAre;
using Testing::ErrorOf;
using Strings = std::vector<std::string>;

Por::Construction::UnitFactory& Factory() { return Por::GetDefaultUnitFactory(); }

// Writes to the tree past the setters, as a test needs units of a wrong kind that a setter would
// not produce.
void Put(Por::Construction::Unit& composite, const std::string& key, Por::UnitPtr unit) {
  Por::Util::AddProperty(composite, Por::Name(key), std::move(unit), Factory());
}

// Dots separate property names and array indexes, as in "ApplicationOptions.0.second". The unit
// belongs to the object's own tree and can be changed even if the object is const.
Por::Construction::Unit& At(const Por::BaseObject& object, const Common::String& path) {
  return *Por::ResolveUnitPath(path, &object.Branch());
}

// Notes what it is told, and returns.
class LenientHandler final : public Por::ErrorHandler {
 public:
  void PropertyNotFound(const Por::Name& name) override { Note(name, " missing"); }
  void PropertyTypeMismatch(const Por::Name& name, Por::ValueKind, Por::ValueKind) override {
    Note(name, " mismatched");
  }
  void PropertyProcessingError(const Por::Name& name, const Common::Error&) override {
    Note(name, " unreadable");
  }

  Strings notes;

 private:
  void Note(const Por::Name& name, const std::string& what) { notes.push_back(name.Text() + what); }
};

TEST(Getters, ReadTheDefaultsAndMakeThemPresent) {
  const auto parameters = AfterSnapshotStageParameters::CreateDefault(Factory());
  EXPECT_FALSE(parameters.HasServerType());
  // The order of these lines matters: a default counts as absent until its getter has been called,
  // although the object is const.
  EXPECT_EQ(parameters.GetServerType(), 0u);
  EXPECT_TRUE(parameters.HasServerType());
  EXPECT_FALSE(parameters.HasGatherVssMetadata());
  EXPECT_THAT(parameters.GetApplicationGroups(), testing::IsEmpty());

  // The sub-object views the same tree.
  EXPECT_FALSE(parameters.GetApplicationOptions().HasApplicationOptions());
  EXPECT_THAT(parameters.GetApplicationOptions().GetApplicationOptions(), testing::IsEmpty());
  EXPECT_TRUE(parameters.GetApplicationOptions().HasApplicationOptions());
}

TEST(Getters, ReadWhatTheAgentSent) {
  auto parameters = AfterSnapshotStageParameters::CreateDefault(Factory());
  const auto names = [] { return SerializeToUnit(Strings{"b", "ä", "b"}, Factory()); };
  Put(parameters.Branch(), "ServerType", Factory().CreateDWord(7));
  Put(parameters.Branch(), "MetadataPath", Factory().CreateString(u"/meta"));
  Put(parameters.Branch(), "GatherVssMetadata", Factory().CreateBoolean(true));
  Put(parameters.Branch(), "ApplicationGroups", names());
  Put(parameters.Branch(), "Exclusions",
      SerializeToUnit(ConfigurationManagement::ExclusionsInfo{true, false, {u"*.a"}, {u"b", u"c"}},
                      Factory()));
  Put(At(parameters, u"ApplicationOptions"), "Applications", names());

  EXPECT_TRUE(parameters.HasServerType());
  EXPECT_EQ(parameters.GetServerType(), 7u);
  EXPECT_EQ(parameters.GetMetadataPath(), u"/meta");
  EXPECT_TRUE(parameters.GetGatherVssMetadata());
  // The same three names were sent for both lists. The groups come back without the repeated "b",
  // while the applications further down keep all three in the order sent.
  EXPECT_THAT(parameters.GetApplicationGroups(), ElementsAre("b", "ä"));
  EXPECT_THAT(parameters.GetExclusions(),
              testing::FieldsAre(true, false, ElementsAre(u"*.a"), ElementsAre(u"b", u"c")));

  const ApplicationProtectionParameters protection = parameters.GetApplicationOptions();
  parameters = {};  // The sub-object keeps the tree alive.
  EXPECT_THAT(protection.GetApplications(), ElementsAre("b", "ä", "b"));
}

TEST(Getters, CopyTheOptionsOfEachPlugInAndKeepTheFirstOfARepeatedName) {
  // The mark tells two entries of the same name apart.
  const auto options = [](std::uint32_t mark) {
    auto object = ApplicationOptions::CreateDefault(Factory());
    Put(object.Branch(), "Mark", Factory().CreateDWord(mark));
    return object;
  };
  // A vector of pairs is written in the same shape as a map but can hold "sql" twice.
  const std::vector<std::pair<std::string, ApplicationOptions>> entries = {
      {"sql", options(1)}, {"empty", {}}, {"sql", options(2)}};
  LenientHandler handler;
  const auto protection = ApplicationProtectionParameters::CreateDefault(Factory(), &handler);
  Put(protection.Branch(), "ApplicationOptions", SerializeToUnit(entries, Factory()));

  const auto map = protection.GetApplicationOptions();
  ASSERT_THAT(map, ElementsAre(testing::Key("empty"), testing::Key("sql")));
  // An entry without a tree is kept under its name, as an object without a branch.
  EXPECT_FALSE(map.at("empty").HasBranch());
  EXPECT_EQ(Describe(map.at("sql").Branch()), Describe(options(1).Branch()));
  // Different addresses show that the options were copied out of the tree. The copy still reports
  // to the handler of the object it came from.
  EXPECT_NE(&map.at("sql").Branch(), &At(protection, u"ApplicationOptions.0.second"));
  EXPECT_EQ(&map.at("sql").Handler(), &handler);
}

TEST(Getters, KeepThePasswordOfAMalformedOptionsEntryOutOfTheError) {
  const auto protection = ApplicationProtectionParameters::CreateDefault(Factory());
  // Logons stand in for the options because they carry a password. Without its "first" property
  // the entry is malformed, and the error then includes a dump of it.
  const std::map<std::string, AccessManagement::Logon> entries = {{"sql", {u"admin", u"secret"}}};
  Put(protection.Branch(), "ApplicationOptions", SerializeToUnit(entries, Factory()));
  Por::Util::DeleteProperty(At(protection, u"ApplicationOptions.0"), "first");

  const Common::Error error = ErrorOf([&] { protection.GetApplicationOptions(); });
  ASSERT_THAT(CodesOf(error), ElementsAre(0xFA0001, 0xFA001A));
  const std::string dump = Common::ToUtf8(error.SubError().Head()->GetWideField("Unit"));
  // Finding the user name proves that the dump shows this entry, so the missing password is not
  // merely due to an empty dump.
  EXPECT_THAT(dump, testing::HasSubstr("admin"));
  EXPECT_THAT(dump, testing::Not(testing::HasSubstr("secret")));
}

TEST(Getters, ReadAsMuchOfTheExclusionsAsTheyCan) {
  const auto parameters = BackupStageParameters::CreateDefault(Factory());
  Put(parameters.Branch(), "Exclusions",
      SerializeToUnit(ConfigurationManagement::ExclusionsInfo{true, true, {u"a"}, {u"c"}},
                      Factory()));
  Por::Util::DeleteProperty(At(parameters, u"Exclusions"), "ExcludeHidden");
  auto& masks = At(parameters, u"Exclusions.ExclusionMasks");
  // The number reads as an empty text and ends the list, so the valid "b" after it is not reached.
  // The other list is still read in full, and the deleted flag reads as false although true was
  // sent.
  Por::AppendArrayElement(masks, Factory().CreateDWord(1));
  Por::AppendArrayElement(masks, Factory().CreateString(u"b"));

  EXPECT_THAT(parameters.GetExclusions(),
              testing::FieldsAre(false, true, ElementsAre(u"a", u""), ElementsAre(u"c")));
}

TEST(Getters, ReportAMissingOrMalformedKeyAndFallBackIfTheHandlerReturns) {
  using Parameters = const AfterSnapshotStageParameters&;
  using Codes = std::vector<Common::ErrorCode>;
  const struct {
    std::string key;
    // Calls the getter for the key and tells whether it gave the fallback value. The strict object
    // uses it just to provoke the error.
    std::function<bool(Parameters)> gives_fallback;
    Codes codes;  // For a qword in the key's place.
    std::string note;
  } cases[] = {
      {"ServerType", [](Parameters p) { return p.GetServerType() == 0; }, {0xFA000A}, "mismatched"},
      {"MetadataPath",
       [](Parameters p) { return p.GetMetadataPath().empty(); },
       {0xFA000A},
       "mismatched"},
      {"GatherVssMetadata",
       [](Parameters p) { return !p.GetGatherVssMetadata(); },
       {0xFA000A},
       "mismatched"},
      {"ApplicationGroups",
       [](Parameters p) { return p.GetApplicationGroups().empty(); },
       {0xFA0001, 0xFA001A},
       "unreadable"},
  };
  for (const auto& c : cases) {
    for (const bool missing : {true, false}) {
      SCOPED_TRACE(c.key + (missing ? " missing" : " malformed"));
      // An empty composite serves as the missing case. Otherwise the key holds a qword, which none
      // of these getters accepts.
      Por::UnitPtr unit = Factory().CreateComposite();
      if (!missing) Put(*unit, c.key, Factory().CreateQWord(1));

      // Works on a copy, because the unit itself is moved into the lenient object below. Having no
      // handler of its own, this object throws.
      const AfterSnapshotStageParameters strict(Por::ObjectState::FromCopy(*unit, Factory()));
      const Common::Error error = ErrorOf([&] { c.gives_fallback(strict); });
      EXPECT_EQ(CodesOf(error), missing ? Codes{0xFA000D} : c.codes);
      EXPECT_THAT(Common::ToUtf8(error.Message()), testing::HasSubstr("'" + c.key + "'"));

      LenientHandler handler;
      EXPECT_TRUE(c.gives_fallback(
          AfterSnapshotStageParameters(Por::ObjectState(std::move(unit), Factory(), &handler))));
      // Exactly one note is expected, so the getter must not report the same problem twice.
      EXPECT_THAT(handler.notes, ElementsAre(c.key + ' ' + (missing ? "missing" : c.note)));
    }
  }
}

TEST(Getters, FallBackToADefaultRecordAndADetachedSubObject) {
  LenientHandler handler;
  const BackupStageParameters parameters(
      Por::ObjectState(Factory().CreateComposite(), Factory(), &handler));
  EXPECT_FALSE(parameters.HasServerType());
  EXPECT_FALSE(parameters.GetExclusions().ExcludeHidden);
  // The fallback is a default object of its own, equal to the static instance and not attached to
  // the parent.
  EXPECT_EQ(Describe(parameters.GetApplicationOptions().Branch()),
            Describe(ApplicationProtectionParameters::GetStaticInstance()));
  EXPECT_THAT(handler.notes, ElementsAre("Exclusions missing", "ApplicationOptions missing"));
  // Neither the fallbacks nor the check for presence may add anything to the tree.
  EXPECT_EQ(Describe(parameters.Branch()), "{}");
}

TEST(Accessors, NeedAComposite) {
  // An object made without a state has no tree at all, which is a different error from having a
  // unit that is not a composite, such as the nil below.
  EXPECT_EQ(ErrorOf([] { BackupStageParameters().HasServerType(); }).Message(),
            u"POR: There was an attempt to access an uninitialized object.");
  EXPECT_EQ(ErrorOf([] { WriterMetadata().SetWriterID(1); }).Code(), Por::Errors::Internal);
  const BackupStageParameters nil(Por::ObjectState(Factory().CreateNil(), Factory()));
  EXPECT_EQ(ErrorOf([&] { nil.GetExclusions(); }).Code(), Por::Errors::TypeMismatch);
}

TEST(Setters, ChangeAScalarInPlaceOrAddItButNeverChangeItsKind) {
  WriterMetadata writer(Por::ObjectState(Factory().CreateComposite(), Factory()));
  writer.SetWriterID(3);
  Put(writer.Branch(), "Meta", Factory().CreateString(u"text"));
  // The property holds text and the setter brings bytes, so the call is refused and the
  // description below still shows 'text'.
  EXPECT_EQ(ErrorOf([&] { writer.SetMeta({1}); }).Message(),
            u"POR: Object internal structure mismatch.");
  EXPECT_EQ(Describe(writer.Branch()), "{Meta='text' WriterID=3}");

  auto result = AfterSnapshotStageResult::CreateDefault(Factory());
  // Taken before the call, so it shows the two new bytes only if the setter changes this very unit
  // and does not put another in its place.
  const auto& document = At(result, u"BackupDocument");
  result.SetBackupDocument({1, 2});
  EXPECT_EQ(Describe(document), "blob2");
}

TEST(Setters, ReplaceAContainerAndKeepTheTraitsOfItsProperty) {
  auto result = PrepareStageResult::CreateDefault(Factory());
  result.SetAdditionalContext({{u"old", u""}});
  // Of these three traits just "Kept" may survive the replacement. "IsContainer", which the
  // property had already, stays too.
  for (const char* trait : {"Kept", "IsEmpty", "ptr_mark"}) {
    Por::Util::AddNilTrait(At(result, u"AdditionalContext"), Por::Name(std::string(trait)),
                           Factory());
  }
  // The new entries replace "old" altogether and are stored by key, so "a" comes before "x"
  // although it was given second.
  result.SetAdditionalContext({{u"x", u"1"}, {u"a", u"2"}});
  EXPECT_EQ(Describe(At(result, u"AdditionalContext")),
            "[{first='a' second='2'} {first='x' second='1'}]<IsContainer='map' Kept>");
}

// Runs `action` with its first allocation failing, then its second and so on, and at last with none
// failing. After each run, `check` is told whether the action returned.
void FailEachAllocation(const std::function<void()>& action,
                        const std::function<void(bool)>& check) {
  // Lets this many allocations succeed before one fails. An action that needs three fails with 0,
  // 1 and 2, and with 3 it runs through and ends the loop. A failed expectation ends it as well,
  // since the action might otherwise not reach that point.
  for (std::size_t successes = 0; !testing::Test::HasFailure(); ++successes) {
    SCOPED_TRACE(successes);
    bool returned = false;
    std::size_t count = 0;
    {
      // Lives just as long as the inner block, so the check and the test framework can allocate
      // freely afterwards.
      const Testing::AllocationWatch watch(successes, 1);
      try {
        action();
        returned = true;
      } catch (const std::bad_alloc&) {
      } catch (const Common::Error&) {
      }
      count = watch.Count();
    }
    check(returned);
    // The failing attempt is counted too: with 2 successes an action that needs three has a count
    // of 3 and goes on, while with 3 successes the count is still 3 and no allocation failed.
    if (count <= successes) {
      EXPECT_TRUE(returned);
      // An action that allocates nothing would pass without having tested anything.
      EXPECT_GT(count, 0u);
      return;
    }
  }
}

// An item scope cannot throw when its item fails to end, which must not pass for success.
TEST(WithoutMemory, ASetterStoresAllOrNothing) {
  auto writer = WriterMetadata::CreateDefault(Factory());
  writer.SetWriterID(3);
  // The second writer has no tree and is stored as a nil marked "IsEmpty", so both forms of an
  // item are covered.
  const std::vector writers{writer, WriterMetadata()};

  auto result = AfterSnapshotStageResult::CreateDefault(Factory());
  const auto check = [&](bool returned) {
    const auto& stored = At(result, u"WriterDocuments");
    if (returned) {
      EXPECT_EQ(Describe(stored),
                "[{Meta=blob0<Nil> WriterID=3}<Is='AppAware::WriterMetadata'> nil<IsEmpty>]"
                "<IsContainer='vector'>");
    } else {
      // A failure part of the way, even after the first writer was written, must leave the list
      // empty.
      EXPECT_EQ(Por::GetArraySize(stored), 0u);
    }
    // The next run needs an untouched result, as its failure is judged by an empty list.
    result = AfterSnapshotStageResult::CreateDefault(Factory());
  };
  FailEachAllocation([&] { result.SetWriterDocuments(writers); }, check);
}

TEST(WithoutMemory, ADefaultIsWholeOrNotMade) {
  const std::string whole = Describe(BackupStageParameters::GetStaticInstance());
  // Has no tree until a default has been made, so the check below looks at the branch only after a
  // successful run.
  BackupStageParameters parameters;
  FailEachAllocation(
      [&] { parameters = BackupStageParameters::CreateDefault(Factory()); },
      [&](bool returned) { EXPECT_TRUE(!returned || Describe(parameters.Branch()) == whole); });
}

// Their reader drops errors, and a backup must not go on with half of its masks.
TEST(WithoutMemory, TheExclusionsAreReadWholeOrNotAtAll) {
  const ConfigurationManagement::ExclusionsInfo sent{
      true, true, {u"/var/cache/*", u"/var/tmp/*"}, {u"/var/lib/*"}};
  const auto parameters = BackupStageParameters::CreateDefault(Factory());
  Put(parameters.Branch(), "Exclusions", SerializeToUnit(sent, Factory()));

  ConfigurationManagement::ExclusionsInfo read;
  const auto check = [&](bool returned) {
    // A read that throws is acceptable, because the caller then learns of it. What may not happen
    // is a normal return with some masks missing.
    if (!returned) return;
    EXPECT_THAT(read, testing::FieldsAre(true, true, sent.ExclusionMasks, sent.InclusionMasks));
  };
  FailEachAllocation([&] { read = parameters.GetExclusions(); }, check);
}

}  // namespace
}  // namespace AppAware

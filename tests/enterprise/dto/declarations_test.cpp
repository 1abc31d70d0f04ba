/*
 * Compares the serialized form of data transfer types with literal text. Describe renders a unit
 * as one string, so a renamed property, a lost trait or another version number shows up as a text
 * difference. The first tests check the default unit of each registered type and how objects refer
 * to that shared default. The record tests then write values through a unit serializer and through
 * tape serializers, and the last ones read the meta information lists of known types and logon
 * fields.
 */
#include <gmock/gmock.h>

#include <future>
#include <map>
#include <set>
#include <string>

#include "enterprise/common/por/serialize/describe.h"
#include "enterprise/dto/backup_stages.h"
#include "enterprise/dto/known_types.h"
#include "enterprise/serialize/tape.h"

namespace {

using Por::Serialization::SerializeToUnit;
using Testing::Describe;

// The parts of the expected default units. Properties and traits stand in the order of their names.
const std::string kLogon = "{Password='' UserName=''}<Is='AccessManagement::Logon' Nil Version=1q>";
const std::string kDisk =
    "{CheckFileTimeStamp=false ChunkBlockSize=0 CreationTime=0q ExcludePagefiles=false "
    "ExcludeYzel=false ResetFreeBlocksList=false}"
    "<Is='Drel::Dto::DiskBackupOptions' Nil Version=1q>";
const std::string kFile = "{}<Is='Drel::Dto::FileBackupOptions' Nil Version=1q>";
const std::string kRules =
    "{NamedRules=[]<IsContainer='vector'> Rules=[]<IsContainer='vector'> RulesType=0}"
    "<Is='Drel::Dto::CentralizedProtectionRules' Nil Version=1q>";
const std::string kExclusions =
    "{ExcludeHidden=false ExcludeSystem=false ExclusionMasks=[]<IsContainer='vector'> "
    "InclusionMasks=[]<IsContainer='vector'>}"
    "<Is='ConfigurationManagement::ExclusionsInfo' Nil Version=59q>";

// clang-format off
const std::string kMsSql = "{SqlAuthentication=" + kLogon + " TruncateLogs=false<Nil>}";
// A run of properties without braces, to be spliced into a larger unit. Its names run from
// BackupType to FileLevelOptions, so whatever a user puts in front must sort before them and
// whatever follows must sort after, such as Applications before and GuestSystemsCredentials or
// InclusionRules after.
const std::string kPlanKeys =
    "BackupType=''<Nil> CdpEnabled=false<Nil> DiskLevelOptions=" + kDisk +
    " FileLevelOptions=" + kFile;
// The trait list is left open on purpose: the text ends before the closing bracket. The entry for
// the type itself appends ">", while kStageKeys appends " Nil>" because there the same unit is a
// nested default.
const std::string kApplicationProtection =
    "{ApplicationOptions=[]<Nil> Applications=[]<Nil> " + kPlanKeys +
    " GuestSystemsCredentials=[]<Nil> IgnoreApplicationBackupErrors=false<Nil>"
    " InclusionRules=" + kRules + " Meta=[]<Nil>"
    " MsSqlOptions=" + kMsSql + "<Is='Drel::Dto::MsSqlProtectionParameters' Nil>}"
    "<Is='Drel::Dto::ApplicationProtectionParameters' Is='Drel::Dto::SpecificProtectionParameters'";
// Also spliced without braces. Keys added by a stage come after Exclusions, which works because
// GatherVssMetadata, MetadataPath and ServerType all sort later.
const std::string kStageKeys =
    "ApplicationGroups=[]<Nil> ApplicationOptions=" + kApplicationProtection + " Nil>"
    " Exclusions=" + kExclusions;

// Maps a registered type name to the text of its default unit. A derived type carries an Is trait
// for itself and for each base, sorted by name and not by depth: AfterSnapshotStageParameters
// stands before its base BackupStageParameters, PrepareStageParameters after it. A new registered
// type needs an entry here, or the size comparison fails.
const std::map<std::string, std::string> kDefaultUnits = {
    {"AppAware::CommandMessage",
     "{ID=''<Nil> Parameters=nil<Nil>}<Is='AppAware::CommandMessage'>"},
    {"AppAware::CommandResult",
     "{Errors=[]<Nil> InfoMessages=[]<Nil> Output=nil<Nil> Warnings=[]<Nil>}"
     "<Is='AppAware::CommandResult'>"},
    {"AppAware::WriterMetadata",
     "{Meta=blob0<Nil> WriterID=0<Nil>}<Is='AppAware::WriterMetadata'>"},
    {"AppAware::BackupStageParameters",
     "{" + kStageKeys + " ServerType=0<Nil>}<Is='AppAware::BackupStageParameters'>"},
    {"AppAware::GatherMetadataStageParameters",
     "{" + kStageKeys + " MetadataPath=''<Nil> ServerType=0<Nil>}"
     "<Is='AppAware::BackupStageParameters' Is='AppAware::GatherMetadataStageParameters'>"},
    {"AppAware::PrepareStageParameters",
     "{" + kStageKeys + " MetadataPath=''<Nil> ServerType=0<Nil>}"
     "<Is='AppAware::BackupStageParameters' Is='AppAware::GatherMetadataStageParameters'"
     " Is='AppAware::PrepareStageParameters'>"},
    {"AppAware::AfterSnapshotStageParameters",
     "{" + kStageKeys + " GatherVssMetadata=false<Nil> MetadataPath=''<Nil> ServerType=0<Nil>}"
     "<Is='AppAware::AfterSnapshotStageParameters' Is='AppAware::BackupStageParameters'"
     " Is='AppAware::GatherMetadataStageParameters'>"},
    {"AppAware::CommitStageParameters",
     "{" + kStageKeys + " ServerType=0<Nil>}"
     "<Is='AppAware::BackupStageParameters' Is='AppAware::CommitStageParameters'>"},
    {"AppAware::BackupStageResult",
     "{}<Is='AppAware::BackupStageResult'>"},
    {"AppAware::PrepareStageResult",
     "{AdditionalContext=[]<Nil>}"
     "<Is='AppAware::BackupStageResult' Is='AppAware::PrepareStageResult'>"},
    {"AppAware::AfterSnapshotStageResult",
     "{BackupDocument=blob0<Nil> WriterDocuments=[]<Nil>}"
     "<Is='AppAware::AfterSnapshotStageResult' Is='AppAware::BackupStageResult'>"},
    {"AppAware::CommitStageResult",
     "{}<Is='AppAware::BackupStageResult' Is='AppAware::CommitStageResult'>"},
    {"Drel::Dto::MsSqlProtectionParameters",
     kMsSql + "<Is='Drel::Dto::MsSqlProtectionParameters'>"},
    {"Drel::Dto::GuestSystemCredentials",
     "{Credentials=" + kLogon + " SourceMachineID=''<Nil>}"
     "<Is='Drel::Dto::GuestSystemCredentials'>"},
    {"Drel::Dto::SpecificApplicationOptions",
     "{}<Is='Drel::Dto::SpecificApplicationOptions'>"},
    {"Drel::Dto::ApplicationOptions",
     "{Credentials=[]<Nil> MachineSpecific=[]<Nil>"
     " Specific={}<Is='Drel::Dto::SpecificApplicationOptions' Nil>}"
     "<Is='Drel::Dto::ApplicationOptions'>"},
    {"Drel::Dto::ApplicationProtectionParameters",
     kApplicationProtection + ">"},
    {"Drel::Dto::SpecificProtectionParameters",
     "{" + kPlanKeys + " InclusionRules=" + kRules + " Meta=[]<Nil>}"
     "<Is='Drel::Dto::SpecificProtectionParameters'>"},
    {"Drel::Dto::FactoryConfigurationParameters",
     "{" + kPlanKeys + " InclusionRules=" + kRules +
     " IsFactoryConfiguration=false<Nil> Meta=[]<Nil>}"
     "<Is='Drel::Dto::FactoryConfigurationParameters'"
     " Is='Drel::Dto::SpecificProtectionParameters'>"},
};
// clang-format on

TEST(Declarations, EveryTypeIsRegisteredWithItsDefaultUnit) {
  const Por::TypeDeclarations declarations = Por::GetTypeDeclarations();
  // Equal sizes, together with at() throwing for a name that is not registered, make the two sets
  // of names identical. Without this check an extra registered type would go unnoticed.
  EXPECT_EQ(declarations.size(), kDefaultUnits.size());
  for (const auto& [name, expected] : kDefaultUnits) {
    // A new builder for each type keeps the properties of one declaration out of the next unit.
    const auto builder = Por::Util::MakeUnitBuilder(Por::GetDefaultUnitFactory()).Composite();
    EXPECT_EQ(Describe(*declarations.at(Common::WidenText(name))(builder).End().Result()),
              expected);
  }
}

TEST(Declarations, AnObjectKnowsItsTypesDefaultHoweverItIsHeld) {
  using AppAware::BackupStageParameters;
  using AppAware::PrepareStageParameters;
  // std::launch::async forces a second thread. Under the default policy the call could be deferred
  // until get() and would then run on this thread, with nothing concurrent about it.
  auto other_thread = std::async(std::launch::async, PrepareStageParameters::GetStaticInstance);
  const Por::View::Unit& shared = PrepareStageParameters::GetStaticInstance();
  EXPECT_EQ(&other_thread.get(), &shared);

  // The getter runs before the shared unit is described, so any change it made to the shared
  // default would show in the text.
  const auto object = PrepareStageParameters::CreateDefault(Por::GetDefaultUnitFactory());
  object.GetServerType();
  EXPECT_EQ(Describe(shared), kDefaultUnits.at("AppAware::PrepareStageParameters"));

  EXPECT_EQ(&object.DefaultValue(), &shared);
  // Slicing to BaseObject keeps the default of the type the object was held as, even for an object
  // made without CreateDefault. Converting to BackupStageParameters first switches to the default
  // of that type.
  EXPECT_EQ(&Por::BaseObject(object).DefaultValue(), &shared);
  EXPECT_EQ(&Por::BaseObject(PrepareStageParameters()).DefaultValue(), &shared);
  EXPECT_EQ(&Por::BaseObject(BackupStageParameters(object)).DefaultValue(),
            &BackupStageParameters::GetStaticInstance());
}

TEST(Records, WriteEachMemberUnderItsName) {
  auto& factory = Por::GetDefaultUnitFactory();
  // The values follow the order of declaration, the expected text the order of names: the first
  // true is ExcludeYzel, the 4 is ChunkBlockSize and the final 6 is CreationTime. A written record
  // has no Nil trait, unlike the same type as a default in kDisk.
  EXPECT_EQ(Describe(*SerializeToUnit(Drel::Dto::DiskBackupOptions{true, false, true, 4, false, 6},
                                      factory)),
            "{CheckFileTimeStamp=true ChunkBlockSize=4 CreationTime=6q ExcludePagefiles=false "
            "ExcludeYzel=true ResetFreeBlocksList=false}"
            "<Is='Drel::Dto::DiskBackupOptions' Version=1q>");
  EXPECT_EQ(Describe(*SerializeToUnit(AccessManagement::Logon{u"user", u"word"}, factory)),
            "{Password='word' UserName='user'}<Is='AccessManagement::Logon' Version=1q>");

  // The members are RulesType, Rules and NamedRules, in that order, with one element in each list
  // so that the form of an element is visible too.
  const Drel::Dto::CentralizedProtectionRules rules{2, {u"r"}, {{u"n", u"v"}}};
  EXPECT_EQ(Describe(*SerializeToUnit(rules, factory)),
            "{NamedRules=[{PropertyName='n' PropertyValue='v'}"
            "<Is='Drel::Dto::CompositeRule' Version=1q>]<IsContainer='vector'> "
            "Rules=['r']<IsContainer='vector'> RulesType=2}"
            "<Is='Drel::Dto::CentralizedProtectionRules' Version=1q>");

  Testing::ContainerTapeSerializer serializer;
  WriteRoot(serializer, rules);
  // The number after Root is the version of the record, the same one the unit shows as its Version
  // trait: 1 here, 59 for ExclusionsInfo.
  EXPECT_EQ(Outline(serializer.tape),
            "Root@1( RulesType Rules( item ) NamedRules( item( PropertyName PropertyValue ) ) )");
}

// A unit sorts its properties, so only another serializer shows the order.
TEST(Records, WriteTheirMembersInTheOrderOfDeclaration) {
  const auto outline = [](const auto& record) {
    Testing::TapeSerializer serializer;
    WriteRoot(serializer, record);
    return Outline(serializer.tape);
  };
  EXPECT_EQ(outline(Drel::Dto::DiskBackupOptions()),
            "Root@1( ExcludeYzel ExcludePagefiles CheckFileTimeStamp ChunkBlockSize "
            "ResetFreeBlocksList CreationTime )");
  // The lists are empty, yet each still writes its vector level with nothing inside.
  // ContainerTapeSerializer above shows no such level, only the items.
  EXPECT_EQ(outline(ConfigurationManagement::ExclusionsInfo()),
            "Root@59( ExcludeHidden ExcludeSystem ExclusionMasks( vector( ) ) "
            "InclusionMasks( vector( ) ) )");
  EXPECT_EQ(outline(AccessManagement::Logon()), "Root@1( UserName Password )");
}

TEST(MetaInformation, NamesEachKnownTypeOnceAndInOrder) {
  std::vector<std::string> names;
  for (const auto& list : DataContracts::KnownTypes()) {
    // This has to be an assertion that stops the test, since front() on an empty list is
    // undefined.
    ASSERT_EQ(list->size(), 1u);
    EXPECT_STREQ(list->front().Name, "Is");
    EXPECT_STREQ(list->front().ValueKind, "StringValue");
    names.emplace_back(list->front().Value);
  }
  // The sum is 172, in groups of 1, 125, 44 and 2. The second group takes the indices 1 to 125, so
  // names[125] is its last name and names[126] opens the third. The test stops here on a wrong
  // size because the indexing below relies on it.
  ASSERT_EQ(names.size(), 1u + 125 + 44 + 2);
  // A set drops duplicates, so equal sizes mean that no name occurs twice.
  EXPECT_EQ(std::set(names.begin(), names.end()).size(), names.size());
  EXPECT_EQ(names[0], "Connectivity::Logon");
  EXPECT_EQ(names[125], "ConfigurationManagement::RestoreWarning");
  EXPECT_EQ(names[126], "ScheduleManagement::TimeOfDay");
  EXPECT_EQ(names.back(), "Common::TimeInterval");
}

TEST(MetaInformation, MarksBothFieldsOfALogonAsObscured) {
  std::vector<std::string> fields;
  for (const auto& [field, list] : Connectivity::LogonFieldMetaInfo()) {
    Por::UnitPtr unit;
    // The field's own name is written as the value, so each expected text shows which field its
    // trait belongs to. The serializer is a temporary that ends with this statement, before the
    // unit is described.
    Por::Serialization::CreatePorSerializer(Por::GetDefaultUnitFactory(), &unit)
        ->WriteString(Serialization::ItemDescriptor("", 0, nullptr, list),
                      Common::WidenText(field));
    fields.push_back(Describe(*unit));
  }
  EXPECT_THAT(fields, testing::ElementsAre("'Password'<Obscured>", "'User'<Obscured>"));
}

}  // namespace

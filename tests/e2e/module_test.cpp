// The library as a module: what it exports, imports and hands to the agent.

#include <dlfcn.h>
#include <gmock/gmock.h>

#include <filesystem>
#include <iterator>
#include <set>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "e2e/loaded_library.h"
#include "e2e/programs.h"
#include "enterprise/common/por/deep_unit.h"
#include "enterprise/common/por/equal.h"
#include "enterprise/common/por/utils.h"
#include "enterprise/common/tol/command/type_declaration_addon.h"
#include "enterprise/dto/backup_stages.h"
#include "support/errors.h"
#include "support/files.h"

namespace Testing {
namespace {

using testing::ElementsAre;
using Testing::ErrorOf;
using Names = std::vector<std::string>;

// In the order in which the library offers them. The tests compare whole sequences, so a change of
// order fails too.
const Names kAddonNames = {"Tol::PlainTypesAddon",
                           "AfterSnapshotCommand",
                           "CommitCommand",
                           "DismissCommand",
                           "PrepareCommand",
                           "PrepareBackupCommandFactoryAddOn",
                           "AfterSnapshotCommandFactoryAddOn",
                           "CommitBackupCommandFactoryAddOn",
                           "DismissBackupCommandFactoryAddOn"};

// RTLD_NOLOAD yields a handle only for a module that is already loaded, but that handle counts as
// one more reference. Without the dlclose, the question itself would keep the module in memory.
bool IsLoaded(const char* file) {
  void* handle = dlopen(file, RTLD_NOW | RTLD_NOLOAD);
  if (handle) dlclose(handle);
  return handle != nullptr;
}

auto CountThreads() {
  return std::distance(std::filesystem::directory_iterator("/proc/self/task"), {});
}

// The iterator's own descriptor is among those counted. It is there in every count, so two counts
// can still be compared.
auto CountDescriptors() {
  return std::distance(std::filesystem::directory_iterator("/proc/self/fd"), {});
}

TEST(Module, OffersNineAddonsWithTheirInterfaces) {
  // Mangled names of pointer types, in which a length precedes each part: PN8AppAware7CommandE is
  // AppAware::Command*.
  const std::string command = "PN8AppAware7CommandE";
  const std::string factory = "PN3Tol12FactoryAddonE";
  // One set for each add-on, in the order of `kAddonNames`.
  const std::vector<std::set<std::string>> expected = {
      {"PN3Por20TypeDeclarationAddonE"},
      {command},
      {command},
      {command},
      {command},
      {factory, "PN8AppAware32PrepareBackupCommandFactoryAddonE"},
      {factory, "PN8AppAware32AfterSnapshotCommandFactoryAddonE"},
      {factory, "PN8AppAware31CommitBackupCommandFactoryAddonE"},
      {factory, "PN8AppAware32DismissBackupCommandFactoryAddonE"}};
  // Every name that is asked of every add-on. This first one is in none of the expected sets, so
  // each add-on must deny it.
  std::set<std::string> interfaces = {"PN8AppAware5AddOnE"};
  for (const auto& some : expected) interfaces.insert(some.begin(), some.end());

  LoadedLibrary library;
  Names names;
  std::vector<std::set<std::string>> answered;
  for (const auto& addon : library.Agent().Addons().Addons()) {
    names.push_back(addon->GetName());
    EXPECT_EQ(addon->GetVersion(), 1);
    // Starts from a copy of all the names and strikes out those the add-on does not answer to.
    // What remains is compared with its expected set, so an interface too many fails as well as
    // one too few.
    std::erase_if(answered.emplace_back(interfaces),
                  [&](const std::string& name) { return !addon->FindByTypeName(name.c_str()); });
  }
  EXPECT_EQ(names, kAddonNames);
  EXPECT_EQ(answered, expected);
}

TEST(Module, DescribesEachStage) {
  const struct {
    Host::Stage stage;
    const Por::View::Unit& argument;
    Common::String title, description;
  } cases[] = {
      {Host::kPrepare, AppAware::PrepareStageParameters::GetStaticInstance(),
       u"Preparing for application backup",
       u"This command performs actions required for starting the backup of the selected "
       u"applications."},
      {Host::kAfterSnapshot, AppAware::AfterSnapshotStageParameters::GetStaticInstance(),
       u"Actions after taking application snapshot",
       u"This command performs actions with an application after its snapshot has been taken."},
      {Host::kCommit, AppAware::CommitStageParameters::GetStaticInstance(),
       u"Notifying the applications about a successful backup",
       u"This command notifies the selected applications about a successful backup."},
      {Host::kDismiss, AppAware::BackupStageParameters::GetStaticInstance(),
       u"Notifying the applications about a failed backup",
       u"This command notifies the selected applications about a failed backup."},
  };
  LoadedLibrary library;
  for (const auto& [stage, argument, title, description] : cases) {
    SCOPED_TRACE(stage.name);
    Tol::CommandFactory& factory = library.Factory(stage);
    EXPECT_EQ(factory.GetQueueName(), "default_queue");
    EXPECT_EQ(factory.GetNumber(), 2);
    EXPECT_TRUE(factory.IsBusiness());
    // The default argument must equal the declared type's static instance, which then serves as
    // the argument for creating the command.
    EXPECT_TRUE(Por::Util::UnitsEqual(*factory.BuildDefaultArgument(), argument));

    const Tol::CommandInfo info = Host::CreateCommand(factory, argument)->GetInfo();
    EXPECT_EQ(Common::FormatGuid(info.Id), stage.command_id);
    EXPECT_EQ(info.Title, title);
    EXPECT_EQ(info.Description, description);
  }
}

// At 100,000 levels, a walk that recursed without a limit could exhaust the stack, so the refusal
// has to come before the descent gets far.
TEST(Module, RefusesAnArgumentFarDeeperThanItDescends) {
  const Foreign::DeepUnit argument(100'000, Foreign::DeepUnit::Link::Mixed);
  LoadedLibrary library;
  for (const Host::Stage& stage : {Host::kPrepare, Host::kDismiss}) {
    SCOPED_TRACE(stage.name);
    // The refusal arrives as an exception, not in a StageOutcome. `error` lives inside the loop
    // and is gone before `library` is unloaded, as LoadedLibrary demands.
    const Common::Error error = ErrorOf([&] { library.RunWithArgument(stage, argument.Root()); });
    EXPECT_THAT(Testing::CodesOf(error), ElementsAre(0x1350015u, 0xFA000Au));
    EXPECT_EQ(error.SubError().Message(), u"POR: Object internal structure mismatch.");
  }
}

TEST(Module, DeclaresNineteenTypes) {
  struct Visitor final : Por::TypeDeclarationVisitor {
    // Builds a unit from each declaration while it is being visited, and checks that its "Is"
    // trait repeats the name it was declared under.
    void Declare(const std::string& name, Por::TypeDeclarationFunction declare) override {
      Por::Construction::UnitFactory& units = Por::GetDefaultUnitFactory();
      const auto unit = declare(Por::Util::MakeUnitBuilder(units).Composite()).End().Result();
      EXPECT_TRUE(
          Por::Util::HasTraitWithValue(*unit, "Is", *units.CreateString(Common::FromUtf8(name))));
      names.push_back(name);
    }
    Names names;
  } visitor;

  LoadedLibrary library;
  // The add-on that declares the types is offered first, as `kAddonNames` shows.
  const Core::Addon& addon = *library.Agent().Addons().Addons().front();
  EXPECT_FALSE(Common::FindInterface<Por::TypeDeclarationAddon>(addon)->DeclareTypes(visitor));
  // The names are compared as a sequence, so a type declared twice or out of order fails too.
  EXPECT_EQ(visitor.names,
            (Names{"AppAware::AfterSnapshotStageParameters", "AppAware::AfterSnapshotStageResult",
                   "AppAware::BackupStageParameters", "AppAware::BackupStageResult",
                   "AppAware::CommandMessage", "AppAware::CommandResult",
                   "AppAware::CommitStageParameters", "AppAware::CommitStageResult",
                   "AppAware::GatherMetadataStageParameters", "AppAware::PrepareStageParameters",
                   "AppAware::PrepareStageResult", "AppAware::WriterMetadata",
                   "Drel::Dto::ApplicationOptions", "Drel::Dto::ApplicationProtectionParameters",
                   "Drel::Dto::FactoryConfigurationParameters", "Drel::Dto::GuestSystemCredentials",
                   "Drel::Dto::MsSqlProtectionParameters", "Drel::Dto::SpecificApplicationOptions",
                   "Drel::Dto::SpecificProtectionParameters"}));
}

TEST(Module, GoesOnWhenTheSinkDeclinesAndStopsWhenItThrows) {
  struct Sink final : Core::AddonSink {
    // Declines by leaving the add-on in `holder`, which the library passes by reference. The name
    // is noted before the throw, so `offered` includes the fatal add-on.
    void Take(std::unique_ptr<Core::Addon>& holder) override {
      offered.push_back(holder->GetName());
      if (offered.back() == fatal) throw std::runtime_error("injected");
    }
    std::string fatal;
    Names offered;
  };
  // Opened by hand rather than through LoadedLibrary, so that the test can pass sinks of its own.
  // Being declared first, the module is closed only after both sinks are gone.
  const std::unique_ptr<void, int (*)(void*)> module(dlopen(kLibraryFile, RTLD_NOW), dlclose);
  ASSERT_TRUE(module);
  const auto load = reinterpret_cast<void (*)(Core::AddonSink*)>(dlsym(module.get(), "LoadAddons"));

  Sink throwing;
  throwing.fatal = "DismissCommand";
  EXPECT_THROW(load(&throwing), std::runtime_error);
  // "DismissCommand" is the fourth name: four were offered, and none after the exception.
  EXPECT_EQ(throwing.offered, Names(kAddonNames.begin(), kAddonNames.begin() + 4));

  Sink declining;
  // The same module must offer the full list again, so the interrupted call may leave nothing
  // behind that hinders the next.
  load(&declining);
  EXPECT_EQ(declining.offered, kAddonNames);
}

TEST(Module, ExportsOnlyItsEntryPoint) {
  for (const std::string file : {kLibraryFile, kSqlitePluginFile}) {
    // nm prints address, type and name, of which cut keeps the third. The comparison with a single
    // line makes any further exported symbol a failure.
    EXPECT_EQ(RunProgram(NM " -D --defined-only '" + file + "' | cut -d' ' -f3").out,
              "LoadAddons\n");
  }
}

TEST(Module, NeedsOnlyTheAgentIcuAndTheRuntimes) {
  // sed keeps what stands between the bracket and ".so" in each NEEDED entry, so [libstdc++.so.6]
  // becomes libstdc++ and a library's version does not matter.
  std::istringstream needed(RunProgram(READELF " -d '" + std::string(kLibraryFile) +
                                       R"(' | sed -n 's/.*(NEEDED).*\[\(.*\)\.so.*/\1/p')")
                                .out);
  std::set<std::string> libraries{std::istream_iterator<std::string>(needed), {}};
  // Erasing a name that is not there does nothing, so builds with and without a sanitizer pass
  // alike.
  for (const char* runtime : {"libc", "libm", "libgcc_s", "libstdc++", "ld-linux-x86-64", "libasan",
                              "libubsan", "libtsan"}) {
    libraries.erase(runtime);
  }
  // A std::set iterates in sorted order, so the names here must be kept sorted. A new dependency
  // of the library fails until it is added.
  EXPECT_THAT(libraries, ElementsAre("libagent_error_identity", "libagent_linux_ex",
                                     "libagent_logging", "libagent_resources",
                                     "libagent_thread_pool", "libagent_unit_factory", "libicuuc"));
}

// The sanitizers' leak check judges the memory.
TEST(Module, LoadsRunsAndUnloadsRepeatedlyLeavingNothingBehind) {
  const TempDir dir;
  WriteFile(dir / "empty.db", "");
  // The path and the mask hold letters outside ASCII, so the stages have to carry such texts
  // through too.
  const Host::BackupPlan plan{.metadata_path = (dir / "métadonnées").u16string(),
                              .applications = {"sqlite"},
                              .exclusion_masks = {u"Ü*"},
                              .options = {{"sqlite", {{"Directory", dir.Path().u16string()}}}}};
  // Both counts are taken before the first load and serve every round, so whatever one round
  // leaves behind fails at once.
  const auto threads = CountThreads();
  const auto descriptors = CountDescriptors();
  for (int round = 0; round < 3; ++round) {
    {
      LoadedLibrary library;
      library.LoadSqlitePlugin();
      EXPECT_TRUE(IsLoaded(kLibraryFile));
      // Loading alone may not start a thread.
      EXPECT_EQ(CountThreads(), threads);
      for (const Host::Stage& stage : Host::kStages) {
        EXPECT_EQ(library.Run(stage, plan).error.Code(), 0u) << stage.name;
      }
      // A failing stage belongs to the round as well. The outcome is a temporary, so its error is
      // gone before the library is unloaded.
      EXPECT_TRUE(library.Run(Host::kCommit, {.groups = {"missing"}}).error);
    }
    // The block above has ended, and with it `library`. Any reference still held on either module
    // would show here.
    EXPECT_FALSE(IsLoaded(kLibraryFile));
    EXPECT_FALSE(IsLoaded(kSqlitePluginFile));
    EXPECT_EQ(CountThreads(), threads);
    EXPECT_EQ(CountDescriptors(), descriptors);
  }
}

}  // namespace
}  // namespace Testing

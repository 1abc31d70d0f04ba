/*
 * Hosts the library in an agent of its own and runs single backup stages on it. Both forms of Run
 * turn a plan into the stage's argument, and like RunWithArgument they end in RunCommand, which
 * creates the command and collects its error and result. Plug-ins join the same agent, so a test
 * adds them before the stage that needs them.
 */
#include "e2e/loaded_library.h"

#include <memory>
#include <utility>

#include "enterprise/common/por/copy.h"

namespace Testing {

const char kLibraryFile[] = LIBRARY_FILE;
const char kSqlitePluginFile[] = SQLITE_PLUGIN_FILE;
const char kUnrulyPluginFile[] = UNRULY_PLUGIN_FILE;

LoadedLibrary::LoadedLibrary() { agent_.Addons().Load(kLibraryFile); }

Tol::CommandFactory& LoadedLibrary::Factory(const Host::Stage& stage) {
  return Host::GetStageFactory(agent_, stage);
}

void LoadedLibrary::AddPlugin(PluginScript script) {
  Core::OfferAddon(agent_.Addons(), std::make_unique<ScriptedPlugin>(std::move(script)));
}

void LoadedLibrary::LoadSqlitePlugin() { agent_.Addons().Load(kSqlitePluginFile); }
void LoadedLibrary::LoadUnrulyPlugin() { agent_.Addons().Load(kUnrulyPluginFile); }

StageOutcome LoadedLibrary::Run(const Host::Stage& stage, const Host::BackupPlan& plan) {
  return RunWithArgument(stage, *Host::BuildArgument(Factory(stage), plan));
}

StageOutcome LoadedLibrary::RunWithArgument(const Host::Stage& stage,
                                            const Por::View::Unit& argument) {
  // A new activity for each run, so a cancellation or a result does not carry over to the next
  // one.
  Host::Activity activity(&agent_.Components());
  return RunCommand(stage, argument, activity);
}

StageOutcome LoadedLibrary::Run(const Host::Stage& stage, const Host::BackupPlan& plan,
                                Host::Activity& activity) {
  return RunCommand(stage, *Host::BuildArgument(Factory(stage), plan), activity);
}

StageOutcome LoadedLibrary::RunCommand(const Host::Stage& stage, const Por::View::Unit& argument,
                                       Host::Activity& activity) {
  Common::Error error = Host::CreateCommand(Factory(stage), argument)->Run(activity);
  // The result is reached through the activity, which may end with the caller, so a copy is
  // returned. Without a result the outcome holds null.
  const Por::View::Unit* result = activity.Result();
  return {std::move(error),
          result ? Por::Util::CopyUnit(*result, Por::GetDefaultUnitFactory()) : nullptr};
}

}  // namespace Testing

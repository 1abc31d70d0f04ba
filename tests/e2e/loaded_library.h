#pragma once

#include "core/common/error.h"
#include "enterprise/common/por/unit.h"
#include "host/addon_host/stage_request.h"
#include "host/agent/activity.h"
#include "host/agent/agent.h"
#include "support/scripted_plugin.h"

namespace Testing {

// The built files.
extern const char kLibraryFile[];
extern const char kSqlitePluginFile[];
extern const char kUnrulyPluginFile[];

struct StageOutcome {
  Common::Error error;
  Por::UnitPtr result;  // Null when the stage failed.
};

// An agent with the built library in it, reached through dlopen alone:
//
//   LoadedLibrary library;
//   library.AddPlugin({.name = "app", .groups = {"a", "b"}});
//   const StageOutcome outcome = library.Run(Host::kPrepare, plan);
//
// Add the plug-ins first; afterwards any number of threads may run stages. Destroying it unloads
// the library, whose errors must be gone by then.
class LoadedLibrary {
 public:
  LoadedLibrary();

  Host::Agent& Agent() { return agent_; }
  Tol::CommandFactory& Factory(const Host::Stage& stage);

  void AddPlugin(PluginScript script);
  void LoadSqlitePlugin();
  void LoadUnrulyPlugin();

  // Creates a command and runs it. What either step throws passes through.
  StageOutcome Run(const Host::Stage& stage, const Host::BackupPlan& plan);
  StageOutcome RunWithArgument(const Host::Stage& stage, const Por::View::Unit& argument);
  // The same under an activity that the caller can cancel.
  StageOutcome Run(const Host::Stage& stage, const Host::BackupPlan& plan,
                   Host::Activity& activity);

 private:
  StageOutcome RunCommand(const Host::Stage& stage, const Por::View::Unit& argument,
                          Host::Activity& activity);

  Host::Agent agent_;
};

}  // namespace Testing

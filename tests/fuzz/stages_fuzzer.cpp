#include <sys/stat.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string_view>

#include "core/common/scope_exit.h"
#include "e2e/archive_files.h"
#include "e2e/loaded_library.h"
#include "enterprise/common/por/unit_blob.h"
#include "enterprise/common/por/utils.h"
#include "host/libraries/controls.h"
#include "support/files.h"
#include "support/interpose.h"

// The stages erase the directory that their argument names. So the input never chooses that, and
// should the library come by another path all the same, the program ends before it is touched.
namespace {

// Set while this thread runs a stage.
thread_local const std::filesystem::path* sandbox = nullptr;

const char* Confined(const char* path) {
  if (!sandbox) return path;
  const std::string_view name = path;
  const bool inside = name == sandbox->native() || name.starts_with(sandbox->native() + '/');
  if (inside && name.find("/..") == name.npos) return path;
  std::fprintf(stderr, "a stage reached for %s\n", path);
  std::abort();
}

class Stages {
 public:
  // The plug-ins act on no option: a real one would follow its paths out of the sandbox.
  Stages() {
    Host::SetLogThreshold(Common::TraceLevel::Assertion);
    library_.AddPlugin({.name = "app", .groups = {"a", "b.db", "Ü"}});
    library_.AddPlugin({.name = "other", .groups = {"a", ".c/d"}});
  }

  void RunAll(Por::Construction::Unit& argument) {
    // Only a composite has properties.
    if (Por::Util::IsComposite(argument)) {
      auto& factory = Por::GetDefaultUnitFactory();
      Por::Util::AddProperty(argument, "MetadataPath", factory.CreateString(metadata_.u16string()),
                             factory);
    }
    if (Succeeds(Host::kPrepare, argument)) Testing::ReadArchiveFiles(metadata_);
    if (Succeeds(Host::kAfterSnapshot, argument)) Testing::ReadArchiveFiles(metadata_);
    Succeeds(Host::kCommit, argument);
    Succeeds(Host::kDismiss, argument);
  }

 private:
  bool Succeeds(const Host::Stage& stage, const Por::View::Unit& argument) {
    sandbox = &metadata_;
    const Common::ScopeExit leave([] { sandbox = nullptr; });
    const Testing::StageOutcome outcome = library_.RunWithArgument(stage, argument);
    if (!outcome.error == !outcome.result) std::abort();
    Host::DescribeError(outcome.error);
    return !outcome.error;
  }

  const Testing::TempDir dir_;
  const std::filesystem::path metadata_ = dir_ / "metadata";
  Testing::LoadedLibrary library_;
};

}  // namespace

// A stage makes its files in a directory that it has put through these. The C library names their
// parameters with reserved identifiers.
// NOLINTBEGIN(readability-inconsistent-declaration-parameter-name)
INTERPOSED int unlink(const char* path) noexcept { return ORIGINAL(unlink)(Confined(path)); }
INTERPOSED int rmdir(const char* path) noexcept { return ORIGINAL(rmdir)(Confined(path)); }
INTERPOSED int mkdir(const char* path, mode_t mode) noexcept {
  return ORIGINAL(mkdir)(Confined(path), mode);
}
// NOLINTEND(readability-inconsistent-declaration-parameter-name)

// The input is a unit's blob. Whatever its argument, a stage throws nothing: it returns a readable
// error, or gives a result and leaves an archive whose index and files agree.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static Stages stages;

  Por::UnitPtr argument;
  try {
    argument = Por::Util::ReadUnitBlob(data, size, Por::GetDefaultUnitFactory());
  } catch (const Common::Error&) {
    // The reader has a target of its own.
  }
  if (argument) stages.RunAll(*argument);
  return 0;
}

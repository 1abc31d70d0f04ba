#include <fcntl.h>
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "core/common/guid.h"
#include "e2e/loaded_library.h"
#include "rows.h"
#include "support/files.h"

namespace Bench {
namespace {

constexpr int kGroups = 2000;

// The built library with two applications, each of which has its own metadata directory.
class Stages {
 public:
  Stages() {
    AddApplication("small", kGroups);
    AddApplication("large", 10 * kGroups);
  }

  std::filesystem::path Directory(const std::string& name) const { return scratch_ / name; }

  // Each run removes the files of the one before.
  void Prepare(const std::string& application) {
    const Host::BackupPlan plan{.metadata_path = Directory(application).u16string(),
                                .applications = {application}};
    Require(!library_.Run(Host::kPrepare, plan).error, "prepare failed");
  }

 private:
  void AddApplication(const std::string& name, int count) {
    std::vector<std::string> groups;
    for (int i = 0; i < count; ++i) groups.push_back("database-" + std::to_string(i));
    library_.AddPlugin({.name = name, .groups = groups});
  }

  Testing::TempDir scratch_;
  Testing::LoadedLibrary library_;
};

void CreateFile(const std::string& path, std::string_view contents, bool sync) {
  const int file = open(path.c_str(), O_RDWR | O_CREAT, 0644);
  struct flock whole = {};
  whole.l_type = F_WRLCK;
  Require(fcntl(file, F_SETLK, &whole) == 0 && ftruncate(file, 0) == 0 &&
              write(file, contents.data(), contents.size()) == std::ssize(contents) &&
              (!sync || fsync(file) == 0) && close(file) == 0,
          "cannot write a file");
}

}  // namespace

Contest Prepare() {
  const auto stages = std::make_shared<Stages>();
  stages->Prepare("small");
  const std::string index = Testing::ReadFile(stages->Directory("small") / "meta_info.xml");

  const std::filesystem::path directory = stages->Directory("reference");
  create_directory(directory);
  std::vector<std::string> paths(kGroups + 1);
  for (std::string& path : paths) {
    Common::Guid name;
    Common::GenerateGuid(name);
    path = directory / Common::FormatGuid(name);
    CreateFile(path, "old", false);
  }

  return {[stages] { stages->Prepare("small"); },
          [paths, index] {
            for (const std::string& path : paths) Require(unlink(path.c_str()) == 0, "no file");
            for (int i = 0; i < kGroups; ++i) CreateFile(paths[i], "database-1000", false);
            CreateFile(paths.back(), index, true);
          }};
}

Contest PrepareGrowth() {
  const auto stages = std::make_shared<Stages>();
  return {[stages] { stages->Prepare("large"); },
          [stages] {
            for (int i = 0; i < 10; ++i) stages->Prepare("small");
          }};
}

}  // namespace Bench

// An example of an application's plug-in: "sqlite", for a folder of SQLite databases.
//
// The option "Directory" names the folder. Each *.db in it is a group of the same name, with the
// database as its primary path and the write-ahead log as its secondary path.

#include <dirent.h>

#include <cerrno>
#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

#include "core/file/file_errors.h"
#include "core/file/unix/file_name_codec.h"
#include "database.h"
#include "enterprise/common/por/const_data_accessor.h"
#include "enterprise/common/por/value_access.h"
#include "enterprise/core/addons/impl/addon_impl.h"
#include "enterprise/dto/application_protection.h"
#include "enterprise/managers/app_backup/guest/addon.h"

namespace SqlitePlugin {
namespace {

namespace fs = std::filesystem;

constexpr Common::SourceFile kSource{"examples/sqlite_plugin/plugin"};

constexpr char kSchemaQuery[] =
    "SELECT sql || ';' FROM sqlite_schema WHERE sql NOT NULL ORDER BY rowid";
constexpr char kStateQuery[] =
    "SELECT 'schema_version=' || schema_version FROM pragma_schema_version UNION ALL "
    "SELECT 'page_count=' || page_count FROM pragma_page_count";

Common::String ToText(const fs::path& path) { return FileNameCodec::ToUtf16(path.native()); }

// The directory_iterator of libstdc++ 12 would end the agent's process when memory runs out.
std::vector<fs::path> ListDirectory(const fs::path& directory) {
  std::vector<fs::path> files;
  const std::unique_ptr<DIR, int (*)(DIR*)> stream(opendir(directory.c_str()), closedir);
  while (stream) {
    errno = 0;
    const dirent* const entry = readdir(stream.get());
    if (!entry) break;
    files.push_back(directory / entry->d_name);
  }
  if (const std::error_code error(errno, std::generic_category()); error) {
    throw fs::filesystem_error("cannot list", error);
  }
  return files;
}

// Files record their failures, so they are asked afterwards.
void SaveStream(AppAware::Archive& archive, const std::string& id, const std::string& contents) {
  const auto stream = archive.OpenStream(id, /*must_exist=*/false);
  stream->Write(contents.data(), contents.size());
  stream->Flush();
  if (stream->HasError()) throw stream->TakeError();
}

// One stage's work on the databases that the backup covers.
class SqliteSnapshot final : public AppAware::Snapshot {
 public:
  explicit SqliteSnapshot(fs::path directory) : directory_(std::move(directory)) {}

  void AddGroup(const std::string& group) override { groups_.push_back(group); }

  void GatherMetadata(AppAware::Archive& archive, AppAware::ProgressControl& progress) override {
    for (const std::string& group : groups_) {
      try {
        SaveStream(archive, group + ".schema", Open(group).Query(kSchemaQuery));
      } catch (const Common::Error& failure) {
        progress.OnGroupProcessed(group, failure);
        throw;
      }
      progress.OnGroupProcessed(group, Common::NoError);
    }
    archive.Close();
    progress.AddAdditionalContext({{u"sqlite.Databases", Common::DecimalText(groups_.size())}});
  }

  void AfterSnapshot(AppAware::Archive& archive) override {
    for (const std::string& group : groups_) {
      SaveStream(archive, group + ".state", Open(group).Query(kStateQuery));
    }
    archive.Close();
  }

  void Commit(const Drel::Dto::ApplicationProtectionParameters&) override {
    for (const std::string& group : groups_) Open(group, Database::Access::ReadWrite).Checkpoint();
  }

  void* PassThroughOperation(void*) override { return nullptr; }
  void ForwardedOperation(void*, void*) override {}

 private:
  Database Open(const std::string& group, Database::Access access = Database::Access::Read) const {
    return Database(directory_ / FileNameCodec::ToNative(Common::FromUtf8(group)), access);
  }

  const fs::path directory_;
  std::vector<std::string> groups_;
};

class SqliteAddOn final : public Core::AddOnImplBase<AppAware::AddOn> {
 public:
  std::string GetName() const override { return "sqlite"; }
  std::int32_t GetVersion() const override { return 1; }

  // The first call of a stage: nothing of an earlier one on this thread may carry over.
  void SetRuntime(Runtime::ComponentManager*) override { Directory().clear(); }

  // SQLite has no logins.
  void SetCredentials(const Common::Credentials&) override {}

  void SetApplicationOptions(const Drel::Dto::ApplicationOptions& options) override {
    const auto option = Por::ConstDataAccessor(&options.Branch()).Child("Specific");
    Directory() = FileNameCodec::ToNative(
        Por::Util::GetValue<Common::String>(option.Child("Directory").Unit()));
  }

  // Only Common::Error is a plug-in's failure; any other exception would end the whole stage.
  void DiscoverGroups(AppAware::Topology& topology) override try {
    Directory() = fs::canonical(Directory());
    for (const fs::path& file : ListDirectory(Directory())) {
      if (file.extension() != ".db" || !fs::is_regular_file(file)) continue;
      const auto group = topology.GetNewGroup(Common::ToUtf8(ToText(file.filename())));
      group->AddPrimaryPath(ToText(file));
      group->AddSecondaryPath(ToText(file) + u"-wal");
    }
  } catch (const fs::filesystem_error& error) {
    PathError::Make(Errors::Directory, u"The option 'Directory' names no readable folder.",
                    kSource.At("DiscoverGroups", __LINE__), Directory().c_str())
        .AddPosixError(error.code().value())
        .Throw();
  }

  std::unique_ptr<AppAware::Snapshot> CreateSnapshot() override {
    const std::lock_guard lock(mutex_);
    auto entry = directories_.extract(std::this_thread::get_id());
    return std::make_unique<SqliteSnapshot>(entry ? std::move(entry.mapped()) : fs::path());
  }

 private:
  // That of the stage which the calling thread is setting up: stages may run side by side.
  fs::path& Directory() {
    const std::lock_guard lock(mutex_);
    return directories_[std::this_thread::get_id()];
  }

  std::mutex mutex_;
  std::map<std::thread::id, fs::path> directories_;
};

}  // namespace
}  // namespace SqlitePlugin

extern "C" __attribute__((visibility("default"))) void LoadAddons(Core::AddonSink* sink) {
  Core::OfferAddon(*sink, std::make_unique<SqlitePlugin::SqliteAddOn>());
}

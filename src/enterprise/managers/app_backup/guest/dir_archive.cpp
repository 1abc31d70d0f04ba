#include "enterprise/managers/app_backup/guest/dir_archive.h"

#include <utility>

#include "core/common/format_message.h"
#include "core/common/guid.h"
#include "core/common/messages.h"
#include "core/file/file_errors.h"
#include "enterprise/managers/app_backup/guest/archive_index.h"
#include "enterprise/managers/app_backup/guest/errors.h"

namespace AppAware {
namespace {

constexpr Common::SourceFile kSource{"enterprise/managers/app_backup/guest/dir_archive"};
constexpr char16_t kIndexFileName[] = u"meta_info.xml";
constexpr std::uint32_t kArchiveCapabilities = 8;

Common::Error MakeOpenError(const std::string& id, Common::LineTag location,
                            const Common::Error& cause) {
  return Common::Error(
             Errors::OpenMetadata,
             Common::FormatMessageOneArg(Messages::CannotOpenMetadata, ShowName(id).c_str()),
             location)
      .SetSubError(cause);
}

Common::Error MakeSaveError(const Common::Error& cause) {
  return Common::Error(Errors::SaveMetadata, Messages::CannotSaveMetadata, kSource.At("Flush", 324))
      .SetSubError(cause);
}

Common::String NewFileName() {
  Common::Guid guid;
  Common::GenerateGuid(guid);
  return Common::WidenText(Common::FormatGuid(guid));
}

template <class Map>
std::set<std::string> KeysOf(const Map& map) {
  std::set<std::string> keys;
  for (const auto& entry : map) keys.insert(keys.end(), entry.first);
  return keys;
}

class FullReadOnlyArchiveImpl : public virtual FullReadOnlyArchive {
 public:
  explicit FullReadOnlyArchiveImpl(std::unique_ptr<i_dir> dir) : read_dir_(std::move(dir)) {
    if (const auto file = Own(read_dir_->OpenForRead(kIndexFileName, kLockWholeFile))) {
      index_ = ReadArchiveIndex(*file);
    }
  }

  std::set<std::string> GetApplications() const override { return KeysOf(index_); }
  std::unique_ptr<ReadOnlyArchive> GetReadOnlyArchive(const std::string& application) override;

  std::set<std::string> GetStreamNames(const std::string& application) const {
    const auto streams = index_.find(application);
    return streams == index_.end() ? std::set<std::string>() : KeysOf(streams->second);
  }

  std::unique_ptr<i_file> GetStream(const std::string& application, const std::string& id) {
    const char16_t* file_name = FindFileName(application, id);
    if (!file_name) return nullptr;

    auto file = Own(read_dir_->OpenForRead(file_name, kLockWholeFile));
    if (const Common::Error failure = read_dir_->TakeError()) {
      throw MakeOpenError(id, kSource.At("GetStream", 220), failure);
    }
    return file;
  }

 protected:
  // Null when the stream has no file.
  const char16_t* FindFileName(const std::string& application, const std::string& id) const {
    const auto streams = index_.find(application);
    if (streams == index_.end()) return nullptr;
    const auto stream = streams->second.find(id);
    if (stream == streams->second.end() || stream->second.empty()) return nullptr;
    return stream->second.c_str();
  }

  ArchiveIndex index_;

 private:
  const std::unique_ptr<i_dir> read_dir_;
};

class DirectoryArchive final : public FullReadOnlyArchiveImpl, public ArchiveStorage {
 public:
  DirectoryArchive(std::unique_ptr<i_dir> read_dir, std::unique_ptr<rio_dir> write_dir)
      : FullReadOnlyArchiveImpl(std::move(read_dir)), write_dir_(std::move(write_dir)) {}

  std::unique_ptr<Archive> GetArchive(const std::string& application) override;

  void Flush() override {
    const auto file = Own(write_dir_->Create(kIndexFileName, kLockWholeFile, nullptr));
    if (const Common::Error failure = write_dir_->TakeError()) throw MakeSaveError(failure);

    WriteArchiveIndex(index_, *file);
    if (const Common::Error failure = file->TakeError()) throw MakeSaveError(failure);
  }

  std::unique_ptr<rio_file> OpenStream(const std::string& application, const std::string& id,
                                       bool must_exist) {
    try {
      const Common::LineTag location = kSource.At("OpenStream", __LINE__);
      if (Common::Error refusal = CheckApplicationName(application, location)) refusal.Throw();
      if (Common::Error refusal = CheckIndexedName(id, location)) refusal.Throw();
      if (const char16_t* file_name = FindFileName(application, id)) {
        return Checked(write_dir_->OpenForReadWrite(file_name, kLockWholeFile));
      }
      if (must_exist) throw MakeFileError(FileErrors::NotFound, kSource.At("OpenStream", 309));
      return CreateStream(application, id);
    } catch (const Common::Error& failure) {
      throw MakeOpenError(id, kSource.At("OpenStream", 317), failure);
    }
  }

 private:
  // Takes over the file that the write directory has just opened, or throws why it could not.
  std::unique_ptr<rio_file> Checked(rio_file* opened) {
    auto file = Own(opened);
    if (const Common::Error failure = write_dir_->TakeError()) failure.Throw();
    return file;
  }

  // The file comes first, so that the index never names one that was not made.
  std::unique_ptr<rio_file> CreateStream(const std::string& application, const std::string& id) {
    Common::String file_name = NewFileName();
    auto file = Checked(write_dir_->Create(file_name.c_str(), kLockWholeFile, nullptr));
    if (const auto streams = index_.find(application); streams != index_.end()) {
      streams->second.insert_or_assign(id, std::move(file_name));
    } else {
      index_.emplace(application, StreamIndex{{id, std::move(file_name)}});
    }
    return file;
  }

  const std::unique_ptr<rio_dir> write_dir_;
};

class ReadOnlyArchiveFilter final : public ReadOnlyArchive {
 public:
  ReadOnlyArchiveFilter(FullReadOnlyArchiveImpl& archive, std::string application)
      : archive_(archive), application_(std::move(application)) {}

  std::unique_ptr<i_file> GetStream(const std::string& id) override {
    return archive_.GetStream(application_, id);
  }
  std::set<std::string> GetStreamNames() const override {
    return archive_.GetStreamNames(application_);
  }

 private:
  FullReadOnlyArchiveImpl& archive_;
  const std::string application_;
};

class ArchiveFilter final : public Archive {
 public:
  ArchiveFilter(DirectoryArchive& archive, std::string application)
      : archive_(archive), application_(std::move(application)) {}

  std::unique_ptr<rio_file> OpenStream(const std::string& id, bool must_exist) override {
    return archive_.OpenStream(application_, id, must_exist);
  }
  void Close() override {}
  std::uint32_t GetCapabilities() const override { return kArchiveCapabilities; }

 private:
  DirectoryArchive& archive_;
  const std::string application_;
};

std::unique_ptr<ReadOnlyArchive> FullReadOnlyArchiveImpl::GetReadOnlyArchive(
    const std::string& application) {
  return std::make_unique<ReadOnlyArchiveFilter>(*this, application);
}

std::unique_ptr<Archive> DirectoryArchive::GetArchive(const std::string& application) {
  return std::make_unique<ArchiveFilter>(*this, application);
}

}  // namespace

std::unique_ptr<ArchiveStorage> CreateDirectoryArchive(std::unique_ptr<rio_dir> dir) {
  auto read_dir = Own(dir->OpenDir(u"."));
  EnsureValidFileObject(read_dir.get(), *dir, kSource.At("CreateDirectoryArchive", __LINE__));
  return std::make_unique<DirectoryArchive>(std::move(read_dir), std::move(dir));
}

void RemoveArchiveIndex(rio_dir& dir) {
  dir.Remove(kIndexFileName);
  const Common::Error failure = dir.TakeError();
  if (failure && !failure.Contains(FileErrors::NotFound)) throw MakeSaveError(failure);
}

}  // namespace AppAware

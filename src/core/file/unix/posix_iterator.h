#pragma once

#include <dirent.h>
#include <sys/stat.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "core/common/text.h"
#include "core/file/unix/posix_dir.h"

// Answers the questions about an entry from its lstat status, so a link is never followed. When the
// status cannot be had, the answer is the interface's default and the iterator holds the error.
class posix_dir::stat_iterator : public i_dir::iterator {
 public:
  file_identifier* GetIdentifier() override;
  const char16_t* GetName() override;
  std::uint64_t GetSize() override;
  std::uint64_t GetAllocatedSize() override;
  EntryKind GetType() override;
  std::uint64_t GetModificationTime() override;
  std::uint64_t GetChangeTime() override;
  std::uint64_t GetAccessTime() override;
  std::uint32_t GetUnixMode() override;
  bool IsHidden() override;
  std::uint32_t GetUnixOwner() override;
  std::uint32_t GetUnixGroup() override;
  std::uint32_t GetLinkCount() override;
  std::uint32_t GetDeviceMajor() override;
  std::uint32_t GetDeviceMinor() override;
  std::uint64_t GetInode() override;
  const char16_t* GetLinkTarget() override;  // As it is stored in the link.

  virtual const char* GetNativeName() = 0;  // Null when there is no entry.
  // Each of these two leaves its result ready, or an error pending.
  virtual void StatFile() = 0;
  virtual void AcquireAllocatedSize();

  // For a link, its own path; after GetLinkTarget, the path that it leads to.
  const std::string& LinkPath() const { return entry_.link_path; }

 protected:
  void DoStat(const std::string& path);
  bool HasStatus() const { return entry_.status.has_value(); }
  void ForgetEntry() { entry_ = Entry(); }

 private:
  enum class LinkState { Unread, Read, Unreadable };

  struct Entry {
    Common::String name;
    Common::String link_target;
    std::optional<struct stat> status;
    std::string link_path;
    LinkState link_state = LinkState::Unread;
    std::optional<std::uint64_t> allocated_size;
  };

  bool Stat();
  bool ReadLink();

  Entry entry_;
};

// Presents one path as the only entry. The status is read once, by the constructor.
class posix_dir::self_iterator final : public stat_iterator {
 public:
  explicit self_iterator(std::string path);

  void Next() override;
  const char* GetNativeName() override;
  void StatFile() override;

 private:
  const std::string path_;
};

// Walks a directory, without "." and "..". Every question reads the status afresh, except that the
// kind comes with the listing on most file systems.
class posix_dir::iterator final : public stat_iterator {
 public:
  struct StreamCloser {
    void operator()(DIR* stream) const { closedir(stream); }
  };
  using Stream = std::unique_ptr<DIR, StreamCloser>;

  iterator(const std::string& path, Stream stream);

  void Next() override;
  EntryKind GetType() override;
  const char* GetNativeName() override { return current_ ? current_->d_name : nullptr; }
  void StatFile() override;
  void AcquireAllocatedSize() override;

 private:
  bool RequireEntry(Common::LineTag location);

  const std::string prefix_;
  const Stream stream_;
  const dirent* current_ = nullptr;
  const self_iterator directory_;  // As it was when the walk began.
};

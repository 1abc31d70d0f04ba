#include "enterprise/managers/qado/guest/topology/topology_factory.h"

#include <algorithm>
#include <cstdint>
#include <map>
#include <utility>

#include "core/common/format_message.h"
#include "core/common/messages.h"
#include "core/file/glob.h"
#include "core/file/unix/posix_dir.h"
#include "enterprise/managers/app_backup/guest/errors.h"

namespace AppAware {
namespace {

constexpr Common::SourceFile kSource{"enterprise/managers/qado/guest/topology/topology_factory"};

constexpr std::uint32_t kMaskFlags =
    Common::GlobFlags::NoEscape | Common::GlobFlags::LeadingPeriod |
    Common::GlobFlags::LeadingDirectory | Common::GlobFlags::FoldCase;

using Texts = std::vector<Common::String>;

struct GroupPaths {
  Texts primary;
  Texts secondary;
};

// Holds its own paths, so a plug-in that keeps it beyond the collection does no harm.
class PlixFileGroup final : public FileGroup {
 public:
  void AddPrimaryPath(const Common::String& path) override { paths_.primary.push_back(path); }
  void AddSecondaryPath(const Common::String& path) override { paths_.secondary.push_back(path); }

  const GroupPaths& Paths() const { return paths_; }

 private:
  GroupPaths paths_;
};

class MaskList {
 public:
  explicit MaskList(Texts masks) : masks_(std::move(masks)) {
    // The matcher does the same to the paths.
    for (Common::String& mask : masks_) std::replace(mask.begin(), mask.end(), u'\\', u'/');
  }

  bool IsEmpty() const { return masks_.empty(); }

  bool GroupPathListsMatch(const GroupPaths& group) const {
    return IsFilePathMatchesMask(group.primary) && IsFilePathMatchesMask(group.secondary);
  }

 private:
  static bool MatchPathMask(const char16_t* path, const Common::String& mask, const i_dir& dir) {
    return Common::GlobMatchPath(path, mask.c_str(), kMaskFlags, &dir);
  }

  bool MatchNameMask(const Common::String& path, const Common::String& mask) const {
    const char16_t* name = path.c_str();
    const auto parent = Own(current_dir_->OpenContainingDir(name));
    EnsureValidFileObject(parent.get(), *current_dir_, kSource.At("IsFilePathMatchesMask", 69));
    return MatchPathMask(name, mask, *parent);
  }

  bool IsFilePathMatchesMask(const Texts& paths) const {
    for (const Common::String& path : paths) {
      for (const Common::String& mask : masks_) {
        if (MatchPathMask(path.c_str(), mask, *current_dir_) || MatchNameMask(path, mask)) {
          return true;
        }
      }
    }
    return paths.empty();
  }

  Texts masks_;
  const std::unique_ptr<i_dir> current_dir_ = OpenCurrentDir();
};

class GroupsFilter {
 public:
  virtual bool Accept(const GroupPaths& group) const = 0;
  virtual ~GroupsFilter() = default;
};

class ExclusionsGroupsFilter final : public GroupsFilter {
 public:
  explicit ExclusionsGroupsFilter(Texts masks) : masks_(WithoutEmpty(std::move(masks))) {}

  bool Accept(const GroupPaths& group) const override {
    return masks_.IsEmpty() || !masks_.GroupPathListsMatch(group);
  }

 private:
  // An unreadable mask arrives empty. As a pattern it would match every absolute path, and the
  // backup would lose all its groups without a word.
  static Texts WithoutEmpty(Texts masks) {
    std::erase_if(masks, [](const Common::String& mask) { return *mask.c_str() == u'\0'; });
    return masks;
  }

  const MaskList masks_;
};

class InclusionsGroupsFilter final : public GroupsFilter {
 public:
  explicit InclusionsGroupsFilter(Texts masks) : masks_(std::move(masks)) {}

  bool Accept(const GroupPaths& group) const override {
    return masks_.IsEmpty() || masks_.GroupPathListsMatch(group);
  }

 private:
  const MaskList masks_;
};

class CompositeGroupsFilter final : public GroupsFilter {
 public:
  CompositeGroupsFilter(const Texts& exclusion_masks, const Texts& inclusion_masks)
      : exclusions_(exclusion_masks), inclusions_(inclusion_masks) {}

  bool Accept(const GroupPaths& group) const override {
    return exclusions_.Accept(group) && inclusions_.Accept(group);
  }

 private:
  const ExclusionsGroupsFilter exclusions_;
  const InclusionsGroupsFilter inclusions_;
};

class SimpleFileGroupCollection final : public FileGroupCollection {
 public:
  explicit SimpleFileGroupCollection(std::unique_ptr<GroupsFilter> filter)
      : filter_(std::move(filter)) {}

  std::shared_ptr<FileGroup> GetNewGroup(const std::string& name) override {
    const auto [entry, is_new] = groups_.try_emplace(name, std::make_shared<PlixFileGroup>());
    if (!is_new) {
      throw Common::Error(
          Errors::DuplicateGroup,
          Common::FormatMessageOneArg(Messages::DuplicateMetadataGroup, name.c_str()),
          kSource.At("GetNewGroup", 367));
    }
    return entry->second;
  }

  std::set<std::string> GetAcceptedGroupNames() const override {
    std::set<std::string> names;
    for (const auto& [name, group] : groups_) {
      if (filter_->Accept(group->Paths())) names.insert(names.end(), name);
    }
    return names;
  }

 private:
  const std::unique_ptr<GroupsFilter> filter_;
  std::map<std::string, std::shared_ptr<PlixFileGroup>> groups_;
};

}  // namespace

std::shared_ptr<FileGroupCollection> MakeFileGroupCollection(const Texts& exclusion_masks,
                                                             const Texts& inclusion_masks) {
  return std::make_shared<SimpleFileGroupCollection>(
      std::make_unique<CompositeGroupsFilter>(exclusion_masks, inclusion_masks));
}

}  // namespace AppAware

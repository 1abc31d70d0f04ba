#pragma once

#include <memory>
#include <set>
#include <string>
#include <vector>

#include "core/common/non_copyable.h"
#include "core/common/text.h"
#include "enterprise/managers/app_backup/guest/topology.h"

namespace AppAware {

// The groups that one plug-in declares, and the masks' verdict on them. For one thread at a time.
class FileGroupCollection : Common::NonCopyable {
 public:
  virtual ~FileGroupCollection() = default;

  // Throws when there is a group of that name already.
  virtual std::shared_ptr<FileGroup> GetNewGroup(const std::string& name) = 0;

  // The groups that do not match the exclusion masks and do match the inclusion masks. A list
  // without masks lets every group pass.
  virtual std::set<std::string> GetAcceptedGroupNames() const = 0;
};

// A mask is a path pattern with either kind of slash. It is held against each whole path and
// against its last component, ignoring case. An empty exclusion mask excludes nothing.
std::shared_ptr<FileGroupCollection> MakeFileGroupCollection(
    const std::vector<Common::String>& exclusion_masks,
    const std::vector<Common::String>& inclusion_masks);

}  // namespace AppAware

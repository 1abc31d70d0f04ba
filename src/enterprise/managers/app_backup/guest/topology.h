#pragma once

#include <memory>
#include <string>

#include "core/common/text.h"

namespace AppAware {

// The files of one thing that an application backs up as a whole, such as a database.
//
// The backup plan's masks select whole groups: a group matches when each of its two lists is empty
// or holds a path that matches.
class FileGroup {
 public:
  virtual ~FileGroup() = default;

  virtual void AddPrimaryPath(const Common::String& path) = 0;
  virtual void AddSecondaryPath(const Common::String& path) = 0;
};

// Where a plug-in declares its groups. It and its groups are valid only inside DiscoverGroups().
class Topology {
 public:
  virtual ~Topology() = default;

  // `name` is UTF-8. Throws when the plug-in has declared it already.
  virtual std::shared_ptr<FileGroup> GetNewGroup(const std::string& name) = 0;
};

}  // namespace AppAware

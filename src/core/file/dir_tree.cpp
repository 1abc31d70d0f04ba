#include "core/file/dir_tree.h"

#include <memory>
#include <utility>
#include <vector>

#include "core/common/text.h"
#include "core/file/file_errors.h"

namespace {

// Creates `dir` alone. That it is there already is no failure.
Common::Error CreateSelf(rio_dir& dir, const AccessRights* rights) {
  dir.CreateDir(u".", rights);
  Common::Error error = dir.TakeError();
  return error.Contains(FileErrors::AlreadyExists) ? Common::Error() : error;
}

// The parent of `dir`, or null at the top.
std::unique_ptr<rio_dir> OpenParent(rio_dir& dir) {
  auto parent = Own(dir.OpenDir(u".."));
  if (!parent || parent->CompareLocation(&dir) != i_dir::Location::Inside) return nullptr;
  const char16_t* const path = parent->GetDirectoryPath();
  return path && *path ? std::move(parent) : nullptr;
}

bool IsOpaqueDirectory(EntryKind kind) {
  return kind == EntryKind::OpaqueDirectory1 || kind == EntryKind::OpaqueDirectory2;
}

// Depth first, on a stack of its own: a tree may be deeper than the thread's stack allows.
class TreeRemover {
 public:
  Common::Error Remove(rio_dir& root, bool keep_root) {
    if (keep_root || !IsOpaque(root)) Expand(root);
    while (!stack_.empty()) {
      rio_dir& dir = *stack_.back().dir;
      if (std::exchange(stack_.back().expanded, true)) {
        RemoveSelf(dir);
        stack_.pop_back();
      } else {
        Expand(dir);
      }
    }
    if (!keep_root) RemoveSelf(root);
    return first_error_;
  }

 private:
  struct Subdirectory {
    std::unique_ptr<rio_dir> dir;
    bool expanded;
  };

  static bool IsOpaque(rio_dir& dir) {
    const auto self = Own(dir.GetSelfIterator());
    return self && !self->HasError() && IsOpaqueDirectory(self->GetType());
  }

  // Stacks the subdirectories of `dir` and, once the listing is closed, removes its other entries.
  void Expand(rio_dir& dir) {
    auto entry = Own(dir.GetIterator());
    if (!entry) return Collect(dir);

    std::vector<Common::String> names;
    for (; !entry->HasError(); entry->Next()) {
      const EntryKind kind = entry->GetType();
      if (kind < EntryKind::Directory) {
        names.emplace_back(entry->GetName());
      } else if (kind == EntryKind::Directory || IsOpaqueDirectory(kind)) {
        if (auto subdirectory = Own(dir.OpenDir(entry.get()))) {
          stack_.push_back({std::move(subdirectory), IsOpaqueDirectory(kind)});
        } else {
          Collect(dir);
        }
      }
    }
    entry.reset();

    for (const Common::String& name : names) {
      dir.Remove(name.c_str());
      Collect(dir);
    }
  }

  void RemoveSelf(rio_dir& dir) {
    dir.RemoveDir(u".");
    Collect(dir);
  }

  void Collect(rio_dir& dir) {
    if (!first_error_) first_error_ = dir.TakeError();
  }

  std::vector<Subdirectory> stack_;
  Common::Error first_error_;
};

}  // namespace

Common::Error CreateDirectoryPath(rio_dir& dir, const AccessRights* rights) {
  if (Own(dir.GetSelfIterator())) return {};

  // Up to the first directory that can be created, then down again.
  std::vector<std::unique_ptr<rio_dir>> ancestors;
  const auto highest = [&]() -> rio_dir& { return ancestors.empty() ? dir : *ancestors.back(); };

  while (Common::Error error = CreateSelf(highest(), rights)) {
    auto parent = OpenParent(highest());
    if (!parent) return error;
    ancestors.push_back(std::move(parent));
  }
  while (!ancestors.empty()) {
    ancestors.pop_back();
    if (Common::Error error = CreateSelf(highest(), rights)) return error;
  }
  return {};
}

Common::Error RemoveDirectoryTree(rio_dir& root, bool keep_root) {
  return TreeRemover().Remove(root, keep_root);
}

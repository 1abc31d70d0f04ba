#pragma once

#include <memory>
#include <optional>
#include <string>

#include "core/common/text.h"
#include "core/include/file/dir.h"

// The identifier of a POSIX entry: its name in both encodings. Clones share the names, which never
// change, and may live on different threads.
class the_identifier final : public file_identifier {
 public:
  // Either may be null. Without a native name it identifies nothing.
  the_identifier(const char16_t* name, const char* native_name);

  the_identifier* Clone() const override;

  const char16_t* Name() const { return names_ ? names_->name.c_str() : u""; }
  const char* NativeName() const {
    return names_ && names_->native ? names_->native->c_str() : nullptr;
  }

  // Null also for no identifier and for one of another kind.
  static const char* NativeNameOf(const file_identifier* identifier);

 private:
  struct Names {
    Common::String name;
    std::optional<std::string> native;
  };

  std::shared_ptr<const Names> names_;  // Null when there is neither name.
};

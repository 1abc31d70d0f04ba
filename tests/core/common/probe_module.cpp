// A module with its own copy of the core layer.

#include <string>

#include "core/common/error_kind.h"
#include "core/common/guid.h"
#include "core/common/messages.h"
#include "core/common/module_path.h"
#include "core/common/timeout.h"

#pragma GCC visibility push(default)
extern "C" {

void ProbeThrow() {
  using PathError = Common::ErrorKind<Common::NarrowField<"path">>;
  const Common::LineTag location = Common::SourceFile("probe").At("ProbeThrow", 3);
  throw PathError::Make(0x40011, Messages::FileNotFound, location, "/a/b").AddPosixError(2);
}

void ProbePath(std::string& narrow, Common::String& wide) {
  narrow = Common::GetOwnModulePath();
  wide = Common::GetOwnModulePathWide();
}

void ProbeGuid() {
  Common::Guid guid;
  Common::GenerateGuid(guid);
}

void ProbeTimeout() {
  const Common::Timeout timeout([](void*) { return 0U; }, nullptr, 0, true);
}
}
#pragma GCC visibility pop

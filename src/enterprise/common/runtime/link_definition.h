#pragma once

#include <cstdint>
#include <memory>

#include "core/common/non_copyable.h"
#include "core/common/text.h"
#include "ext/include/binding/access_point.h"
#include "ext/include/runtime/connectivity_provider.h"

namespace Runtime {

// Where a command declares the machines that it will talk to. Nothing is connected yet, and each
// operation answers the name of the new link.
class LinkDefinition : Common::NonCopyable {
 public:
  virtual ~LinkDefinition() = default;

  virtual Common::String ByLogon(std::int32_t number, const Common::String& machine,
                                 const LogonRecord& logon) = 0;
  virtual Common::String ByExplicitLogon(std::int32_t number, const Common::String& machine,
                                         const LogonRecord& logon) = 0;
  virtual Common::String ByCertificate(std::int32_t number, const Common::String& machine,
                                       const std::shared_ptr<Certificate>& certificate) = 0;
  virtual Common::String ByTrustedCertificate(std::int32_t number,
                                              const Common::String& machine) = 0;
};

// A declared link.
class HostServiceAccessor : Common::NonCopyable {
 public:
  virtual ~HostServiceAccessor() = default;

  // Connects anew at each call. The agent's exceptions pass through.
  virtual Binding::AccessPointPtr GetAccessPoint() const = 0;
};

}  // namespace Runtime

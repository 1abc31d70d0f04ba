#pragma once

#include <cstdint>
#include <memory>

#include "core/common/text.h"
#include "ext/include/binding/access_point.h"
#include "ext/include/runtime/component_manager.h"

// How the agent reaches other machines. Every operation may throw Common::Error.
namespace Runtime {

struct LogonRecord {
  Common::String UserName;
  Common::String Password;
};

// Only the agent knows what it holds.
class Certificate;

class AccessPointBinder {
 public:
  virtual ~AccessPointBinder() = default;

  virtual Binding::AccessPointPtr Bind() = 0;
};

// One machine, with the four ways to authenticate to it.
class MachineConnector {
 public:
  virtual ~MachineConnector() = default;

  virtual std::unique_ptr<AccessPointBinder> ByLogon(const LogonRecord& logon) = 0;
  virtual std::unique_ptr<AccessPointBinder> ByExplicitLogon(const LogonRecord& logon) = 0;
  virtual std::unique_ptr<AccessPointBinder> ByTrustedCertificate() = 0;
  virtual std::unique_ptr<AccessPointBinder> ByCertificate(
      const std::shared_ptr<Certificate>& certificate) = 0;
};

class ConnectivityProvider {
 public:
  static constexpr ComponentId kComponentId = 185;

  virtual ~ConnectivityProvider() = default;

  virtual std::unique_ptr<MachineConnector> OpenMachine(std::int32_t number,
                                                        const Common::String& machine) = 0;
};

}  // namespace Runtime

/*
 * Grants every logon without contacting a machine: the connector makes a binder for whichever
 * logon is asked for, and each Bind makes a new session. Logon records, certificates, the machine
 * name and the number are all ignored, so no credentials are refused here. Nothing is shared
 * between the objects, and each belongs to the caller who receives it.
 */
#include "host/agent/connectivity_provider.h"

#include "core/common/guid.h"

namespace Host {
namespace {

class Session final : public Binding::AccessPoint {
 public:
  // The identifier is made once and kept, so repeated calls of GetSessionId on one session agree.
  Session() { Common::GenerateGuid(id_); }

  void Reserved1() override {}
  void Reserved2() override {}
  void Reserved3() override {}
  void Reserved4() override {}
  void Reserved5() override {}
  void Reserved6() override {}
  void Reserved7() override {}
  void Reserved8() override {}
  Common::Guid GetSessionId() const override { return id_; }

 private:
  Common::Guid id_;
};

class Binder final : public Runtime::AccessPointBinder {
 public:
  Binding::AccessPointPtr Bind() override { return std::make_shared<Session>(); }
};

class Connector final : public Runtime::MachineConnector {
 public:
  using BinderPtr = std::unique_ptr<Runtime::AccessPointBinder>;

  BinderPtr ByLogon(const Runtime::LogonRecord&) override { return std::make_unique<Binder>(); }
  BinderPtr ByExplicitLogon(const Runtime::LogonRecord&) override {
    return std::make_unique<Binder>();
  }
  BinderPtr ByTrustedCertificate() override { return std::make_unique<Binder>(); }
  BinderPtr ByCertificate(const std::shared_ptr<Runtime::Certificate>&) override {
    return std::make_unique<Binder>();
  }
};

}  // namespace

ConnectivityProvider::ConnectivityProvider() { Register<Runtime::ConnectivityProvider>(this); }

std::unique_ptr<Runtime::MachineConnector> ConnectivityProvider::OpenMachine(
    std::int32_t, const Common::String&) {
  return std::make_unique<Connector>();
}

}  // namespace Host

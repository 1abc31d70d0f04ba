#include "enterprise/common/tol/command/machine_links.h"

#include <cstdint>
#include <tuple>
#include <utility>

#include "core/common/guid.h"
#include "core/common/trace.h"
#include "enterprise/common/tol/command/source.h"
#include "ext/include/logging/log.h"

namespace Tol {
namespace {

using Binder = std::unique_ptr<Runtime::AccessPointBinder>;
using Connector = Runtime::MachineConnector;

// Where a link leads.
struct Target {
  Runtime::ConnectivityProvider& provider;
  std::int32_t number;
  Common::String machine;
};

void LogSession(const Common::Guid& session) {
  Logging::LineTag tag{};
  Logging_BuildLineTag(&tag, kCommandSource.Path(),
                       "virtual Binding::AccessPointPtr "
                       "Tol::{anonymous}::AccessPointProviderBase::GetAccessPoint() const",
                       188);
  Logging::Log(Common::TraceLevel::Diagnostic, nullptr, tag,
               "AccessPointProviderBase::GetAccessPoint, Session=%s",
               Common::FormatGuid(session).c_str());
}

class AccessPointProviderBase : public Runtime::HostServiceAccessor {
 public:
  explicit AccessPointProviderBase(Target target) : target_(std::move(target)) {}

  Binding::AccessPointPtr GetAccessPoint() const override {
    const auto connector = target_.provider.OpenMachine(target_.number, target_.machine);
    const Binder binder = MakeBinder(*connector);
    Binding::AccessPointPtr access_point = binder->Bind();
    LogSession(access_point->GetSessionId());
    return access_point;
  }

 private:
  virtual Binder MakeBinder(Connector& connector) const = 0;

  const Target target_;
};

// Authenticates by calling `Operation` of the connector with a copy of the declared proof, if any.
template <auto Operation, class... Proof>
class AccessPointProvider final : public AccessPointProviderBase {
 public:
  explicit AccessPointProvider(Target target, const Proof&... proof)
      : AccessPointProviderBase(std::move(target)), proof_(proof...) {}

 private:
  Binder MakeBinder(Connector& connector) const override {
    return std::apply([&](const Proof&... proof) { return (connector.*Operation)(proof...); },
                      proof_);
  }

  const std::tuple<Proof...> proof_;
};

using LogonBasedProvider = AccessPointProvider<&Connector::ByLogon, Runtime::LogonRecord>;
using ExplicitLogonBasedProvider =
    AccessPointProvider<&Connector::ByExplicitLogon, Runtime::LogonRecord>;
using TrustedCertificateBasedProvider = AccessPointProvider<&Connector::ByTrustedCertificate>;
using CertificateBasedProvider =
    AccessPointProvider<&Connector::ByCertificate, std::shared_ptr<Runtime::Certificate>>;

class MachineLinkStorage final : public Runtime::LinkDefinition {
 public:
  explicit MachineLinkStorage(Runtime::ConnectivityProvider& provider) : provider_(provider) {}

  Common::String ByLogon(std::int32_t number, const Common::String& machine,
                         const Runtime::LogonRecord& logon) override {
    return Add<LogonBasedProvider>(number, machine, logon);
  }
  Common::String ByExplicitLogon(std::int32_t number, const Common::String& machine,
                                 const Runtime::LogonRecord& logon) override {
    return Add<ExplicitLogonBasedProvider>(number, machine, logon);
  }
  Common::String ByCertificate(std::int32_t number, const Common::String& machine,
                               const std::shared_ptr<Runtime::Certificate>& certificate) override {
    return Add<CertificateBasedProvider>(number, machine, certificate);
  }
  Common::String ByTrustedCertificate(std::int32_t number, const Common::String& machine) override {
    return Add<TrustedCertificateBasedProvider>(number, machine);
  }

  MachineLinks TakeLinks() { return std::move(links_); }

 private:
  template <class Provider, class... Proof>
  Common::String Add(std::int32_t number, const Common::String& machine, const Proof&... proof) {
    auto link = std::make_shared<Provider>(Target{provider_, number, machine}, proof...);
    Common::String name = Common::DecimalText(++declarations_);
    links_.insert_or_assign(name, std::move(link));
    return name;
  }

  Runtime::ConnectivityProvider& provider_;
  MachineLinks links_;
  std::uint32_t declarations_ = 0;
};

}  // namespace

MachineLinks CollectMachineLinks(Runtime::ConnectivityProvider& provider,
                                 const std::function<void(Runtime::LinkDefinition&)>& declare) {
  MachineLinkStorage storage(provider);
  declare(storage);
  return storage.TakeLinks();
}

}  // namespace Tol

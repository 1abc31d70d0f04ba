/*
 * Checks that running a command merely defines its machine links, and that a connection is opened
 * when a link is asked for its access point. A fake provider, put into the agent's component
 * table, writes down the machine, its number and the kind of logon, and leaves the actual binding
 * to the host's own provider. The tests take the links from the command by name after a run and
 * compare the recorded strings, the agent's log and the error code.
 */
#include <string>
#include <vector>

#include "agent_log.h"
#include "fixture.h"

class Runtime::Certificate {
 public:
  std::string subject = "subject";
};

namespace Tol::Test {
namespace {

using testing::ElementsAre;
using testing::HasSubstr;

// Notes what is asked of the agent's provider, and the way in which it is asked.
class ObservedConnectivity final : public Runtime::ConnectivityProvider,
                                   public Common::DynamicCasterImpl {
 public:
  ObservedConnectivity() { Register<Runtime::ConnectivityProvider>(this); }

  std::unique_ptr<Runtime::MachineConnector> OpenMachine(std::int32_t number,
                                                         const Common::String& machine) override {
    // Throws before anything is recorded, so a failed opening leaves no entry in calls.
    if (machine == u"down") throw MakeError(7);
    // The connector keeps a reference to the new string so that it can append the way later.
    // Growth of the vector ends that reference, so a connector has to be used before the next
    // machine is opened.
    return std::make_unique<Connector>(
        calls.emplace_back(Common::ToUtf8(machine) + ":" + std::to_string(number)));
  }

  std::vector<std::string> calls;

 private:
  class Connector final : public Runtime::MachineConnector {
   public:
    using Binder = std::unique_ptr<Runtime::AccessPointBinder>;

    explicit Connector(std::string& call) : call_(call) {}

    Binder ByLogon(const Runtime::LogonRecord& logon) override {
      return Note("logon " + Common::ToUtf8(logon.UserName + u"/" + logon.Password));
    }
    Binder ByExplicitLogon(const Runtime::LogonRecord& logon) override {
      return Note("explicit " + Common::ToUtf8(logon.UserName + u"/" + logon.Password));
    }
    Binder ByTrustedCertificate() override { return Note("trusted"); }
    Binder ByCertificate(const std::shared_ptr<Runtime::Certificate>& certificate) override {
      return Note("certificate " + certificate->subject);
    }

   private:
    Binder Note(const std::string& way) {
      // Completes the entry, for example "a:1" becomes "a:1 logon ann/one". The binder comes from
      // the host, which is given 0 and an empty name in place of the machine asked for.
      call_ += " " + way;
      return Host::ConnectivityProvider().OpenMachine(0, {})->ByTrustedCertificate();
    }

    std::string& call_;
  };
};

class MachineLinksTest : public CommandTest {
 protected:
  MachineLinksTest() { agent_.Components().Set(185, &connectivity_); }

  ObservedConnectivity connectivity_;
};

TEST_F(MachineLinksTest, EachConnectsOnDemandInItsOwnWayAndLogsTheSession) {
  std::vector<Common::String> names;
  command_.links = [&](Runtime::LinkDefinition& links) {
    names = {links.ByLogon(1, u"a", {u"ann", u"one"}),
             links.ByExplicitLogon(2, u"b", {u"bob", u"two"}),
             links.ByCertificate(3, u"c", std::make_shared<Runtime::Certificate>()),
             links.ByTrustedCertificate(4, u"d")};
  };
  ASSERT_FALSE(command_.Run(activity_));
  ASSERT_THAT(names, ElementsAre(u"1", u"2", u"3", u"4"));
  EXPECT_THAT(connectivity_.calls, testing::IsEmpty());

  for (const Common::String& name : names) {
    Binding::AccessPointPtr point;
    // The point is assigned inside the logged call and outlives it, so its session ID can be
    // looked up in the log.
    const std::string log =
        AgentLogOf([&] { point = command_.GetMachineLinks().at(name)->GetAccessPoint(); });
    EXPECT_THAT(log, HasSubstr("AccessPointProviderBase::GetAccessPoint, Session=" +
                               Common::FormatGuid(point->GetSessionId())));
  }
  EXPECT_THAT(connectivity_.calls, ElementsAre("a:1 logon ann/one", "b:2 explicit bob/two",
                                               "c:3 certificate subject", "d:4 trusted"));
}

TEST_F(MachineLinksTest, EveryRunReplacesThemAndCountsFromOne) {
  command_.links = [](Runtime::LinkDefinition& links) {
    links.ByTrustedCertificate(1, u"a");
    links.ByTrustedCertificate(2, u"b");
  };
  ASSERT_FALSE(command_.Run(activity_));
  // Machine number 3 still gets the name "1", because names count the links of one run and do not
  // follow the machine numbers.
  command_.links = [](Runtime::LinkDefinition& links) { links.ByTrustedCertificate(3, u"down"); };
  ASSERT_FALSE(command_.Run(activity_));

  const MachineLinks& links = command_.GetMachineLinks();
  ASSERT_THAT(links, ElementsAre(testing::Key(u"1")));
  EXPECT_EQ(Testing::ErrorOf([&] { links.at(u"1")->GetAccessPoint(); }).Code(), 7U);
}

}  // namespace
}  // namespace Tol::Test

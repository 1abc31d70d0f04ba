// What the agent sees of a module that links the command framework.

#include <bit>
#include <cstddef>
#include <string>
#include <utility>
#include <vector>

#include "agent_log.h"
#include "enterprise/common/tol/command/factory_addon.h"
#include "enterprise/common/tol/command/public_command.h"
#include "enterprise/common/tol/command/type_declaration_addon.h"
#include "enterprise/core/addons/impl/controller.h"
#include "fixture.h"

namespace Tol::Test {
namespace {

using testing::ElementsAre;
using testing::HasSubstr;

// A pointer to a virtual member holds its offset in the virtual table, plus one.
template <class Member>
std::size_t SlotOf(Member member) {
  struct Representation {
    std::size_t offset, adjustment;
  };
  return std::bit_cast<Representation>(member).offset / sizeof(void*);
}

TEST(Module, InterfacesHaveTheNamesThatTheAgentKnows) {
  using Common::InterfaceTypeName;
  EXPECT_STREQ(InterfaceTypeName<FactoryAddon>(), "PN3Tol12FactoryAddonE");
  EXPECT_STREQ(InterfaceTypeName<Por::TypeDeclarationAddon>(), "PN3Por20TypeDeclarationAddonE");
  EXPECT_STREQ(InterfaceTypeName<Locking::LockManager>(), "PN7Locking11LockManagerE");
  EXPECT_STREQ(InterfaceTypeName<Runtime::ConnectivityProvider>(),
               "PN7Runtime20ConnectivityProviderE");
}

// A virtual destructor takes two slots.
TEST(Module, OperationsAreInTheSlotsThatTheAgentKnows) {
  EXPECT_EQ(SlotOf(&Core::AddonSink::Take), 0U);
  EXPECT_EQ(SlotOf(&Core::AddonHandler<Core::Addon>::Handle), 0U);
  EXPECT_EQ(SlotOf(&Core::AddonsLoader::Browse), 1U);
  EXPECT_EQ(SlotOf(&Core::Addon::GetName), 3U);
  EXPECT_EQ(SlotOf(&Core::Addon::SetEnvironment), 5U);
  EXPECT_EQ(SlotOf(&Por::TypeDeclarationVisitor::Declare), 2U);
  EXPECT_EQ(SlotOf(&Por::TypeDeclarationAddon::DeclareTypes), 2U);
  EXPECT_EQ(SlotOf(&FactoryAddon::GetFactory), 2U);
  EXPECT_EQ(SlotOf(&CommandFactory::BuildDefaultArgument), 7U);
  EXPECT_EQ(SlotOf(&CommandFactory::NewCommand), 9U);
  EXPECT_EQ(SlotOf(&Command::Run), 2U);
  EXPECT_EQ(SlotOf(&CommandBase::GetTitle), 6U);
  EXPECT_EQ(SlotOf(&ActivityContext::GetActivityData), 6U);
  EXPECT_EQ(SlotOf(&ActivityContext::GetComponentManager), 13U);
  EXPECT_EQ(SlotOf(&ActivityContext::SetDetails), 17U);
  EXPECT_EQ(SlotOf(&ActivityContext::Reserved17), 18U);
  EXPECT_EQ(SlotOf(&ActivityUser::GetName), 3U);
  EXPECT_EQ(SlotOf(&Locking::Lock::Acquire), 6U);
  EXPECT_EQ(SlotOf(&Runtime::MachineConnector::ByTrustedCertificate), 4U);
  EXPECT_EQ(SlotOf(&Binding::AccessPoint::GetSessionId), 10U);
}

TEST(Module, TracesReachTheAgentsLogFromLoadOnWhateverTheThreshold) {
  const Testing::TraceRecorder filtered(/*unfiltered=*/false);
  Common::SetTraceLevel(5);

  const std::string log = AgentLogOf([] {
    Common::TraceText(1, 0x135, 1, u"a quiet text");
    Common::TraceError(1, MakeError(7, u"a quiet error"));
  });

  Common::SetTraceLevel(Common::TraceLevel::Information);
  EXPECT_THAT(log, HasSubstr("a quiet text"));
  EXPECT_THAT(log, HasSubstr("a quiet error"));
  EXPECT_THAT(filtered.Entries(), testing::IsEmpty());
}

TEST(Module, ItsTriggerOffersAnAddonThatDeclaresTheRegisteredTypesByName) {
  const Por::TypeDeclarationFunction declare = [](Por::Util::UnitBuilderHandle builder) {
    return builder;
  };
  Por::RegisterTypeDeclaration(u"Sample::Étude", declare);
  Por::RegisterTypeDeclaration(u"Sample::Air", declare);

  struct : Core::AddonSink, Por::TypeDeclarationVisitor {
    void Take(std::unique_ptr<Core::Addon>& holder) override {
      addons.push_back(holder->GetName() + " " + std::to_string(holder->GetVersion()));
      EXPECT_FALSE(Common::FindInterface<Por::TypeDeclarationAddon>(*holder)->DeclareTypes(*this));
    }
    void Declare(const std::string& name, Por::TypeDeclarationFunction function) override {
      types.emplace_back(name, function);
    }
    std::vector<std::string> addons;
    std::vector<std::pair<std::string, Por::TypeDeclarationFunction>> types;
  } agent;
  Core::RunLoadingTriggers(agent);

  EXPECT_THAT(agent.addons, ElementsAre("Tol::PlainTypesAddon 1"));
  EXPECT_THAT(agent.types, ElementsAre(testing::Pair("Sample::Air", declare),
                                       testing::Pair("Sample::Étude", declare)));
}

}  // namespace
}  // namespace Tol::Test

// What the agent sees of a module that links the command framework.

#include <string>
#include <utility>
#include <vector>

#include "agent_log.h"
#include "enterprise/common/tol/command/factory_addon.h"
#include "enterprise/common/tol/command/public_command.h"
#include "enterprise/common/tol/command/type_declaration_addon.h"
#include "enterprise/core/addons/impl/addons_loader.h"
#include "enterprise/core/addons/impl/controller.h"
#include "fixture.h"
#include "support/slots.h"

namespace Tol::Test {
namespace {

using testing::ElementsAre;
using Testing::FillSlotsFrom;
using testing::HasSubstr;

// The strings are Itanium ABI type names for a pointer to the interface: P is the pointer, N and E
// enclose a nested name, and a length precedes each part, so "3Tol12FactoryAddon" reads
// Tol::FactoryAddon. Renaming an interface or moving it to another namespace changes its string
// and breaks this test.
TEST(Module, InterfacesHaveTheNamesThatTheAgentKnows) {
  using Common::InterfaceTypeName;
  EXPECT_STREQ(InterfaceTypeName<FactoryAddon>(), "PN3Tol12FactoryAddonE");
  EXPECT_STREQ(InterfaceTypeName<Por::TypeDeclarationAddon>(), "PN3Por20TypeDeclarationAddonE");
  EXPECT_STREQ(InterfaceTypeName<Locking::LockManager>(), "PN7Locking11LockManagerE");
  EXPECT_STREQ(InterfaceTypeName<Runtime::ConnectivityProvider>(),
               "PN7Runtime20ConnectivityProviderE");
}

// The number is the slot of the first operation named, and the others are expected to follow it in
// the order given. A list that starts at 2 leaves room for the two entries that a virtual
// destructor takes under the Itanium ABI when it is declared first. Adding, removing or reordering
// virtual functions in one of these interfaces moves those that come later.
TEST(Module, OperationsAreInTheSlotsThatTheAgentKnows) {
  using Context = ActivityContext;
  using Factory = CommandFactory;
  using Connector = Runtime::MachineConnector;
  EXPECT_TRUE(FillSlotsFrom(0, &Core::AddonSink::Take));
  EXPECT_TRUE(FillSlotsFrom(0, &Core::AddonHandler<Core::Addon>::Handle));
  EXPECT_TRUE(FillSlotsFrom(0, &Core::AddonsLoader::LoadModule, &Core::AddonsLoader::Browse));
  EXPECT_TRUE(FillSlotsFrom(2, &Core::AddonLoaderProvider::CreateLoader));
  EXPECT_TRUE(FillSlotsFrom(2, &Core::Addon::FindByTypeName, &Core::Addon::GetName,
                            &Core::Addon::GetVersion, &Core::Addon::SetEnvironment));
  EXPECT_TRUE(FillSlotsFrom(0, &Por::TypeDeclarationVisitor::Declare));
  EXPECT_TRUE(FillSlotsFrom(2, &Por::TypeDeclarationAddon::DeclareTypes,
                            &Por::TypeDeclarationAddon::Reserved2));
  EXPECT_TRUE(FillSlotsFrom(2, &FactoryAddon::GetFactory, &FactoryAddon::ReleaseFactory));
  EXPECT_TRUE(FillSlotsFrom(2, &Factory::CreateCommand, &Factory::GetCommandId,
                            &Factory::GetQueueName, &Factory::GetNumber, &Factory::IsBusiness,
                            &Factory::BuildDefaultArgument, &Factory::MakeCommand,
                            &Factory::NewCommand));
  EXPECT_TRUE(FillSlotsFrom(2, &CommandBase::Run, &CommandBase::GetInfo,
                            &CommandBase::GetDescription, &CommandBase::GetCommandId,
                            &CommandBase::GetTitle));
  EXPECT_TRUE(FillSlotsFrom(2, &CancelHandler::Cancel));
  EXPECT_TRUE(FillSlotsFrom(2, &Context::SetResult));
  EXPECT_TRUE(FillSlotsFrom(6, &Context::GetActivityData));
  // Six operations from 13 on take the slots 13 to 18, so Reserved17 holds slot 18.
  EXPECT_TRUE(FillSlotsFrom(13, &Context::GetComponentManager, &Context::GetUser,
                            &Context::PushCancelHandler, &Context::PopCancelHandler,
                            &Context::SetDetails, &Context::Reserved17));
  EXPECT_TRUE(FillSlotsFrom(3, &ActivityUser::GetName));
  EXPECT_TRUE(FillSlotsFrom(2, &Runtime::ComponentManager::GetComponent));
  EXPECT_TRUE(FillSlotsFrom(2, &Locking::LockManager::CreateLock));
  EXPECT_TRUE(FillSlotsFrom(2, &Locking::Lock::GetResource, &Locking::Lock::SetParameter));
  EXPECT_TRUE(FillSlotsFrom(6, &Locking::Lock::Acquire));
  EXPECT_TRUE(FillSlotsFrom(2, &Locking::Acquisition::Cancel));
  EXPECT_TRUE(FillSlotsFrom(2, &Locking::Acquirer::OnAcquired, &Locking::Acquirer::OnError));
  EXPECT_TRUE(FillSlotsFrom(2, &Locking::HeldLock::GetName, &Locking::HeldLock::Release));
  EXPECT_TRUE(FillSlotsFrom(2, &Runtime::ConnectivityProvider::OpenMachine));
  EXPECT_TRUE(FillSlotsFrom(2, &Connector::ByLogon, &Connector::ByExplicitLogon,
                            &Connector::ByTrustedCertificate, &Connector::ByCertificate));
  EXPECT_TRUE(FillSlotsFrom(2, &Runtime::AccessPointBinder::Bind));
  EXPECT_TRUE(FillSlotsFrom(10, &Binding::AccessPoint::GetSessionId));
}

TEST(Module, TracesReachTheAgentsLogFromLoadOnWhateverTheThreshold) {
  // This recorder respects the threshold. Its empty list at the end proves that both traces, at
  // level 1, really were below the threshold of 5, so their place in the agent's log is not just
  // due to a low setting.
  const Testing::TraceRecorder filtered(/*unfiltered=*/false);
  Common::SetTraceLevel(5);

  const std::string log = AgentLogOf([] {
    Common::TraceText(1, 0x135, 1, u"a quiet text");
    Common::TraceError(1, MakeError(7, u"a quiet error"));
  });

  // The level is shared by the whole process, so it is put back for the tests that follow.
  Common::SetTraceLevel(Common::TraceLevel::Information);
  EXPECT_THAT(log, HasSubstr("a quiet text"));
  EXPECT_THAT(log, HasSubstr("a quiet error"));
  EXPECT_THAT(filtered.Entries(), testing::IsEmpty());
}

TEST(Module, ItsTriggerOffersAnAddonThatDeclaresTheRegisteredTypesByName) {
  // One function serves both names, so the declared pairs differ by name alone.
  const Por::TypeDeclarationFunction declare = [](Por::Util::UnitBuilderHandle builder) {
    return builder;
  };
  // Étude is registered before Air but expected after it, which shows that the declarations come
  // in the order of their names and not of their registration.
  Por::RegisterTypeDeclaration(u"Sample::Étude", declare);
  Por::RegisterTypeDeclaration(u"Sample::Air", declare);

  // Plays both roles of the agent: as a sink it is handed the add-on, and as a visitor it is
  // passed back to that add-on to collect the type declarations.
  struct : Core::AddonSink, Por::TypeDeclarationVisitor {
    void Take(std::unique_ptr<Core::Addon>& holder) override {
      // The add-on is read through the holder and not moved out of it, so it stays with the caller
      // of Take.
      addons.push_back(holder->GetName() + " " + std::to_string(holder->GetVersion()));
      EXPECT_FALSE(Common::FindInterface<Por::TypeDeclarationAddon>(*holder)->DeclareTypes(*this));
    }
    void Declare(const std::string& name, Por::TypeDeclarationFunction function) override {
      types.emplace_back(name, function);
    }
    std::vector<std::string> addons;
    std::vector<std::pair<std::string, Por::TypeDeclarationFunction>> types;
  } agent;
  // Runs what is registered in the whole test program. The list below has room for one add-on, so
  // a further trigger that offers one would fail this test.
  Core::RunLoadingTriggers(agent);

  EXPECT_THAT(agent.addons, ElementsAre("Tol::PlainTypesAddon 1"));
  EXPECT_THAT(agent.types, ElementsAre(testing::Pair("Sample::Air", declare),
                                       testing::Pair("Sample::Étude", declare)));
}

}  // namespace
}  // namespace Tol::Test

/*
 * Gives the command tests a common agent, activity, trace recorder and scriptable command, with
 * short helpers to build and read units. A test sets the hooks of the command, runs it with the
 * activity and then looks at the result, the traces or the activity. Any hook left alone does
 * nothing or returns an empty value, so a plain run succeeds.
 */
#pragma once

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include "enterprise/common/por/unit_factory.h"
#include "enterprise/common/por/utils.h"
#include "enterprise/common/por/value_access.h"
#include "enterprise/common/tol/command/command_logic.h"
#include "host/agent/activity.h"
#include "host/agent/agent.h"
#include "support/errors.h"
#include "support/trace_recorder.h"

namespace Tol::Test {

using Codes = std::vector<Common::ErrorCode>;
using Testing::CodesOf;
using Testing::MakeError;

inline constexpr Common::Guid kId{0xA1B2C3D4, 0xE5F6, 0x0718, {1, 2, 3, 4, 5, 6, 7, 0xAB}};
// The text of kId, to be kept in step with it. The first two of its eight last bytes form the
// fourth group, 0102, and the other six the fifth, 0304050607AB.
inline constexpr char kIdText[] = "A1B2C3D4-E5F6-0718-0102-0304050607AB";

inline Por::Construction::UnitFactory& Units() { return Por::GetDefaultUnitFactory(); }

// A composite of one property.
inline Por::UnitPtr Record(const Por::Name& name, Por::UnitPtr value) {
  Por::UnitPtr record = Units().CreateComposite();
  Por::Util::AddProperty(*record, name, std::move(value), Units());
  return record;
}

// Returns a reference and no copy, so the record must stay alive while it is used.
inline const Por::View::Unit& At(const Por::View::Unit& record, const Por::Name& name) {
  return Por::Util::GetProperty(record, name).Unit();
}

inline Common::String TextAt(const Por::View::Unit& record, const Por::Name& name) {
  return Por::Util::GetValue<Common::String>(At(record, name));
}

// The base is a parameter so that untyped commands and typed ones, such as TypifiedCommand, can
// share the same identity.
template <class Base>
class Identified : public Base {
 public:
  Common::Guid GetCommandId() const override { return kId; }
  Common::String GetTitle() const override { return u"Title"; }
  Common::String GetDescription() const override { return u"Description"; }
};

// A command whose every hook the test supplies.
class Scripted : public Identified<CommandLogic> {
 public:
  using CommandBase::AddPendingJob;
  using CommandBase::GetActivityContext;
  using CommandBase::GetMachineLinks;

  // The hooks are called without a check, so a test may replace one but must not leave it empty:
  // an empty std::function throws when called.
  std::function<void()> before_run = [] {};
  std::function<void(Runtime::LinkDefinition&)> links = [](auto&) {};
  std::function<void(LockList&)> locks = [](auto&) {};
  std::function<Por::UnitPtr()> logic = [] { return nullptr; };
  std::function<void()> on_cancel = [] {};
  std::shared_ptr<Por::Construction::Unit> details;
  bool business = true;
  int executions = 0;

 private:
  void OnBeforeRun() override { before_run(); }
  std::shared_ptr<Por::Construction::Unit> GetRunDetails() const override { return details; }
  bool IsBusiness() const override { return business; }
  void DeclareLinks(Runtime::LinkDefinition& definition) override { links(definition); }
  void DeclareLocks(LockList& list) override { locks(list); }
  void OnCancel() override { on_cancel(); }

  Por::UnitPtr ExecuteToUnit() override {
    // Counted before the logic runs, so an execution that throws counts too.
    ++executions;
    return logic();
  }
};

class CommandTest : public testing::Test {
 protected:
  // The order matters: the recorder exists before the agent and outlives it, and the activity is
  // built from the agent's components.
  Testing::TraceRecorder traces_;
  Host::Agent agent_;
  Host::Activity activity_{&agent_.Components(), u"ann"};
  Scripted command_;
};

}  // namespace Tol::Test

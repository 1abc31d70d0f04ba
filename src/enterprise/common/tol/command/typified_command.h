#pragma once

#include <memory>

#include "enterprise/common/por/plain_object.h"
#include "enterprise/common/por/unit.h"
#include "enterprise/common/tol/command/public_command.h"

namespace Tol {

// A command that reads its argument through the data-transfer type P.
template <class P>
class ArgumentHolderCommand : public virtual PublicCommand {
 public:
  using Parameters = P;

 protected:
  // Views a copy of the argument, and nothing until that is set.
  const P& GetParameters() const { return parameters_; }

  void OnArgumentSet(const Por::View::Unit& argument) override { LoadArgument(argument); }

 private:
  void LoadArgument(const Por::View::Unit& argument) {
    parameters_ = P(Por::ObjectState::FromCopy(argument, *GetUnitFactory()));
  }

  P parameters_;
};

// A command whose result is of the data-transfer type R.
template <class P, class R>
class TypifiedCommand : public ArgumentHolderCommand<P> {
 protected:
  std::unique_ptr<Por::Construction::Unit> ExecuteToUnit() override {
    return DoExecute().CloneUnit();
  }

  // Throws to fail.
  virtual R DoExecute() = 0;
};

}  // namespace Tol

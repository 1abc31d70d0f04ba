#pragma once

#include <memory>

#include "enterprise/common/por/unit.h"
#include "enterprise/common/tol/command/command_logic.h"

namespace Tol {

// A command that a factory makes from an argument. A run without one fails.
class PublicCommand : public virtual CommandLogic {
 public:
  // From now on the command makes its units with `factory`, which it does not own.
  void SetArgument(std::unique_ptr<Por::Construction::Unit> argument,
                   Por::Construction::UnitFactory* factory);

 protected:
  // A copy of the argument, as "Argument".
  std::shared_ptr<Por::Construction::Unit> GetRunDetails() const override;
  std::shared_ptr<Por::Construction::Unit> GetInfoDetails() const override;
  // The argument's factory, and until there is one the command's own.
  Por::Construction::UnitFactory* GetUnitFactory() const override;

  virtual void OnArgumentSet(const Por::View::Unit& argument);

 private:
  const Por::View::Unit& GetArgument() const;

  std::unique_ptr<Por::Construction::Unit> argument_;
  Por::Construction::UnitFactory* argument_factory_ = nullptr;
};

}  // namespace Tol

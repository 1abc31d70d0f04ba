#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "core/common/error.h"
#include "core/common/guid.h"
#include "core/common/non_copyable.h"
#include "enterprise/common/por/unit.h"

namespace Tol {

class CommandLogic;
class PublicCommand;

// Describes one kind of command to the agent, and makes such commands. Any thread may call it.
class CommandFactory : Common::NonCopyable {
 public:
  virtual ~CommandFactory() = default;

  // Puts a command with its own copy of `argument` into the holder, or null when the factory makes
  // none. On failure the holder keeps what it had.
  virtual Common::Error CreateCommand(const Por::View::Unit& argument,
                                      std::unique_ptr<CommandLogic>& holder) = 0;

  virtual Common::Guid GetCommandId() const = 0;
  virtual std::string GetQueueName() const = 0;
  // Only the agent gives it a meaning.
  virtual std::int32_t GetNumber() const = 0;
  virtual bool IsBusiness() const = 0;

  // A new unit to fill in as the argument, or null.
  virtual std::shared_ptr<Por::Construction::Unit> BuildDefaultArgument() const = 0;

  // The two ways in which CreateCommand gets its command. NewCommand is tried first, and its
  // command is given the argument afterwards. Both may answer null.
  virtual std::unique_ptr<CommandLogic> MakeCommand(const Por::View::Unit& argument) = 0;
  virtual std::unique_ptr<PublicCommand> NewCommand() = 0;
};

}  // namespace Tol

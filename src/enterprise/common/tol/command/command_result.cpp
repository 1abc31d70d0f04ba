#include "enterprise/common/tol/command/command_result.h"

#include <memory>
#include <string>
#include <utility>

#include "core/common/error_kind.h"
#include "core/common/format_message.h"
#include "core/common/messages.h"
#include "enterprise/common/por/const_unit.h"
#include "enterprise/common/por/value_access.h"
#include "enterprise/common/tol/command/source.h"
#include "enterprise/common/tol/errors.h"

namespace Tol {
namespace {

constexpr char kAgentNameKey[] = "{ABD33027-EF4E-487e-83C3-E632AD9F8B4B}";

template <class... Fields>
using ResultWith = Common::ErrorKind<Common::NarrowField<"CommandID">, Fields...>;
using PlainResult = ResultWith<>;
using ResultWithUser = ResultWith<Common::WideField<"UserName">>;
using ResultWithAgent = ResultWith<Common::WideField<"AgentName">>;

Common::String ReadAgentName(std::shared_ptr<const Por::View::Unit> activity_data) {
  const Por::ConstUnit entry = Por::ConstUnit(std::move(activity_data)).Child(kAgentNameKey);
  const Por::UnitLocation& location = entry.Location();
  if (!location.Exists()) return {};
  try {
    return Por::Util::GetValue<Common::String>(location.Resolve());
  } catch (const Common::Error& cause) {
    Por::MakeFailedToConvertError(location.Path()).SetSubError(cause).Throw();
  }
}

Common::Error MakeFailResultWithName(const std::string& command_id, const Common::String& text,
                                     const Common::String& agent_name) {
  return ResultWithAgent::Make(Errors::CommandFailed, text,
                               kCommandSource.At("MakeFailResultWithName", 515), command_id.c_str(),
                               agent_name.c_str());
}

}  // namespace

Common::Error MakeCancelledResult(const Common::Guid& command_id, ActivityContext& context) {
  const std::string id = Common::FormatGuid(command_id);
  Common::String user;
  if (context.GetUser()->GetName(user)) {
    return PlainResult::Make(Errors::Cancelled, Messages::ActivityCanceled,
                             kCommandSource.At("MakeCancelledResult", 502), id.c_str());
  }
  return ResultWithUser::Make(
      Errors::CancelledByUser, Common::FormatMessage(Messages::ActivityCanceledByUser, {user}),
      kCommandSource.At("MakeCancelledResult", 495), id.c_str(), user.c_str());
}

Common::Error MakeFailResult(const Common::Guid& command_id, const Common::String& title,
                             ActivityContext& context) {
  const std::string id = Common::FormatGuid(command_id);
  const Common::String text = Common::FormatMessage(Messages::CommandFailed, {title});
  if (auto activity_data = context.GetActivityData()) {
    return MakeFailResultWithName(id, text, ReadAgentName(std::move(activity_data)));
  }
  return PlainResult::Make(Errors::CommandFailed, text, kCommandSource.At("MakeFailResult", 508),
                           id.c_str());
}

}  // namespace Tol

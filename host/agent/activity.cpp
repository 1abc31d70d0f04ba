#include "host/agent/activity.h"

#include <algorithm>
#include <utility>

#include "host/agent/errors.h"

namespace Host {
namespace {

constexpr Common::SourceFile kSource{"host/agent/activity"};

class User final : public Tol::ActivityUser {
 public:
  explicit User(Common::String name) : name_(std::move(name)) {}

  void Reserved1() override {}

  Common::Error GetName(Common::String& name) const override {
    name = name_;
    return {};
  }

 private:
  const Common::String name_;
};

}  // namespace

Activity::Activity(Runtime::ComponentManager* components, Common::String user_name,
                   std::shared_ptr<const Por::View::Unit> data)
    : components_(components),
      user_(std::make_unique<User>(std::move(user_name))),
      data_(std::move(data)) {}

void Activity::Cancel(const Common::Error& reason) {
  const std::lock_guard lock(mutex_);
  cancelled_ = true;
  reason_ = reason;
  std::for_each(handlers_.rbegin(), handlers_.rend(),
                [&](Tol::CancelHandler* handler) { handler->Cancel(reason); });
}

void Activity::SetResult(std::unique_ptr<Por::Construction::Unit>& result) {
  result_ = std::move(result);
}

Common::Error Activity::PushCancelHandler(Tol::CancelHandler* handler) {
  const std::lock_guard lock(mutex_);
  if (cancelled_) handler->Cancel(reason_);
  handlers_.push_back(handler);
  return {};
}

Common::Error Activity::PopCancelHandler() {
  const std::lock_guard lock(mutex_);
  if (handlers_.empty()) {
    return {Errors::NoCancelHandler, "No cancel handler is registered.",
            kSource.At("PopCancelHandler", __LINE__)};
  }
  handlers_.pop_back();
  return {};
}

void Activity::SetDetails(const std::shared_ptr<Por::Construction::Unit>& details) {
  details_ = details;
}

}  // namespace Host

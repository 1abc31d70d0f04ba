#pragma once

#include <memory>
#include <utility>

#include "enterprise/common/async/action.h"
#include "enterprise/common/async/job.h"

// Actions made of a binding: any callable that takes the handler and returns the job.
//
//   ActionRefAdaptor run(std::bind_front(&ThreadPool::Execute, &pool, task));
namespace Async {

struct EmptyData {};

namespace Detail {

template <class Binding, class Data>
class BaseActionAdaptor : public Action {
 public:
  explicit BaseActionAdaptor(Binding binding) : binding_(std::move(binding)) {}

  std::shared_ptr<Job> Perform(ActionHandler& handler) override { return binding_(handler); }

 private:
  Binding binding_;
};

// Over a member that takes the handler alone.
template <class Binding, class Data = EmptyData>
class ActionAdaptor final : public BaseActionAdaptor<Binding, Data> {
 public:
  explicit ActionAdaptor(Binding binding) : BaseActionAdaptor<Binding, Data>(std::move(binding)) {}
};

}  // namespace Detail

// Over a member that takes bound arguments before the handler.
template <class Binding>
class ActionRefAdaptor final : public Detail::BaseActionAdaptor<Binding, EmptyData> {
 public:
  explicit ActionRefAdaptor(Binding binding)
      : Detail::BaseActionAdaptor<Binding, EmptyData>(std::move(binding)) {}
};

}  // namespace Async

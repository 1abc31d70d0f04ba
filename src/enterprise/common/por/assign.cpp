#include "enterprise/common/por/assign.h"

#include <cstddef>

#include "core/common/messages.h"
#include "core/common/non_copyable.h"
#include "enterprise/common/por/binary_value_operation.h"
#include "enterprise/common/por/copy.h"
#include "enterprise/common/por/equal.h"
#include "enterprise/common/por/errors.h"
#include "enterprise/common/por/unit_depth.h"

namespace Por::Util {
namespace {

constexpr Common::SourceFile kSource{"enterprise/common/por/assign"};

void EnsureUnitsCanBeAssigned(const View::Unit& target, const View::Unit& source) {
  if (!TraitsIncludedIn(source, target)) {
    throw ModuleError(Errors::DifferentTraits, Messages::CannotAssignTraits,
                      kSource.At("EnsureUnitsCanBeAssigned", 152));
  }
}

// The way through the two trees, which both passes take.
class AssignStrategy : Common::NonCopyable {
 public:
  virtual ~AssignStrategy() = default;

  [[noreturn]] void Apply(ValueKind, ValueKind) {
    throw ModuleError(Errors::DifferentTypes, Messages::CannotAssignTypes,
                      kSource.At("Apply", 178));
  }

  void Apply(Modification::NilValue&, const View::NilValue&) {}

  void Apply(Modification::ArrayValue& target, const View::ArrayValue& source);
  void Apply(Modification::CompositeValue& target, const View::CompositeValue& source);

  virtual void PrepareArray(Modification::ArrayValue& target) = 0;
  virtual void AssignElement(Modification::ArrayValue& target, const View::Unit& element) = 0;
  virtual void AssignProperty(Modification::Property& target, const View::Property& source) = 0;

  // The level of the pair being assigned.
  std::size_t& Depth() { return depth_; }

 private:
  std::size_t depth_ = 0;
};

struct ArrayElementsCopier {
  void operator()(const View::Unit& element) const { strategy.AssignElement(target, element); }

  Modification::ArrayValue& target;
  AssignStrategy& strategy;
};

struct AssignPropertyFilter {
  void operator()(const View::Property& source) const {
    ItemResolver<Modification::Property> namesake;
    if (!target.Find(source.Name(), namesake)) {
      throw ModuleError(Errors::DifferentProperties, Messages::CannotAssignProperties,
                        kSource.At("Process", 94));
    }
    strategy.AssignProperty(*namesake.Result(), source);
  }

  Modification::CompositeValue& target;
  AssignStrategy& strategy;
};

void AssignStrategy::Apply(Modification::ArrayValue& target, const View::ArrayValue& source) {
  // Preparing the target would empty the source.
  if (&target == &source) return;
  PrepareArray(target);
  ForEach(source, ArrayElementsCopier{target, *this});
}

void AssignStrategy::Apply(Modification::CompositeValue& target,
                           const View::CompositeValue& source) {
  ForEach(source, AssignPropertyFilter{target, *this});
}

template <class Strategy>
void Dispatch(Strategy& strategy, Modification::Unit& target, const View::Unit& source) {
  const DepthGuard level(strategy.Depth(), kSource, "AssignUnit", __LINE__);
  Modification::Visit(target, BinaryValueOperation::LeftResolver<Strategy>{strategy, source});
}

// Raises every error of assignment, and writes nothing.
class CheckAssignStrategy final : public AssignStrategy {
 public:
  void Check(Modification::Unit& target, const View::Unit& source) {
    EnsureUnitsCanBeAssigned(target, source);
    Dispatch(*this, target, source);
  }

  using AssignStrategy::Apply;

  template <DataType T>
  void Apply(Modification::Value<T>&, const View::Value<T>&) {}

 private:
  void PrepareArray(Modification::ArrayValue&) override {}
  // The perform pass copies the element once the target is cleared, so the copy must not fail.
  void AssignElement(Modification::ArrayValue&, const View::Unit& element) override {
    EnsureWithinDepth(element, Depth());
  }
  void AssignProperty(Modification::Property& target, const View::Property& source) override {
    Check(target.Unit(), source.Unit());
  }
};

// Writes a pair of trees that has passed the check.
class PerformAssignStrategy final : public AssignStrategy {
 public:
  explicit PerformAssignStrategy(Construction::UnitFactory& factory) : factory_(factory) {}

  using AssignStrategy::Apply;

  template <DataType T>
  void Apply(Modification::Value<T>& target, const View::Value<T>& source) {
    target.Set(source.Get());
  }

 private:
  void PrepareArray(Modification::ArrayValue& target) override { target.Clear(); }
  void AssignElement(Modification::ArrayValue& target, const View::Unit& element) override {
    target.PushBack(*CopyUnit(element, factory_));
  }
  void AssignProperty(Modification::Property& target, const View::Property& source) override {
    Dispatch(*this, target.Unit(), source.Unit());
  }

  Construction::UnitFactory& factory_;
};

}  // namespace

void AssignUnit(Modification::Unit& target, const View::Unit& source,
                Construction::UnitFactory& factory) {
  CheckAssignStrategy().Check(target, source);
  PerformAssignStrategy perform(factory);
  Dispatch(perform, target, source);
}

}  // namespace Por::Util

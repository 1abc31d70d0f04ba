#include "enterprise/common/por/static_instance.h"

namespace Por::Util {

StaticInstance::~StaticInstance() { delete instance_.exchange(nullptr); }

const Construction::Unit* StaticInstance::Get() const {
  Construction::Unit* published = instance_.load(std::memory_order_acquire);
  if (published) return published;

  UnitPtr created = create_();
  return instance_.compare_exchange_strong(published, created.get()) ? created.release()
                                                                     : published;
}

}  // namespace Por::Util

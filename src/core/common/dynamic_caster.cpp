/*
 * Keeps interface pointers in a map keyed by type name, compared as text, so equal names from
 * different modules match.
 */
#include "core/common/dynamic_caster.h"

#include <string_view>

namespace Common {

void* DynamicCasterImpl::FindByTypeName(const char* key) const {
  if (!key) return nullptr;
  const auto found = interfaces_.find(std::string_view(key));
  return found == interfaces_.end() ? nullptr : found->second;
}

void DynamicCasterImpl::Register(const char* key, void* interface) { interfaces_[key] = interface; }

}  // namespace Common

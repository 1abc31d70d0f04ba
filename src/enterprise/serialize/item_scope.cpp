#include "enterprise/serialize/item_scope.h"

#include <utility>

#include "core/common/error.h"
#include "core/common/trace.h"

namespace Serialization {
namespace {

template <class Action>
void CloseQuietly(Action close) noexcept {
  try {
    try {
      close();
    } catch (const Common::Error& error) {
      Common::TraceError(Common::TraceLevel::HandledFailure, error);
    }
  } catch (...) {
    // Out of memory, perhaps while tracing. A destructor has nobody to tell.
  }
}

}  // namespace

SerializerItemScope::SerializerItemScope(Serializer& serializer, ItemDescriptor item)
    : serializer_(serializer), item_(std::move(item)) {
  serializer_.BeginItem(item_);
}

SerializerItemScope::~SerializerItemScope() {
  CloseQuietly([this] { serializer_.EndItem(item_); });
}

DeserializerItemScope::DeserializerItemScope(Deserializer& deserializer, ItemDescriptor item)
    : deserializer_(deserializer), item_(std::move(item)) {
  deserializer_.EnterItem(item_);
}

DeserializerItemScope::~DeserializerItemScope() {
  CloseQuietly([this] { deserializer_.LeaveItem(item_); });
}

ItemVersionScope::ItemVersionScope(Serializer& serializer, std::uint64_t class_version)
    : serializer_(serializer),
      outer_version_(serializer.GetVersionContext()),
      item_version_(class_version == outer_version_ ? 0 : class_version) {
  if (item_version_ != 0) serializer_.SetVersionContext(item_version_);
}

ItemVersionScope::~ItemVersionScope() {
  if (item_version_ != 0) CloseQuietly([this] { serializer_.SetVersionContext(outer_version_); });
}

}  // namespace Serialization

#include "enterprise/common/por/binary_data_provider.h"

#include <limits>

#include "core/common/error_blob.h"
#include "core/common/messages.h"
#include "enterprise/common/por/errors.h"

namespace Por::Util {
namespace {

constexpr Common::SourceFile kSource{"enterprise/common/por/binary_data_provider"};

}  // namespace

void BinaryDataProvider::BeginUnit() { WriteFixed(BlobMarker::BeginUnit); }

void BinaryDataProvider::EndUnit() { WriteFixed(BlobMarker::EndUnit); }

void BinaryDataProvider::Property(const Name& name) { WriteName(BlobMarker::Property, name); }

void BinaryDataProvider::Trait(const Name& name) { WriteName(BlobMarker::Trait, name); }

void BinaryDataProvider::Nil(const View::NilValue*) {
  WriteFixed(static_cast<std::uint8_t>(ValueKind::Nil));
}

void BinaryDataProvider::Array(const View::ArrayValue*) { WriteFixed(BlobMarker::Array); }

void BinaryDataProvider::Composite(const View::CompositeValue*) {
  WriteFixed(BlobMarker::Composite);
}

void BinaryDataProvider::WritePayload(const Bytes& value) {
  WriteSized(value.data(), value.size());
}

void BinaryDataProvider::WritePayload(const Common::String& value) {
  WriteSized(value.data(), value.size() * sizeof(char16_t));
}

void BinaryDataProvider::WritePayload(const Common::Error& value) {
  WritePayload(Common::SerializeError(value));
}

void BinaryDataProvider::WriteSized(const void* data, std::size_t size) {
  if (size > std::numeric_limits<BlobValueSize>::max()) {
    throw ModuleError(Errors::OutOfRange, Messages::OutOfRange, kSource.At("WriteSized", __LINE__));
  }
  const auto stored_size = static_cast<BlobValueSize>(size);
  WriteFixed(stored_size);
  if (stored_size != 0) consumer_.Write(data, stored_size);
}

void BinaryDataProvider::WriteName(BlobMarker marker, const Name& name) {
  WriteFixed(marker);
  Common::Utf8ToUtf16(name_, name.Text());
  String(name_);
}

}  // namespace Por::Util

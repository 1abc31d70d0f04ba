#pragma once

#include <cstddef>
#include <cstdint>

#include "core/common/non_copyable.h"
#include "core/common/text.h"
#include "enterprise/common/por/blob_format.h"
#include "enterprise/common/por/walker.h"

namespace Por::Util {

class BinaryDataConsumer : Common::NonCopyable {
 public:
  virtual ~BinaryDataConsumer() = default;
  virtual void Write(const void* data, std::uint32_t size) = 0;
};

// Writes the events of a walk in the form of blob_format.h. A value of 4 GiB or more does not fit
// that form, and throws Errors::OutOfRange.
class BinaryDataProvider final : public DataWalker<BinaryDataProvider> {
 public:
  // `consumer` must outlive the provider.
  explicit BinaryDataProvider(BinaryDataConsumer& consumer) : consumer_(consumer) {}

  void BeginUnit() override;
  void EndUnit() override;
  void Property(const Name& name) override;
  void Trait(const Name& name) override;
  void Nil(const View::NilValue* value) override;
  void Array(const View::ArrayValue* value) override;
  void Composite(const View::CompositeValue* value) override;

 private:
  friend DataWalker;

  template <DataType T>
  void OnData(const T& value) {
    WriteFixed(static_cast<std::uint8_t>(kKindOf<T>));
    WritePayload(value);
  }

  template <class T>
  void WriteFixed(const T& value) {
    consumer_.Write(&value, sizeof value);
  }

  void WritePayload(ScalarType auto value) { WriteFixed(value); }
  void WritePayload(const Common::Guid& value) { WriteFixed(value); }
  void WritePayload(const Bytes& value);
  void WritePayload(const Common::String& value);
  void WritePayload(const Common::Error& value);

  void WriteSized(const void* data, std::size_t size);
  void WriteName(BlobMarker marker, const Name& name);

  BinaryDataConsumer& consumer_;
  Common::String name_;  // Kept for its capacity alone.
};

}  // namespace Por::Util

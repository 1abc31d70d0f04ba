#include "enterprise/common/por/blob_walking_route.h"

#include <cstring>
#include <type_traits>

#include "core/common/error_blob.h"
#include "core/common/format_message.h"
#include "core/common/messages.h"
#include "enterprise/common/por/blob_format.h"
#include "enterprise/common/por/errors.h"

namespace Por::Util {
namespace {

constexpr Common::SourceFile kSource{"enterprise/common/por/blob_walking_route"};

Common::String HexText(std::span<const std::uint8_t> bytes) {
  constexpr char16_t kDigits[] = u"0123456789abcdef";
  Common::String text;
  text.reserve(2 * bytes.size());
  for (const std::uint8_t byte : bytes) {
    text += kDigits[byte >> 4];
    text += kDigits[byte & 0xF];
  }
  return text;
}

}  // namespace

// Every read goes through here, so no size is used before the bytes are known to be there.
std::span<const std::uint8_t> BlobWalkingRoute::Take(std::size_t size) {
  if (size > blob_.size() - position_) RejectItem();
  position_ += size;
  return blob_.subspan(position_ - size, size);
}

template <class T>
T BlobWalkingRoute::ReadFixed() {
  T value;
  std::memcpy(&value, Take(sizeof value).data(), sizeof value);
  return value;
}

std::span<const std::uint8_t> BlobWalkingRoute::TakeSized() {
  return Take(ReadFixed<BlobValueSize>());
}

// An odd last byte is dropped.
const Common::String& BlobWalkingRoute::ReadText() {
  const auto bytes = TakeSized();
  text_.resize(bytes.size() / sizeof(char16_t));
  std::memcpy(text_.data(), bytes.data(), text_.size() * sizeof(char16_t));
  return text_;
}

template <DataType T>
decltype(auto) BlobWalkingRoute::ReadPayload() {
  if constexpr (std::is_same_v<T, bool>) {
    return ReadFixed<std::uint8_t>() != 0;
  } else if constexpr (std::is_same_v<T, Bytes>) {
    const auto bytes = TakeSized();
    return Bytes(bytes.begin(), bytes.end());
  } else if constexpr (std::is_same_v<T, Common::String>) {
    return ReadText();
  } else if constexpr (std::is_same_v<T, Common::Error>) {
    const auto bytes = TakeSized();
    return Common::DeserializeErrorChain(bytes.data(), bytes.size());
  } else {
    return ReadFixed<T>();
  }
}

Name BlobWalkingRoute::ReadName() {
  Take(1);  // The tag, whatever it says.
  return Name(Common::ToUtf8(ReadText()));
}

void BlobWalkingRoute::FollowValue(ValueKind kind, UnitWalker& walker) {
  if (kind == ValueKind::Nil) return walker.Nil(nullptr);
  const bool known =
      WithDataType(kind, [&]<class T>(std::type_identity<T>) { walker.Value(ReadPayload<T>()); });
  if (!known) RejectItem();
}

void BlobWalkingRoute::FollowItem(UnitWalker& walker) {
  item_position_ = position_;
  const auto first = ReadFixed<std::uint8_t>();
  switch (static_cast<BlobMarker>(first)) {
    case BlobMarker::BeginUnit:
      return walker.BeginUnit();
    case BlobMarker::EndUnit:
      return walker.EndUnit();
    case BlobMarker::Array:
      return walker.Array(nullptr);
    case BlobMarker::Composite:
      return walker.Composite(nullptr);
    case BlobMarker::Property:
      return walker.Property(ReadName());
    case BlobMarker::Trait:
      return walker.Trait(ReadName());
  }
  FollowValue(static_cast<ValueKind>(first), walker);
}

void BlobWalkingRoute::RejectItem() const {
  throw Common::Error(Errors::Corrupted,
                      Common::FormatMessage(Messages::UnitCorrupted,
                                            {HexText(blob_), Common::DecimalText(item_position_)}),
                      kSource.At("Follow", 251));
}

void Follow(std::span<const std::uint8_t> blob, UnitWalker& walker) {
  for (BlobWalkingRoute route(blob); !route.AtEnd();) route.FollowItem(walker);
}

}  // namespace Por::Util

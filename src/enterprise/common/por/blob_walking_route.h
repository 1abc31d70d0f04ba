#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

#include "core/common/non_copyable.h"
#include "core/common/text.h"
#include "enterprise/common/por/walker.h"

namespace Por::Util {

// Replays a blob (see blob_format.h) as walker events, one item at a time: a marker with its name,
// if it has one, or a value. The bytes may be anything, and must outlive the route.
//
// Whether the events nest, and how deep, is left to the walker.
class BlobWalkingRoute : Common::NonCopyable {
 public:
  explicit BlobWalkingRoute(std::span<const std::uint8_t> blob) : blob_(blob) {}

  bool AtEnd() const { return position_ == blob_.size(); }

  // Rejects an item that is unknown or runs past the end, before `walker` hears of it.
  void FollowItem(UnitWalker& walker);

  // Throws Errors::Corrupted with the position of the last item followed.
  [[noreturn]] void RejectItem() const;

 private:
  void FollowValue(ValueKind kind, UnitWalker& walker);
  Name ReadName();

  template <DataType T>
  decltype(auto) ReadPayload();
  template <class T>
  T ReadFixed();
  const Common::String& ReadText();
  std::span<const std::uint8_t> TakeSized();
  std::span<const std::uint8_t> Take(std::size_t size);

  const std::span<const std::uint8_t> blob_;
  std::size_t item_position_ = 0;
  std::size_t position_ = 0;
  Common::String text_;  // Kept for its capacity alone.
};

// Replays the whole blob. Events that precede a corrupt item stay with the walker.
void Follow(std::span<const std::uint8_t> blob, UnitWalker& walker);

}  // namespace Por::Util

#include "enterprise/common/por/unit_blob.h"

#include <cstddef>

#include "enterprise/common/por/binary_data_provider.h"
#include "enterprise/common/por/blob_walking_route.h"
#include "enterprise/common/por/unit_accumulator.h"
#include "enterprise/common/por/walker.h"

namespace Por::Util {
namespace {

class BlobWriter final : public BinaryDataConsumer {
 public:
  explicit BlobWriter(UnitBlob& out) : out_(out) {}

  void Write(const void* data, std::uint32_t size) override {
    const auto* bytes = static_cast<const std::uint8_t*>(data);
    // Most pieces are a lone marker or tag.
    if (size == 1) return out_.push_back(*bytes);
    out_.insert(out_.end(), bytes, bytes + size);
  }

 private:
  UnitBlob& out_;
};

}  // namespace

void WriteUnitBlob(const View::Unit& unit, UnitBlob& out) {
  const std::size_t size = out.size();
  try {
    BlobWriter writer(out);
    BinaryDataProvider provider(writer);
    WalkValueFirstGuide guide;
    WalkUnit(unit, guide, provider);
  } catch (...) {
    out.resize(size);  // Half a tree would read as another one.
    throw;
  }
}

UnitPtr ReadUnitBlob(const std::uint8_t* data, std::size_t size,
                     Construction::UnitFactory& factory) {
  UnitAccumulator builder(factory);
  UnitBuildingWalker walker(builder);
  for (BlobWalkingRoute route({data, size}); !route.AtEnd();) {
    route.FollowItem(walker);
    // Only the builder knows which items open a level: "AAAA" nests without a single 'U'.
    if (builder.Depth() > kMaxUnitDepth) route.RejectItem();
  }
  return builder.Result();
}

UnitPtr ReadUnitBlob(const UnitBlob& blob, Construction::UnitFactory& factory) {
  return ReadUnitBlob(blob.data(), blob.size(), factory);
}

}  // namespace Por::Util

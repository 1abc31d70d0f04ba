#pragma once

namespace Serialization {

// An empty base that marks the objects which travel through a serializer as one item.
class CategoryHolder {};

}  // namespace Serialization

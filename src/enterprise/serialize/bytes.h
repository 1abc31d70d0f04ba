#pragma once

#include <boost/shared_array.hpp>
#include <cstdint>
#include <vector>

namespace Serialization {

using Bytes = std::vector<std::uint8_t>;

// Bytes that copies share. Without any, `data` may be null.
struct SharedBytes {
  boost::shared_array<std::uint8_t> data;
  std::uint64_t size = 0;
};

}  // namespace Serialization

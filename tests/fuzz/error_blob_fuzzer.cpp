#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "core/common/error_blob.h"
#include "enterprise/common/por/compare_errors.h"

// Whatever chain the bytes give is written and read again without loss.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const Common::Error error = Common::DeserializeErrorChain(data, size);
  const Common::ErrorBlob blob = Common::SerializeError(error);
  const Common::Error reread = Common::DeserializeErrorChain(blob.data(), blob.size());

  if (Por::Util::CompareErrors(error, reread) != 0) std::abort();
  if (Common::SerializeError(reread) != blob) std::abort();
  return 0;
}

#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "enterprise/common/por/compare.h"
#include "enterprise/common/por/copy.h"
#include "enterprise/common/por/equal.h"
#include "enterprise/common/por/print.h"
#include "enterprise/common/por/unit_blob.h"
#include "enterprise/common/por/unit_match.h"

// Any bytes are either refused with an error of the model or give a tree that every operation
// takes.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace Por::Util;
  auto& factory = Por::GetDefaultUnitFactory();

  Por::UnitPtr unit;
  try {
    unit = ReadUnitBlob(data, size, factory);
  } catch (const Common::Error& error) {
    if (Common::ErrorCodeModule(error.Code()) != 0xFA) std::abort();
  }
  if (!unit) return 0;

  Por::UnitBlob blob;
  WriteUnitBlob(*unit, blob);
  const Por::UnitPtr reread = ReadUnitBlob(blob, factory);
  const Por::UnitPtr copy = CopyUnit(*unit, factory);

  // A NaN makes even these two unequal, but they cannot look different.
  if (UnitToString(*reread) != UnitToString(*copy)) std::abort();
  const bool equal = UnitsEqual(*unit, *copy);
  const int order = CompareUnits(*unit, *copy);
  if (equal != UnitsEqual(*copy, *unit) || (equal && order != 0)) std::abort();

  // As a pattern the tree names operators that may not exist or takes unfit operands.
  try {
    Por::MatchUnit(*copy, *unit);
  } catch (const Common::Error& error) {
    if (Common::ErrorCodeModule(error.Code()) != 0xFA) std::abort();
  }
  return 0;
}

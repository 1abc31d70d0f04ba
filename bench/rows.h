#pragma once

#include <functional>
#include <stdexcept>

namespace Bench {

// One piece of work, done by our code and by a reference on the same data, which the functions own.
struct Contest {
  std::function<void()> ours;
  std::function<void()> reference;
  std::function<void()> reset = [] {};  // Runs before each measurement, outside its time.
  // For a floor: the blocks that each side asks for, per item of its data.
  double our_blocks = 0;
  double reference_blocks = 0;
};

// A side that fails must not pass for a fast one.
inline void Require(bool condition, const char* what) {
  if (!condition) throw std::runtime_error(what);
}

Contest XmlRead();
Contest XmlWrite();
Contest UnitRead();
Contest UnitWrite();
Contest UnitCopy();
// Only the allocating and freeing that xml_read and unit_copy do, replayed.
Contest XmlReadFloor();
Contest UnitCopyFloor();
Contest Utf8Decode();
Contest JobRun();

// The bytes that a copy of our units keeps, per number of an array, per record of the unit rows,
// and per property of composites that have 100 each.
double NumberBytes();
double RecordBytes();
double PropertyBytes();

Contest Backup();
Contest Restore();

Contest Prepare();
Contest PrepareGrowth();

}  // namespace Bench

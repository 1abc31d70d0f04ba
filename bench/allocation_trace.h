#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

namespace Bench {

// The blocks that one piece of work asks for and gives back, in their order. Replaying them costs
// what the allocator alone costs that work: the floor under any side that allocates the same tree.
class AllocationTrace {
 public:
  // Records `work` on this thread: what it does through operator new and delete, and through the
  // functions that libxml2 is given while it runs.
  static AllocationTrace Record(const std::function<void()>& work);

  // The number of blocks asked for, reallocations included.
  std::size_t Allocations() const { return allocations_; }

  // What the blocks that the work kept take in the heap of glibc's malloc, with the header and the
  // rounding of each, as mallinfo2() counts them. Blocks of 128 KiB and more are left out, since
  // malloc maps each of those by itself.
  std::size_t KeptHeapBytes() const { return kept_heap_bytes_; }

  // Asks for and gives back the same sizes, in the same order, and does nothing else.
  void Replay() const;

  // Called by the recording allocation functions.
  void Allocated(std::uintptr_t block, std::size_t size);
  void Reallocated(std::uintptr_t old_block, std::uintptr_t block, std::size_t size);
  void Freed(std::uintptr_t block);

 private:
  enum class Kind { Allocate, Reallocate, Free };

  struct Event {
    Kind kind;
    std::size_t slot;  // The block's place in the replay's table.
    std::size_t size;
  };

  std::size_t SlotOf(std::uintptr_t block);

  std::vector<Event> events_;
  std::vector<std::uintptr_t> live_;     // The block that each slot held while recording.
  std::vector<std::size_t> heap_bytes_;  // What that block takes in the heap, 0 once freed.
  std::size_t allocations_ = 0;
  std::size_t kept_heap_bytes_ = 0;
};

}  // namespace Bench

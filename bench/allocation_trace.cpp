#include "allocation_trace.h"

#include <libxml/xmlmemory.h>

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <new>
#include <unordered_map>

namespace Bench {
namespace {

thread_local AllocationTrace* t_recording = nullptr;
thread_local std::unordered_map<std::uintptr_t, std::size_t>* t_slots = nullptr;

std::uintptr_t Address(const void* block) { return std::bit_cast<std::uintptr_t>(block); }

// The recorder's own blocks are not part of the work.
class Pause {
 public:
  Pause() : trace_(t_recording) { t_recording = nullptr; }
  ~Pause() { t_recording = trace_; }
  Pause(const Pause&) = delete;
  Pause& operator=(const Pause&) = delete;

 private:
  AllocationTrace* trace_;
};

// malloc puts a block smaller than its mapping threshold in its heap, behind a header of one word
// and rounded up to 16 bytes.
std::size_t HeapBytes(std::size_t size) {
  constexpr std::size_t kMappingThreshold = 128 << 10;
  if (size >= kMappingThreshold) return 0;
  return std::max<std::size_t>(32, (size + sizeof(std::size_t) + 15) & ~std::size_t{15});
}

// Kept out of line: inlined into operator new and delete, they would look like a mismatched pair.
[[gnu::noinline]] void* RecordedMalloc(std::size_t size) {
  void* const block = std::malloc(size);
  if (t_recording && block) t_recording->Allocated(Address(block), size);
  return block;
}

// The old address is only a key in the record, but g++ 12 takes it for a use of the freed block.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wuse-after-free"
[[gnu::noinline]] void* RecordedRealloc(void* old_block, std::size_t size) {
  const std::uintptr_t old_address = Address(old_block);
  void* const block = std::realloc(old_block, size);
  if (t_recording && block) t_recording->Reallocated(old_address, Address(block), size);
  return block;
}
#pragma GCC diagnostic pop

[[gnu::noinline]] void RecordedFree(void* block) {
  if (t_recording && block) t_recording->Freed(Address(block));
  std::free(block);
}

char* RecordedStrdup(const char* text) {
  const std::size_t size = std::strlen(text) + 1;
  auto* const copy = static_cast<char*>(RecordedMalloc(size));
  if (copy) std::memcpy(copy, text, size);
  return copy;
}

}  // namespace

AllocationTrace AllocationTrace::Record(const std::function<void()>& work) {
  xmlFreeFunc free_function = nullptr;
  xmlMallocFunc malloc_function = nullptr;
  xmlReallocFunc realloc_function = nullptr;
  xmlStrdupFunc strdup_function = nullptr;
  xmlMemGet(&free_function, &malloc_function, &realloc_function, &strdup_function);
  xmlMemSetup(RecordedFree, RecordedMalloc, RecordedRealloc, RecordedStrdup);

  AllocationTrace trace;
  std::unordered_map<std::uintptr_t, std::size_t> slots;
  t_slots = &slots;
  t_recording = &trace;
  work();
  t_recording = nullptr;
  t_slots = nullptr;

  xmlMemSetup(free_function, malloc_function, realloc_function, strdup_function);
  return trace;
}

std::size_t AllocationTrace::SlotOf(std::uintptr_t block) {
  const auto found = t_slots->find(block);
  if (found == t_slots->end()) return live_.size();  // From before the recording.
  const std::size_t slot = found->second;
  t_slots->erase(found);
  return slot;
}

void AllocationTrace::Allocated(std::uintptr_t block, std::size_t size) {
  const Pause pause;
  ++allocations_;
  events_.push_back({Kind::Allocate, live_.size(), size});
  t_slots->emplace(block, live_.size());
  live_.push_back(block);
  heap_bytes_.push_back(HeapBytes(size));
  kept_heap_bytes_ += heap_bytes_.back();
}

void AllocationTrace::Reallocated(std::uintptr_t old_block, std::uintptr_t block,
                                  std::size_t size) {
  const Pause pause;
  ++allocations_;
  std::size_t slot = old_block != 0 ? SlotOf(old_block) : live_.size();
  if (slot == live_.size()) {
    events_.push_back({Kind::Allocate, slot, size});
    live_.push_back(block);
    heap_bytes_.push_back(0);
  } else {
    events_.push_back({Kind::Reallocate, slot, size});
  }
  kept_heap_bytes_ += HeapBytes(size) - heap_bytes_[slot];
  heap_bytes_[slot] = HeapBytes(size);
  t_slots->emplace(block, slot);
}

void AllocationTrace::Freed(std::uintptr_t block) {
  const Pause pause;
  const std::size_t slot = SlotOf(block);
  if (slot == live_.size()) return;
  events_.push_back({Kind::Free, slot, 0});
  kept_heap_bytes_ -= heap_bytes_[slot];
  heap_bytes_[slot] = 0;
}

void AllocationTrace::Replay() const {
  std::vector<void*> blocks(live_.size());
  for (const Event& event : events_) {
    void*& block = blocks[event.slot];
    switch (event.kind) {
      case Kind::Allocate:
        block = std::malloc(event.size);
        break;
      case Kind::Reallocate:
        block = std::realloc(block, event.size);
        break;
      case Kind::Free:
        std::free(block);
        block = nullptr;
        break;
    }
    if (!block && event.kind != Kind::Free) throw std::bad_alloc();
  }
  for (void* block : blocks) std::free(block);  // What the work kept, such as a cache.
}

}  // namespace Bench

// Records when a trace is being recorded on the calling thread, and is plain malloc otherwise.
void* operator new(std::size_t size) {
  if (void* block = Bench::RecordedMalloc(size == 0 ? 1 : size)) return block;
  throw std::bad_alloc();
}

void operator delete(void* block) noexcept { Bench::RecordedFree(block); }
void operator delete(void* block, std::size_t) noexcept { Bench::RecordedFree(block); }

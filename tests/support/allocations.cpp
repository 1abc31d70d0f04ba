#include "support/allocations.h"

#include <algorithm>
#include <cstdlib>
#include <new>

namespace Testing {
namespace {

thread_local AllocationWatch* current_watch = nullptr;

}  // namespace

AllocationWatch::AllocationWatch(std::size_t successes, std::size_t failures)
    : successes_(successes), failures_(failures) {
  current_watch = this;
}

AllocationWatch::~AllocationWatch() { current_watch = nullptr; }

bool AllocationWatch::Admit(std::size_t size) {
  AllocationWatch* const watch = current_watch;
  if (!watch) return true;
  watch->largest_ = std::max(watch->largest_, size);
  const std::size_t index = watch->count_++;
  return index < watch->successes_ || index - watch->successes_ >= watch->failures_;
}

}  // namespace Testing

// The sanitizers define every form themselves, so every form is replaced.
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
  return Testing::AllocationWatch::Admit(size) ? std::malloc(size ? size : 1) : nullptr;
}
void* operator new(std::size_t size) {
  if (void* block = operator new(size, std::nothrow)) return block;
  throw std::bad_alloc();
}
void* operator new[](std::size_t size, const std::nothrow_t& tag) noexcept {
  return operator new(size, tag);
}
void* operator new[](std::size_t size) { return operator new(size); }

void operator delete(void* block) noexcept { std::free(block); }
void operator delete(void* block, std::size_t) noexcept { std::free(block); }
void operator delete(void* block, const std::nothrow_t&) noexcept { std::free(block); }
void operator delete[](void* block) noexcept { std::free(block); }
void operator delete[](void* block, std::size_t) noexcept { std::free(block); }
void operator delete[](void* block, const std::nothrow_t&) noexcept { std::free(block); }

#include <gtest/gtest.h>
#include <pthread.h>
#include <sys/mman.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <functional>

#include "enterprise/common/por/compare.h"
#include "enterprise/common/por/copy.h"
#include "enterprise/common/por/equal.h"
#include "enterprise/common/por/unit_blob.h"
#include "enterprise/common/por/unit_depth.h"
#include "foreign_unit.h"

namespace Por::Util {
namespace {

using namespace Testing::Foreign;

// The bytes of stack that `work` takes, on a thread whose stack was filled with a pattern first.
std::size_t StackTaken(const std::function<void()>& work) {
  constexpr std::size_t kSize = 64 << 20;
  constexpr unsigned char kPattern = 0xA5;
  void* const memory =
      mmap(nullptr, kSize, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (memory == MAP_FAILED) return SIZE_MAX;
  auto* const bytes = static_cast<unsigned char*>(memory);
  std::fill(bytes, bytes + kSize, kPattern);

  pthread_attr_t attributes;
  pthread_attr_init(&attributes);
  pthread_attr_setstack(&attributes, memory, kSize);
  pthread_t thread;
  const auto run = [](void* argument) -> void* {
    (*static_cast<const std::function<void()>*>(argument))();
    return nullptr;
  };
  std::size_t taken = SIZE_MAX;
  if (pthread_create(&thread, &attributes, run, const_cast<std::function<void()>*>(&work)) == 0) {
    pthread_join(thread, nullptr);
    // The stack grows down, from the end.
    taken = static_cast<std::size_t>(
        bytes + kSize -
        std::find_if(bytes, bytes + kSize, [](unsigned char b) { return b != kPattern; }));
  }
  pthread_attr_destroy(&attributes);
  munmap(memory, kSize);
  return taken;
}

// What a thread of the library's users may have. A sanitizer's frames are larger.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
constexpr std::size_t kStack = 3 << 20;
#else
constexpr std::size_t kStack = 768 << 10;
#endif

// As deep as a unit may be, with more namesakes on each level than are met one by one.
Tree DeepWithNamesakes() {
  Tree tree = Nil();
  for (std::size_t level = 1; level < kMaxUnitDepth; ++level) {
    NamedTrees traits;
    for (std::uint32_t i = 0; i < 9; ++i) traits.emplace_back("t", Of(i));
    traits.emplace_back("t", tree);
    tree = With(Nil(), traits);
  }
  return tree;
}

TEST(DeepUnits, WithNamesakesOnEveryLevelAreComparedOnASmallStack) {
  const Tree foreign = DeepWithNamesakes();
  const UnitPtr ours = CopyUnit(*foreign, GetDefaultUnitFactory());
  const UnitPtr other = CopyUnit(*foreign, GetDefaultUnitFactory());
  const std::size_t taken[] = {
      StackTaken([&] { EXPECT_TRUE(UnitsEqual(*ours, *other)); }),
      StackTaken([&] { EXPECT_TRUE(UnitsEqual(*foreign, *ours)); }),
      StackTaken([&] { EXPECT_EQ(CompareUnits(*ours, *other), 0); }),
  };
  for (const std::size_t bytes : taken) {
    EXPECT_LT(bytes, kStack);
  }
}

}  // namespace
}  // namespace Por::Util

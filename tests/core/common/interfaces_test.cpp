// The agent's tracers, its thread pool and every add-on meet the library through these tables.

#include <gtest/gtest.h>

#include <cstdint>

#include "core/common/dynamic_caster.h"
#include "core/common/thread_accessor.h"
#include "core/common/trace.h"
#include "support/slots.h"

namespace Common {
namespace {

using Testing::FillSlotsFrom;
using Testing::Overload;

TEST(CoreInterfaces, KeepTheSlotsThatOtherModulesCall) {
  using Level = std::uint32_t;
  using Half = std::uint16_t;
  using Text = const char16_t*;
  using Context = const void*;
  using T = TraceLogic;
  EXPECT_TRUE(FillSlotsFrom(
      2, Overload<T, void(Level, Half, Half, Text)>(&T::Trace),
      Overload<T, void(Context, Level, Half, Half, Text)>(&T::Trace),
      Overload<T, void(Level, Half, Half, Text, std::uint64_t, std::uint32_t)>(&T::TraceEx),
      Overload<T, void(Context, Level, Half, Half, Text, std::uint64_t, std::uint32_t)>(
          &T::TraceEx),
      Overload<T, void(Level, const Error&)>(&T::TraceError),
      Overload<T, void(Context, Level, const Error&)>(&T::TraceError), &T::IsUnfiltered));

  using A = ThreadAccessor;
  EXPECT_TRUE(FillSlotsFrom(2, Overload<A, void()>(&A::Wait),
                            Overload<A, bool(std::uint32_t)>(&A::Wait), &A::Terminate, &A::GetId,
                            &A::SetPriority, &A::GetPriority, &A::GetExitCode));

  EXPECT_TRUE(FillSlotsFrom(2, &DynamicCaster::FindByTypeName));
}

}  // namespace
}  // namespace Common

#include "core/common/trace.h"

#include <algorithm>
#include <atomic>
#include <exception>
#include <memory>
#include <new>
#include <set>
#include <string>

#include "core/common/module_lifetime.h"

namespace Common {
namespace {

constinit std::atomic<int> threshold = TraceLevel::Information;

// Hands each trace to the tracers that want it, in the order of their addresses.
class CompositeTraceLogic final : public TraceLogic {
 public:
  std::set<TraceLogic*> tracers;

  void Trace(const void* context, std::uint32_t level, std::uint16_t module, std::uint16_t code,
             const char16_t* text) override {
    FanOut(level, [&](TraceLogic& to) { to.Trace(context, level, module, code, text); });
  }
  void TraceEx(const void* context, std::uint32_t level, std::uint16_t module, std::uint16_t code,
               const char16_t* text, std::uint64_t extra, std::uint32_t extra2) override {
    FanOut(level,
           [&](TraceLogic& to) { to.TraceEx(context, level, module, code, text, extra, extra2); });
  }
  void TraceError(const void* context, std::uint32_t level, const Error& error) override {
    FanOut(level, [&](TraceLogic& to) { to.TraceError(context, level, error); });
  }

  void Trace(std::uint32_t, std::uint16_t, std::uint16_t, const char16_t*) override {}
  void TraceEx(std::uint32_t, std::uint16_t, std::uint16_t, const char16_t*, std::uint64_t,
               std::uint32_t) override {}
  void TraceError(std::uint32_t, const Error&) override {}
  bool IsUnfiltered() const override { return false; }

  bool Reaches(std::uint32_t level) const {
    return std::any_of(tracers.begin(), tracers.end(), [passes = Passes(level)](TraceLogic* to) {
      return passes || to->IsUnfiltered();
    });
  }

 private:
  static bool Passes(std::uint32_t level) {
    return static_cast<int>(level) >= threshold.load(std::memory_order_relaxed);
  }

  template <class Send>
  void FanOut(std::uint32_t level, Send send) const {
    const bool passes = Passes(level);
    for (TraceLogic* tracer : tracers) {
      if (tracer->IsUnfiltered() || passes) send(*tracer);
    }
  }
};

// Null while no tracer is registered.
COMMON_MODULE_LIFETIME std::unique_ptr<CompositeTraceLogic> composite;

}  // namespace

void TraceText(std::uint32_t level, std::uint16_t module, std::uint16_t code,
               const char16_t* text) {
  if (composite) composite->Trace(nullptr, level, module, code, text);
}

void TraceNarrowText(std::uint32_t level, std::uint16_t module, std::uint16_t code,
                     const char* text) {
  TraceText(level, module, code, WidenLiteral(text).get());
}

void TraceError(std::uint32_t level, const Error& error) {
  if (composite) composite->TraceError(nullptr, level, error);
}

bool IsTraced(std::uint32_t level) { return composite && composite->Reaches(level); }

void TraceCurrentException(std::uint32_t level, const char* place) noexcept {
  try {
    try {
      throw;
    } catch (const Error& error) {
      TraceError(level, error);
    } catch (const std::exception& exception) {
      const char* const what = exception.what();
      const std::string text =
          std::string("STD exception '") + (what ? what : "") + "' has occurred in " + place + ".";
      TraceNarrowText(level, 0, 0, text.c_str());
    } catch (...) {
      TraceNarrowText(level, 0, 0,
                      (std::string("Unknown exception has occurred in ") + place + ".").c_str());
    }
  } catch (const std::bad_alloc&) {
    // There is nowhere left to report it.
  }
}

void RegisterTracer(TraceLogic* tracer) {
  if (!composite) composite = std::make_unique<CompositeTraceLogic>();
  composite->tracers.insert(tracer);
}

void UnregisterTracer(TraceLogic* tracer) {
  if (!composite) return;
  composite->tracers.erase(tracer);
  if (composite->tracers.empty()) composite.reset();
}

void SetTraceLevel(int level) { threshold.store(level, std::memory_order_relaxed); }

}  // namespace Common

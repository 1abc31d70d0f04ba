#pragma once

#include <cstdint>
#include <string>

#include "core/common/non_copyable.h"

// How the stack service collects and names frames.
namespace Test::Stack {

class SymbolDatabase {
 public:
  virtual ~SymbolDatabase() = default;

  virtual std::string GetSymbolText(const void* address) const = 0;
  virtual std::string GetSourceFile(const void* address) const = 0;
  virtual std::uint32_t GetSourceLine(const void* address) const = 0;
};

class StackCollector {
 public:
  virtual ~StackCollector() = default;

  virtual void Store(const void* const* addresses, int count) = 0;
};

class DebugTool : Common::NonCopyable {
 public:
  virtual ~DebugTool() = default;

  virtual const SymbolDatabase& GetSymbolDatabase() const = 0;
  // Hands the calling thread's frames to `collector`, innermost first.
  virtual void CollectStack(int frames_to_skip, int max_frames,
                            StackCollector& collector) const = 0;
};

class InvalidSymbolDataBase final : public SymbolDatabase {
 public:
  std::string GetSymbolText(const void*) const override { return kNotAvailable; }
  std::string GetSourceFile(const void*) const override { return kNotAvailable; }
  std::uint32_t GetSourceLine(const void*) const override { return 0; }

 private:
  static constexpr char kNotAvailable[] = "not available";
};

// Knows no frames and no symbols.
class InvalidDebugTool final : public DebugTool {
 public:
  const SymbolDatabase& GetSymbolDatabase() const override { return symbols_; }
  void CollectStack(int, int, StackCollector& collector) const override {
    collector.Store(nullptr, 0);
  }

 private:
  InvalidSymbolDataBase symbols_;
};

}  // namespace Test::Stack

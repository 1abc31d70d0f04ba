#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "core/common/dynamic_caster.h"

namespace Core {

class AddonLoaderProvider;

// What the agent tells every add-on once it has taken it.
struct AddonEnvironment {
  AddonLoaderProvider* LoaderProvider = nullptr;
  std::int32_t TraceLevel = 0;
};

// An object that a module hands to the agent. What it can do is found with Common::FindInterface.
class Addon : public virtual Common::DynamicCaster {
 public:
  virtual std::string GetName() const = 0;
  virtual std::int32_t GetVersion() const = 0;
  virtual void SetEnvironment(const AddonEnvironment& environment) = 0;
};

// The agent's receiver of a module's add-ons. It has no virtual destructor: Take is its first slot.
class AddonSink {
 public:
  // Takes the add-on by emptying `holder`. One that is left there stays the caller's.
  virtual void Take(std::unique_ptr<Addon>& holder) = 0;

 protected:
  ~AddonSink() = default;
};

// Destroys the add-on unless the sink takes it.
inline void OfferAddon(AddonSink& sink, std::unique_ptr<Addon> addon) { sink.Take(addon); }

}  // namespace Core

#include "enterprise/common/por/unit_depth.h"

#include "core/common/messages.h"
#include "enterprise/common/por/errors.h"
#include "enterprise/common/por/visitors.h"

namespace Por::Util {
namespace {

constexpr Common::SourceFile kSource{"enterprise/common/por/unit_depth"};

void Descend(const View::Unit& unit, std::size_t& depth) {
  const DepthGuard level(depth, kSource, "EnsureWithinDepth", __LINE__);
  const auto below = [&](const View::Unit& child) { Descend(child, depth); };
  View::Visit(unit, Overloaded{
                        [](const auto&) {},
                        [&](const View::ArrayValue& array) { ForEach(array, below); },
                        [&](const View::CompositeValue& composite) {
                          ForEach(composite, [&](const View::Property& p) { below(p.Unit()); });
                        },
                    });
  ForEach(unit.Traits(), [&](const View::Trait& trait) { below(trait.Unit()); });
}

}  // namespace

void ThrowTooDeep(const Common::SourceFile& source, const char* function, std::uint32_t line) {
  throw ModuleError(Errors::TypeMismatch, Messages::StructureMismatch, source.At(function, line));
}

void EnsureWithinDepth(const View::Unit& unit, std::size_t depth) { Descend(unit, depth); }

}  // namespace Por::Util

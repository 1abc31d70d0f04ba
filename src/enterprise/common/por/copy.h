#pragma once

#include "enterprise/common/por/unit.h"
#include "enterprise/common/por/unit_depth.h"
#include "enterprise/common/por/unit_factory.h"

namespace Por::Util {

// A deep copy, traits included, that shares nothing with `source`. Never null. A source deeper
// than kMaxUnitDepth throws Errors::TypeMismatch, and what was made of it is destroyed.
UnitPtr CopyUnit(const View::Unit& source, Construction::UnitFactory& factory);

}  // namespace Por::Util

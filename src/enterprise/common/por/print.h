#pragma once

#include <iosfwd>
#include <string>

#include "core/common/text.h"
#include "enterprise/common/por/unit.h"

// An indented UTF-8 dump of a unit tree, for diagnostics. Each trait takes one line:
//
//   Root (Composite)
//     [Is (Common::String) = T]
//     Count (j) = 5
namespace Por::Util {

// Prints `unit` under `name`. Every line begins with `line_prefix`; on the first, `label_prefix`
// follows it. Without `newlines` the lines run on.
//
// A unit deeper than kMaxUnitDepth throws Errors::TypeMismatch once the lines above that level are
// out.
void PrintNode(const View::Unit& unit, const Common::String& name, const std::string& line_prefix,
               const std::string& label_prefix, bool newlines, std::ostream& out);

// Prints `unit` under the name "Root".
void PrintUnit(const View::Unit& unit, const std::string& line_prefix, std::ostream& out,
               bool newlines);

// The dump, indented by one space. A unit deeper than kMaxUnitDepth throws as PrintNode() does.
Common::String UnitToString(const View::Unit& unit);

}  // namespace Por::Util

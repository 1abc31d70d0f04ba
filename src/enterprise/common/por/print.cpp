#include "enterprise/common/por/print.h"

#include <array>
#include <charconv>
#include <concepts>
#include <cstddef>
#include <cstdint>
#include <ostream>
#include <sstream>
#include <string_view>

#include "enterprise/common/por/unit_depth.h"
#include "enterprise/common/por/utils.h"
#include "enterprise/common/por/visitors.h"

namespace Por::Util {
namespace {

constexpr Common::SourceFile kSource{"enterprise/common/por/print"};

constexpr char kIndent[] = "  ";

// One for each scalar kind, in kind order.
constexpr std::string_view kCodeLetters = "bhatsjiyxd";

// Numbers bypass the stream's own formatting, so that its flags and locale change nothing.
std::string NumberText(auto number, auto... format) {
  std::array<char, 32> text;
  return {text.data(), std::to_chars(text.begin(), text.end(), number, format...).ptr};
}

// The promotion makes numbers of booleans and bytes.
std::string ScalarText(std::integral auto value) { return NumberText(+value); }
std::string ScalarText(double value) { return NumberText(value, std::chars_format::general, 16); }

// `depth` is the level of the unit above `unit`.
void Print(const View::Unit& unit, const Common::String& name, const std::string& line_prefix,
           const std::string& label_prefix, bool newlines, std::ostream& out, std::size_t& depth);

// Where the lines below a unit go, and how they begin and end.
struct Lines {
  void End() const {
    if (newlines) out << '\n' << std::flush;
  }

  void PrintChild(const View::Unit& child, const Common::String& name) const {
    Print(child, name, prefix, "", newlines, out, depth);
  }

  std::string prefix;
  bool newlines;
  std::ostream& out;
  std::size_t& depth;
};

struct TraitsPrinter {
  void operator()(const View::Trait& trait) const {
    const View::Unit& unit = trait.Unit();
    Print(unit, Common::FromUtf8(trait.Name().Text()), lines.prefix, "[", /*newlines=*/false,
          lines.out, lines.depth);
    if (IsArray(unit) || IsComposite(unit)) lines.out << lines.prefix;
    lines.out << ']';
    lines.End();
  }

  const Lines& lines;
};

struct ArrayPrinter {
  void operator()(const View::Unit& element) {
    lines.PrintChild(element, Common::DecimalText(index++));
  }

  const Lines& lines;
  std::uint64_t index = 0;
};

struct CompositePrinter {
  void operator()(const View::Property& property) const {
    lines.PrintChild(property.Unit(), Common::FromUtf8(property.Name().Text()));
  }

  const Lines& lines;
};

// Prints what follows a unit's name: its value, its traits and its children.
class ValuePrinter {
 public:
  ValuePrinter(const View::Traits& traits, const std::string& line_prefix, bool newlines,
               std::ostream& out, std::size_t& depth)
      : traits_(traits), lines_{line_prefix + kIndent, newlines, out, depth} {}

  void operator()(const View::NilValue&) const { Finish(" (NIL)"); }

  template <ScalarType T>
  void operator()(const View::Value<T>& scalar) const {
    Finish(" (", kCodeLetters[static_cast<std::size_t>(kKindOf<T>) - 1],
           ") = ", ScalarText(scalar.Get()));
  }

  void operator()(const View::Value<Bytes>& blob) const {
    Finish(" (Blob) Size = ", NumberText(blob.Get().size()));
  }

  void operator()(const View::Value<Common::Guid>& guid) const {
    Finish(" (Common::Guid) = ", Common::FormatGuid(guid.Get()));
  }

  void operator()(const View::Value<Common::String>& text) const {
    Finish(" (Common::String) = ", Common::ToUtf8(text.Get()));
  }

  void operator()(const View::Value<Common::Error>& error) const {
    lines_.out << " (Common::Error)";
    PrintErrorFields(error.Get());
    std::string prefix = lines_.prefix;
    for (Common::Error cause = error.Get().SubError(); cause; cause = cause.SubError()) {
      lines_.End();
      lines_.out << prefix << "(SubError)";
      PrintErrorFields(cause);
      prefix += kIndent;
    }
    Finish();
  }

  void operator()(const View::ArrayValue& array) const {
    Finish(" (Array)");
    ForEach(array, ArrayPrinter{lines_});
  }

  void operator()(const View::CompositeValue& composite) const {
    Finish(" (Composite)");
    ForEach(composite, CompositePrinter{lines_});
  }

 private:
  // The rest of the line, and the traits below it.
  void Finish(const auto&... pieces) const {
    ((lines_.out << pieces), ...);
    lines_.End();
    ForEach(traits_, TraitsPrinter{lines_});
  }

  void PrintErrorFields(const Common::Error& error) const {
    const std::uint64_t tag = error.Head() ? error.Head()->Location.tag : 0;
    lines_.out << " Code = " << NumberText(error.Code()) << " LineTag = " << NumberText(tag, 16);
    const Common::String message = error.Message();
    if (!message.empty()) lines_.out << " Message = " << Common::ToUtf8(message);
  }

  const View::Traits& traits_;
  const Lines lines_;
};

void Print(const View::Unit& unit, const Common::String& name, const std::string& line_prefix,
           const std::string& label_prefix, bool newlines, std::ostream& out, std::size_t& depth) {
  const DepthGuard level(depth, kSource, "PrintNode", __LINE__);
  out << line_prefix << label_prefix << Common::ToUtf8(name);
  View::Visit(unit, ValuePrinter(unit.Traits(), line_prefix, newlines, out, depth));
}

}  // namespace

void PrintNode(const View::Unit& unit, const Common::String& name, const std::string& line_prefix,
               const std::string& label_prefix, bool newlines, std::ostream& out) {
  std::size_t depth = 0;
  Print(unit, name, line_prefix, label_prefix, newlines, out, depth);
}

void PrintUnit(const View::Unit& unit, const std::string& line_prefix, std::ostream& out,
               bool newlines) {
  PrintNode(unit, u"Root", line_prefix, "", newlines, out);
}

Common::String UnitToString(const View::Unit& unit) {
  std::ostringstream dump;
  PrintUnit(unit, " ", dump, /*newlines=*/true);
  return Common::FromUtf8(dump.view());
}

}  // namespace Por::Util

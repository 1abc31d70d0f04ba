#include "enterprise/common/por/print.h"

#include <array>
#include <charconv>
#include <concepts>
#include <cstddef>
#include <cstdint>
#include <ostream>
#include <sstream>
#include <string_view>

#include "enterprise/common/por/utils.h"
#include "enterprise/common/por/visitors.h"

namespace Por::Util {
namespace {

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

// Prints what follows a unit's name: its value, its traits and its children.
class ValuePrinter {
 public:
  ValuePrinter(const View::Traits& traits, const std::string& line_prefix, bool newlines,
               std::ostream& out)
      : traits_(traits), inner_prefix_(line_prefix + kIndent), newlines_(newlines), out_(out) {}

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
    out_ << " (Common::Error)";
    PrintErrorFields(error.Get());
    std::string prefix = inner_prefix_;
    for (Common::Error cause = error.Get().SubError(); cause; cause = cause.SubError()) {
      EndLine();
      out_ << prefix << "(SubError)";
      PrintErrorFields(cause);
      prefix += kIndent;
    }
    Finish();
  }

  void operator()(const View::ArrayValue& array) const {
    Finish(" (Array)");
    std::uint64_t index = 0;
    ForEach(array,
            [&](const View::Unit& element) { PrintChild(element, Common::DecimalText(index++)); });
  }

  void operator()(const View::CompositeValue& composite) const {
    Finish(" (Composite)");
    ForEach(composite, [&](const View::Property& property) {
      PrintChild(property.Unit(), Common::FromUtf8(property.Name().Text()));
    });
  }

 private:
  // The rest of the line, and the traits below it.
  void Finish(const auto&... pieces) const {
    ((out_ << pieces), ...);
    EndLine();
    ForEach(traits_, [&](const View::Trait& trait) { PrintTrait(trait); });
  }

  void EndLine() const {
    if (newlines_) out_ << '\n' << std::flush;
  }

  void PrintErrorFields(const Common::Error& error) const {
    const std::uint64_t tag = error.Head() ? error.Head()->Location.tag : 0;
    out_ << " Code = " << NumberText(error.Code()) << " LineTag = " << NumberText(tag, 16);
    const Common::String message = error.Message();
    if (!message.empty()) out_ << " Message = " << Common::ToUtf8(message);
  }

  void PrintTrait(const View::Trait& trait) const {
    const View::Unit& unit = trait.Unit();
    PrintNode(unit, Common::FromUtf8(trait.Name().Text()), inner_prefix_, "[", false, out_);
    if (IsArray(unit) || IsComposite(unit)) out_ << inner_prefix_;
    out_ << ']';
    EndLine();
  }

  void PrintChild(const View::Unit& child, const Common::String& name) const {
    PrintNode(child, name, inner_prefix_, "", newlines_, out_);
  }

  const View::Traits& traits_;
  const std::string inner_prefix_;
  const bool newlines_;
  std::ostream& out_;
};

}  // namespace

void PrintNode(const View::Unit& unit, const Common::String& name, const std::string& line_prefix,
               const std::string& label_prefix, bool newlines, std::ostream& out) {
  out << line_prefix << label_prefix << Common::ToUtf8(name);
  View::Visit(unit, ValuePrinter(unit.Traits(), line_prefix, newlines, out));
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

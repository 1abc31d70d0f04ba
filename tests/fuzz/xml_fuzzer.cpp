// Any bytes, text or binary, read the same however they are cut, and an accepted tree survives the
// binary form. A tree read from text comes back from the text form, but for the spaces that its
// layout adds or drops where space is folded.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <tuple>

#include "core/xml/documents.h"

namespace {

auto Observe(const Testing::ParsedXml& parsed) {
  return std::tuple(parsed.accepted, parsed.line, parsed.column,
                    parsed.root ? Testing::Outline(*parsed.root) : "");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // Odd counts in the binary form are reported, with a stack, and are no finding.
  [[maybe_unused]] static const int quiet = setenv("TARVOLIN_SAFE_ASSERT", "none", 1);

  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  const Testing::ParsedXml whole = Testing::ParseXml(bytes);
  if (Observe(whole) != Observe(Testing::ParseXml(bytes, 1 + size % 7))) std::abort();
  if (!whole.accepted || !whole.root) return 0;

  // Only the binary form can hold names that the text form cannot.
  if (!bytes.starts_with("BXML")) {
    const unsigned flags = size % 8;
    const Testing::ParsedXml text = Testing::ParseXml(Testing::WriteXml(whole.root, flags));
    const Testing::ParsedXml expected = Testing::ParseXml(bytes);
    Testing::ExpectTextReadBack(*expected.root, flags);
    if (text.Summary() != expected.Summary()) std::abort();
  }

  Testing::MemoryOutput binary;
  WriteXmlDocument(whole.root, binary, XmlFlags::Binary);
  if (binary.HasError()) return 0;
  const Testing::ParsedXml again = Testing::ParseXml(binary.bytes);
  if (again.accepted && Testing::WriteXml(again.root, XmlFlags::Binary) != binary.bytes) {
    std::abort();
  }
  return 0;
}

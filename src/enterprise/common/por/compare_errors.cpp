#include "enterprise/common/por/compare_errors.h"

#include <cstring>
#include <string>
#include <string_view>

#include "core/common/tokens.h"
#include "enterprise/common/por/three_way.h"

namespace Por::Util {
namespace {

using Common::ErrorRecord;
using Detail::ThreeWay;

int CompareTexts(std::string_view a, std::string_view b) { return ThreeWay(a, b); }

// By length and then as the bytes lie in memory, which is not the order of string values.
int CompareTexts(Common::StringView a, Common::StringView b) {
  if (a.size() != b.size()) return ThreeWay(a.size(), b.size());
  return ThreeWay(std::memcmp(a.data(), b.data(), a.size() * sizeof(char16_t)), 0);
}

// A text that is absent comes first.
template <class Char>
int CompareOptionalTexts(const Char* a, const Char* b) {
  return a && b ? CompareTexts(a, b) : ThreeWay(a != nullptr, b != nullptr);
}

int CompareField(const ErrorRecord& a, const ErrorRecord& b, const char* name) {
  if (int order = CompareOptionalTexts(a.GetWideField(name), b.GetWideField(name))) return order;
  if (int order = CompareOptionalTexts(a.GetNarrowField(name), b.GetNarrowField(name))) {
    return order;
  }
  // The greater number comes first. Stored units have their traits in this order.
  return ThreeWay(b.GetNumberField(name), a.GetNumberField(name));
}

int CompareFields(const ErrorRecord& a, const ErrorRecord& b) {
  const char* const a_list = a.GetFieldNames();
  const char* const b_list = b.GetFieldNames();
  if (!a_list || !b_list) return CompareOptionalTexts(a_list, b_list);

  std::string_view a_names = a_list;
  std::string_view b_names = b_list;
  while (!a_names.empty() && !b_names.empty()) {
    const std::string name(Common::TakeToken(a_names, ','));
    if (int order = CompareTexts(name, Common::TakeToken(b_names, ','))) return order;
    if (int order = CompareField(a, b, name.c_str())) return order;
  }
  return ThreeWay(!a_names.empty(), !b_names.empty());
}

Common::ErrorCode CodeOf(const ErrorRecord* record) { return record ? record->Code : 0; }

}  // namespace

int CompareErrors(const Common::Error& a, const Common::Error& b) {
  // Causes count before fields. So any difference of codes outweighs all fields, and among the
  // fields the deepest difference decides.
  int by_fields = 0;
  const ErrorRecord* left = a.Head();
  const ErrorRecord* right = b.Head();
  for (;; left = left->SubError, right = right->SubError) {
    if (int order = ThreeWay(CodeOf(left), CodeOf(right))) return order;
    if (CodeOf(left) == 0) return by_fields;
    if (int order = CompareFields(*left, *right)) by_fields = order;
  }
}

}  // namespace Por::Util

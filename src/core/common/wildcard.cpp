#include "core/common/wildcard.h"

#include <cstddef>

namespace Common {

bool WildcardMatch(StringView text, StringView pattern, char16_t many, char16_t one) {
  if (pattern.empty()) return true;

  // Only the last run is ever lengthened: it can absorb whatever an earlier one could.
  std::size_t after_run = StringView::npos;  // In the pattern.
  std::size_t run_end = 0;                   // In the text.
  std::size_t p = 0;
  for (std::size_t t = 0; t < text.size();) {
    if (p < pattern.size() && pattern[p] == many) {
      after_run = ++p;
      run_end = t;
    } else if (p < pattern.size() && (pattern[p] == one || pattern[p] == text[t])) {
      ++p;
      ++t;
    } else if (after_run != StringView::npos) {
      p = after_run;
      t = ++run_end;
    } else {
      return false;
    }
  }
  return pattern.find_first_not_of(many, p) == StringView::npos;
}

}  // namespace Common

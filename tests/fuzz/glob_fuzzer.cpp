// The input is one byte of flags, the pattern, a line feed and the path.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "core/file/glob.h"
#include "core/file/unix/posix_dir.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const std::uint32_t flags = data[0];
  const std::uint8_t* const end = data + size;
  const std::uint8_t* const split = std::find(data + 1, end, '\n');
  // Without a terminator, so that a read past the pattern is seen.
  const std::vector<char16_t> units(data + 1, split);
  const Common::String pattern(units.begin(), units.end());
  const Common::String path(split == end ? end : split + 1, end);

  Common::GlobMatchInner({units.data(), units.size()}, path, flags, nullptr);

  const posix_dir dir("/");
  const auto matches = [&](const Common::String& text, std::uint32_t more_flags) {
    return Common::GlobMatchPath(text.c_str(), pattern.c_str(), flags | more_flags, &dir);
  };
  const bool answer = matches(path, 0);
  // A trailing separator changes nothing, and a flag that admits more never admits less.
  if (matches(path + u'/', 0) != answer) std::abort();
  if (answer && !matches(path, Common::GlobFlags::LeadingDirectory)) std::abort();
  return 0;
}

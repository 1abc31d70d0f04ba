#pragma once

#include <cstdint>

#include "core/common/text.h"
#include "core/include/file/dir.h"

// Path patterns: `*`, `?`, classes such as `[!a-z]`, groups such as `(txt|log)`, and whole
// alternatives separated by `,` or `|`.
//
// `dir` says which characters are separators, which `*` and `?` do not match; without one nothing
// is. Any pattern is acceptable, and is matched in polynomial time. Lack of memory throws
// std::bad_alloc rather than give an answer.
namespace Common {

namespace GlobFlags {
// A backslash is an ordinary character.
inline constexpr std::uint32_t NoEscape = 0x02;
// A period that starts a component matches only a period, up to and including the first `*`.
inline constexpr std::uint32_t LeadingPeriod = 0x04;
// A pattern for a directory matches the paths below it.
inline constexpr std::uint32_t LeadingDirectory = 0x08;
inline constexpr std::uint32_t FoldCase = 0x10;
// A pattern matches the directories on the way to it.
inline constexpr std::uint32_t ParentDirectory = 0x20;
// Parentheses are ordinary characters.
inline constexpr std::uint32_t NoGroups = 0x40;
}  // namespace GlobFlags

// Backslashes in `path` count as slashes, and trailing separators of both texts are ignored.
bool GlobMatchPath(const char16_t* path, const char16_t* pattern, std::uint32_t flags,
                   const i_dir* dir);

// Matches the texts as they stand, against the first of the pattern's whole alternatives only.
bool GlobMatchInner(StringView pattern, StringView path, std::uint32_t flags, const i_dir* dir);

}  // namespace Common

#pragma once

#include <string>
#include <vector>

// The ids and names of the unruly plug-ins that the archive's index may or may not carry, for the
// module that offers them and the tests that run them.
namespace Unruly {

using namespace std::string_literals;

// A plug-in that saves each of `ids` as a stream holding its id.
struct IdPlugin {
  const char* name;
  std::vector<std::string> ids;
};

// Why a stream id or a plug-in's name is refused.
struct Refused {
  std::string text;
  const char16_t* reason;
};

// Of which a lenient index makes two, "n" holding what was written under "n\0x".
inline const std::vector<std::string> kCollidingIds = {"k\xFF", "k\xFE", "n", "n\0x"s};

inline const Refused kRefusedIds[] = {
    {"k\xFF", u"The name is not valid UTF-8."},
    {"\xC0\x80", u"The name is not valid UTF-8."},
    {"\xE0\x80\xAF", u"The name is not valid UTF-8."},
    {"cut \xE6\x97", u"The name is not valid UTF-8."},
    {"\xED\xA0\x80", u"The name is not valid UTF-8."},
    {"\xF4\x90\x80\x80", u"The name is not valid UTF-8."},
    {"n\0x"s, u"The name contains a NUL character."},
    {"c\x01", u"The name contains U+0001, which XML 1.0 cannot carry."},
    {"\x1F", u"The name contains U+001F, which XML 1.0 cannot carry."},
    {"\xEF\xBF\xBE", u"The name contains U+FFFE, which XML 1.0 cannot carry."},
};

// What the index carries unchanged, though the writer escapes much of it and the reader folds
// whitespace.
inline const std::vector<std::string> kFaithfulIds = {
    ""s,
    " ",
    "  lead, inner   and trail  ",
    "tab\there\t",
    "line\nfeed\r\n",
    "\r",
    "quote\" apostrophe' <less> &amp; ]]>",
    "&#1;",
    "\x7F\xC2\x80\xC2\x9F",
    "\xEF\xBB\xBF and \xEF\xBF\xBD",
    "\xED\x9F\xBF\xEE\x80\x80",
    "\xEF\xB7\x90\xF0\x9F\xBF\xBE\xF4\x8F\xBF\xBF",
    "B\xC3\xBC"
    "cher \xE6\x97\xA5\xE6\x9C\xAC \xF0\x9F\x98\x80",
    std::string(40000, 'L'),
};

// Besides "refused_<i>", which saves the i-th of kRefusedIds.
inline const IdPlugin kIdPlugins[] = {
    {"collider", kCollidingIds},
    {"faithful", kFaithfulIds},
};

// Names that the agent's units can carry to the library.
inline const Refused kRefusedNames[] = {
    {"c\x01", u"The name contains U+0001, which XML 1.0 cannot carry."},
    {"\xEF\xBF\xBF", u"The name contains U+FFFF, which XML 1.0 cannot carry."},
    {"\xED\xA0\x80", u"The name is not valid UTF-8."},
};

// What "changeling" tells once its set-up has begun, which no unit can carry.
inline const Refused kChangelingName = {"n\0x"s, u"The name contains a NUL character."};

}  // namespace Unruly

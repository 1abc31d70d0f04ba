#include "enterprise/common/por/print.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <sstream>
#include <string>

#include "foreign_unit.h"

namespace Por::Util {
namespace {

using namespace Testing::Foreign;
using Common::Error;

TEST(PrintUnit, HasTheDefinedLayoutForEitherImplementation) {
  const Error chain = Error(0xFA, u"top", {0xABC})
                          .SetSubError(Error(2, {1}).SetSubError(Error(3, u"d\u00E9ep", {16})));
  const struct {
    Tree tree;
    std::string text;
  } cases[] = {
      {Nil(), " Root (NIL)\n"},
      {With(Composite({{"Count", Of(5u)}, {"Name", Text(u"abc")}}), {{"Is", Text(u"T")}}),
       " Root (Composite)\n"
       "   [Is (Common::String) = T]\n"
       "   Count (j) = 5\n"
       "   Name (Common::String) = abc\n"},
      {With(Nil(), {{"Is", Composite({{"a", Of(1u)}})}, {"t", With(Of(1), {{"u", Array({})}})}}),
       " Root (NIL)\n"
       "   [Is (Composite)     a (j) = 1   ]\n"
       "   [t (i) = 1     [u (Array)     ]]\n"},
      {Array({Of(true), Of<std::uint8_t>(200), Of<std::int8_t>(-1), Of<std::uint16_t>(65535),
              Of<std::int16_t>(-2), Of<std::uint64_t>(UINT64_MAX), Of<std::int64_t>(INT64_MIN),
              Of(Bytes(12)), Of(Common::Guid{0xAB, 1, 2, {3, 4, 5}}), Text({u'a', u'\0', u'b'}),
              Array({Of(0.1), Of(1.0 / 3), Of(1e20), Of(-100.0)})}),
       " Root (Array)\n"
       "   0 (b) = 1\n"
       "   1 (h) = 200\n"
       "   2 (a) = -1\n"
       "   3 (t) = 65535\n"
       "   4 (s) = -2\n"
       "   5 (y) = 18446744073709551615\n"
       "   6 (x) = -9223372036854775808\n"
       "   7 (Blob) Size = 12\n"
       "   8 (Common::Guid) = 000000AB-0001-0002-0304-050000000000\n"
       "   9 (Common::String) = a\n"
       "   10 (Array)\n"
       "     0 (d) = 0.1\n"
       "     1 (d) = 0.3333333333333333\n"
       "     2 (d) = 1e+20\n"
       "     3 (d) = -100\n"},
      {Of(Error()), " Root (Common::Error) Code = 0 LineTag = 0\n"},
      {With(Of(chain), {{"t", Nil()}}),
       " Root (Common::Error) Code = 250 LineTag = abc Message = top\n"
       "   (SubError) Code = 2 LineTag = 1\n"
       "     (SubError) Code = 3 LineTag = 10 Message = d\u00E9ep\n"
       "   [t (NIL)]\n"},
  };
  for (const auto& [tree, text] : cases) {
    EXPECT_EQ(Common::ToUtf8(UnitToString(*tree)), text);
    EXPECT_EQ(Common::ToUtf8(UnitToString(*InMemory(tree))), text);
  }
}

TEST(PrintUnit, RunsOnWithoutNewlinesWhateverTheStreamsFlags) {
  std::ostringstream out;
  out << std::hex << std::boolalpha;
  PrintUnit(*With(Array({Of(255u)}), {{"t", Of(true)}}), ">", out, /*newlines=*/false);
  EXPECT_EQ(out.str(), ">Root (Array)>  [t (b) = 1]>  0 (j) = 255");
}

}  // namespace
}  // namespace Por::Util

/*
 * Pins the bytes of the blob format and checks how the reader treats good, sloppy and damaged
 * input. Short blobs are spelled in hexadecimal, while large ones are put together item by item
 * with a small builder; both go through the reader, and the result is written again, compared with
 * a tree, or timed. Damaged blobs are checked for the exact position that the error reports.
 * Further tests cover reading time, the size of allocations and the nesting limit.
 */
#include "enterprise/common/por/unit_blob.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "enterprise/common/por/binary_data_provider.h"
#include "enterprise/common/por/blob_format.h"
#include "enterprise/common/por/compare.h"
#include "enterprise/common/por/copy.h"
#include "enterprise/common/por/equal.h"
#include "enterprise/common/por/errors.h"
#include "enterprise/common/por/item_processor.h"
#include "foreign_unit.h"
#include "support/allocations.h"
#include "support/cpu_time.h"
#include "support/errors.h"

namespace Por::Util {
namespace {

using namespace Testing::Foreign;
using Testing::ErrorOf;

// From hexadecimal bytes with spaces between them.
UnitBlob Hex(const std::string& text) {
  UnitBlob blob;
  std::istringstream in(text);
  // Extracting into an unsigned takes a whole number, also one of a single digit such as "9"; a
  // std::uint8_t would take one character instead. The loop ends when nothing more can be
  // extracted.
  for (unsigned byte; in >> std::hex >> byte;) blob.push_back(byte);
  return blob;
}

std::string Repeat(const std::string& text, std::size_t times) {
  std::string all;
  while (times-- != 0) all += text;
  return all;
}

UnitBlob Write(const View::Unit& unit) {
  UnitBlob blob;
  WriteUnitBlob(unit, blob);
  return blob;
}

UnitPtr Read(const UnitBlob& blob) { return ReadUnitBlob(blob, GetDefaultUnitFactory()); }

void ExpectCorruptAt(const UnitBlob& blob, std::size_t position) {
  const Common::Error error = ErrorOf([&] { Read(blob); });
  EXPECT_EQ(error.Code(), Errors::Corrupted);
  // The position is the last word of the message: "... at position '1'." leaves "'1'.", quotes and
  // full stop included.
  const Common::String message = error.Message();
  EXPECT_EQ(Common::ToUtf8(message.substr(message.rfind(u' ') + 1)),
            "'" + std::to_string(position) + "'.");
}

// Items of a blob, as the writer lays them out.
struct Items {
  Items& Marker(BlobMarker marker) {
    bytes.push_back(static_cast<std::uint8_t>(marker));
    return *this;
  }
  // Eight digits with leading zeros make the names sort as their numbers do. The size is fixed at
  // 16 bytes, two for each digit, so the number must stay below 100,000,000. The kind byte belongs
  // between marker and size, hence the insertion before the four size bytes already there.
  Items& Named(BlobMarker marker, std::uint32_t number) {
    char name[16];
    std::snprintf(name, sizeof name, "%08u", number);
    Marker(marker).Size(2 * 8);
    bytes.insert(bytes.end() - 4, static_cast<std::uint8_t>(ValueKind::String));
    for (const char c : std::string_view(name)) bytes.insert(bytes.end(), {std::uint8_t(c), 0});
    return *this;
  }
  // DWord(5) gives 55 06 05 00 00 00 45, since Size also serves to write the value with its low
  // byte first.
  Items& DWord(std::uint32_t value) {
    Marker(BlobMarker::BeginUnit).bytes.push_back(static_cast<std::uint8_t>(ValueKind::DWord));
    return Size(value).Marker(BlobMarker::EndUnit);
  }
  Items& Double(double value) {
    Marker(BlobMarker::BeginUnit).bytes.push_back(static_cast<std::uint8_t>(ValueKind::Double));
    const auto bits = std::bit_cast<std::array<std::uint8_t, 8>>(value);
    bytes.insert(bytes.end(), bits.begin(), bits.end());
    return Marker(BlobMarker::EndUnit);
  }
  Items& Size(std::uint32_t size) {
    for (int i = 0; i < 4; ++i) bytes.push_back(static_cast<std::uint8_t>(size >> (8 * i)));
    return *this;
  }
  // The bytes may leave a unit open, as "55 43" does; the caller then has to append the matching
  // "45".
  Items& Append(const std::string& hex) {
    const UnitBlob more = Hex(hex);
    bytes.insert(bytes.end(), more.begin(), more.end());
    return *this;
  }

  UnitBlob bytes;
};

// CPU time of the thread leaves out waiting. The unit is destroyed only after the result is
// computed, so freeing it is not counted.
double SecondsToRead(const UnitBlob& blob) {
  const double start = Testing::ThreadCpuSeconds();
  const UnitPtr unit = Read(blob);
  return Testing::ThreadCpuSeconds() - start;
}

std::size_t CountTraits(const View::Unit& unit) {
  std::size_t count = 0;
  ForEach(unit.Traits(), [&](const View::Trait&) { ++count; });
  return count;
}

// Each shape at the size where inserting one item at a time took a hundred times as long, against
// the same shape a hundred times smaller: a bound of ten times the linear growth leaves room for
// n log n and for noise, but not for the square.
TEST(UnitBlob, TakesAboutLinearTimeForItemsInAnyOrder) {
  const struct {
    const char* shape;
    std::size_t size;
    std::function<UnitBlob(std::size_t)> make;
  } cases[] = {
      {"properties in reverse order", 400'000,
       [](std::size_t n) {
         Items items;
         items.Append("55 43");
         for (std::size_t i = n; i-- > 0;) items.Named(BlobMarker::Property, i).DWord(i);
         return items.Append("45").bytes;
       }},
      {"a property entered again for each name, in reverse order", 100'000,
       [](std::size_t n) {
         Items items;
         items.Append("55 43");
         for (std::size_t i = n; i-- > 0;) {
           // Each round enters property 0 again and closes it, so its composite collects the names
           // n down to 1, each going before all that are already there.
           items.Named(BlobMarker::Property, 0).Append("55 43");
           items.Named(BlobMarker::Property, i + 1).DWord(i).Append("45");
         }
         return items.Append("45").bytes;
       }},
      {"namesake numbers in reverse order", 32'000,
       [](std::size_t n) {
         Items items;
         items.Append("55 00");
         for (std::size_t i = n; i-- > 0;) items.Named(BlobMarker::Trait, 0).DWord(i);
         return items.Append("45").bytes;
       }},
      {"namesake NaNs", 100'000,
       [](std::size_t n) {
         Items items;
         items.Append("55 00");
         // No NaN equals another, so none can be recognised as a duplicate of an earlier one.
         for (std::size_t i = 0; i < n; ++i) items.Named(BlobMarker::Trait, 0).Double(NAN);
         return items.Append("45").bytes;
       }},
      {"namesakes {} and {\"\": i} in turn", 100'000,
       [](std::size_t n) {
         Items items;
         items.Append("55 00");
         for (std::size_t i = 0; i < n; i += 2) {
           items.Named(BlobMarker::Trait, 0).Append("55 43 45");
           items.Named(BlobMarker::Trait, 0)
               .Append("55 43 50 0D 00 00 00 00")
               .DWord(i)
               .Append("45");
         }
         return items.Append("45").bytes;
       }},
  };
  for (const auto& [shape, size, make] : cases) {
    SCOPED_TRACE(shape);
    const UnitBlob small = make(size / 100);
    double baseline = INFINITY;
    for (int round = 0; round < 5; ++round) baseline = std::min(baseline, SecondsToRead(small));
    // If the small blob takes 1 ms, the large one may take 1 s. Linear time would need about 100
    // ms, and quadratic time 10 s. The least of five rounds is the baseline, as noise only adds
    // time.
    EXPECT_LT(SecondsToRead(make(size)), 10 * 100 * baseline);
  }
}

// Levels of nil units, each with the namesakes {} and the next level, over 100,000 numbers. Where
// each level's namesakes were hashed whole, a thousand levels took a hundred times as long as ten.
TEST(UnitBlob, OrdersTheNamesakesOfEachLevelOnceWhateverLiesBelow) {
  const auto make = [](std::size_t levels) {
    Items items;
    for (std::size_t level = 0; level < levels; ++level) {
      items.Append("55 00").Named(BlobMarker::Trait, 0).Append("55 43 45");
      // A name without a value: the unit that follows, the next level or the final array, becomes
      // the value.
      items.Named(BlobMarker::Trait, 0);
    }
    items.Append("55 41");
    for (std::uint32_t i = 0; i < 100'000; ++i) items.DWord(i);
    items.Append("45");
    for (std::size_t level = 0; level < levels; ++level) items.Append("45");
    return items.bytes;
  };
  const UnitBlob shallow = make(10);
  double baseline = INFINITY;
  for (int round = 0; round < 5; ++round) baseline = std::min(baseline, SecondsToRead(shallow));
  // Each level adds 50 bytes to the roughly 700,000 of the numbers, so the deeper blob is only
  // about 7% longer. Work that visited everything below at each level would grow with the levels
  // instead.
  EXPECT_LT(SecondsToRead(make(1'000)), 10 * baseline);
}

// Half {} and half {"": i}, as the first 500 values or in turn.
TEST(UnitBlob, KeepsEachDistinctNamesakeOnceWhateverTheirOrder) {
  Items grouped, alternating;
  grouped.Append("55 00");
  alternating.Append("55 00");
  for (std::uint32_t i = 0; i < 1000; ++i) {
    const std::uint32_t value = i / 2;
    for (Items* items : {&grouped, &alternating}) {
      // Both lists hold 500 times {} and {"": 0} to {"": 499}. At i = 501 grouped adds {"": 1} and
      // alternating adds {"": 250}. One {} and 500 numbered units remain, which makes 501.
      const bool empty = items == &grouped ? i < 500 : i % 2 == 0;
      items->Named(BlobMarker::Trait, 0);
      if (empty) {
        items->Append("55 43 45");
      } else {
        items->Append("55 43 50 0D 00 00 00 00")
            .DWord(items == &grouped ? i - 500 : value)
            .Append("45");
      }
    }
  }
  const UnitPtr read = Read(grouped.Append("45").bytes);
  EXPECT_EQ(CountTraits(*read), 501u);
  EXPECT_EQ(Write(*Read(alternating.Append("45").bytes)), Write(*read));
}

TEST(UnitBlob, HasTheDefinedBytesForEitherImplementation) {
  const struct {
    Tree tree;
    std::string bytes;
  } cases[] = {
      {Nil(), "55 00 45"},
      {Of(true), "55 01 01 45"},
      {Of<std::uint8_t>(200), "55 02 C8 45"},
      {Of<std::int8_t>(-1), "55 03 FF 45"},
      {Of<std::uint16_t>(0x102), "55 04 02 01 45"},
      {Of<std::int16_t>(-2), "55 05 FE FF 45"},
      {Of(-2), "55 07 FE FF FF FF 45"},
      {Of<std::uint64_t>(0x0102030405060708), "55 08 08 07 06 05 04 03 02 01 45"},
      {Of<std::int64_t>(-2), "55 09 FE FF FF FF FF FF FF FF 45"},
      {Of(1.0), "55 0A 00 00 00 00 00 00 F0 3F 45"},
      {Of(Bytes{7, 8}), "55 0B 02 00 00 00 07 08 45"},
      {Of(Common::Guid{0x03020100, 0x0504, 0x0706, {8, 9, 10, 11, 12, 13, 14, 15}}),
       "55 0C 00 01 02 03 04 05 06 07 08 09 0A 0B 0C 0D 0E 0F 45"},
      {Text(u""), "55 0D 00 00 00 00 45"},
      {Text({u'\0', u'\u20AC'}), "55 0D 04 00 00 00 00 00 AC 20 45"},
      {Of(Common::Error()), "55 0E 01 00 00 00 01 45"},
      {Array({}), "55 41 45"},
      {Array({Nil(), Composite({})}), "55 41 55 00 45 55 43 45 45"},
      {Composite({{"a", Of(5u)}}), "55 43 50 0D 02 00 00 00 61 00 55 06 05 00 00 00 45 45"},
      {With(Composite({{"a", Of(5u)}}), {{"Is", Text(u"X")}}),
       "55 43 50 0D 02 00 00 00 61 00 55 06 05 00 00 00 45 "
       "54 0D 04 00 00 00 49 00 73 00 55 0D 02 00 00 00 58 00 45 45"},
  };
  for (const auto& [tree, bytes] : cases) {
    SCOPED_TRACE(bytes);
    // The same bytes must come from the foreign tree and from its copy in memory. No entry holds a
    // NaN, so equality can judge the way back.
    EXPECT_EQ(Write(*tree), Hex(bytes));
    EXPECT_EQ(Write(*InMemory(tree)), Hex(bytes));
    EXPECT_TRUE(UnitsEqual(*Read(Hex(bytes)), *tree));
  }
}

TEST(UnitBlob, RandomTreesSurviveCopyAndTheRoundTrip) {
  std::mt19937 random(4);
  for (int i = 0; i < 300; ++i) {
    SCOPED_TRACE(i);
    const Tree tree = RandomTree(random, i % 5);
    const UnitPtr copy = InMemory(tree);
    const UnitPtr read = Read(Write(*tree));
    ASSERT_TRUE(UnitsEqual(*copy, *tree));
    ASSERT_EQ(CompareUnits(*read, *tree), 0);
    // Reading and copying are separate ways to a unit in memory, and both must lead to the same
    // bytes.
    ASSERT_EQ(Write(*read), Write(*copy));
    ASSERT_TRUE(UnitsEqual(*Read(Write(*copy)), *copy));
  }
}

TEST(UnitBlob, IsAppendedAndWrittenInPieces) {
  UnitBlob blob = Hex("FF");
  WriteUnitBlob(*Nil(), blob);
  EXPECT_EQ(blob, Hex("FF 55 00 45"));

  struct : BinaryDataConsumer {
    void Write(const void*, std::uint32_t size) override { sizes.push_back(size); }
    std::vector<std::uint32_t> sizes;
  } consumer;
  BinaryDataProvider provider(consumer);
  provider.Property("abc");
  provider.Blob({});
  // The name takes four writes: marker, kind, size, and six bytes for three UTF-16 units. The
  // empty blob takes two, kind and size, with no write of zero bytes.
  EXPECT_EQ(consumer.sizes, (std::vector<std::uint32_t>{1, 1, 4, 6, 1, 4}));
}

TEST(UnitBlob, IsReadLeniently) {
  EXPECT_EQ(Read({}), nullptr);
  EXPECT_EQ(Read(Hex("55 00")), nullptr);

  // In turn: a later unit replaces an earlier one; a value needs no opening 55, and any nonzero
  // byte such as 02 may stand for true; a text of three bytes drops the odd last one; the kind
  // byte of a name is not checked, and the name ends at its first null, so "a", null, "b" is read
  // as "a".
  const struct {
    std::string bytes;
    Tree tree;
  } cases[] = {
      {"55 00 45 55 01 00 45", Of(false)},
      {"01 02 45", Of(true)},
      {"55 0D 03 00 00 00 61 00 62 45", Text(u"a")},
      {"43 50 FF 06 00 00 00 61 00 00 00 62 00 00 45 45", Composite({{"a", Nil()}})},
      // Neither of these opens a level.
      {Repeat("55 00 ", 2000) + "45", Nil()},
  };
  for (const auto& [bytes, tree] : cases)
    EXPECT_EQ(Write(*Read(Hex(bytes))), Write(*tree)) << bytes;
}

TEST(UnitBlob, AnUnknownByteIsReportedWithTheWholeBlob) {
  const Common::Error error = ErrorOf([] { Read(Hex("55 0F 45")); });
  ASSERT_EQ(error.Code(), Errors::Corrupted);
  EXPECT_EQ(error.Message(), u"POR: Unit object '550f45' is corrupted at position '1'.");
  EXPECT_STREQ(error.Head()->GetFieldNames(), "$module");
  EXPECT_STREQ(error.Head()->Location.file, "enterprise/common/por/blob_walking_route");
  EXPECT_EQ(error.Head()->Location.line, 251u);

  for (const char* byte : {"10", "42", "53", "FF"})
    ExpectCorruptAt(Hex("55 41 " + std::string(byte)), 2);
}

TEST(UnitBlob, AnItemThatRunsPastTheEndIsCorruptAtItsFirstByte) {
  for (const std::string item :
       {"01 01", "06 01 02 03 04", "0C 0 1 2 3 4 5 6 7 8 9 A B C D E F", "0B 02 00 00 00 07 08",
        "0D 02 00 00 00 61 00", "0E 01 00 00 00 01", "50 0D 02 00 00 00 61 00",
        "54 0D 00 00 00 00"}) {
    const UnitBlob whole = Hex("55 43 " + item);
    // Tries each cut that leaves at least the first byte of the item. For "01 01" that is only 55
    // 43 01. The position stays 2, where the item starts, however far its bytes reach.
    for (auto end = whole.begin() + 3; end != whole.end(); ++end) {
      ExpectCorruptAt(UnitBlob(whole.begin(), end), 2);
    }
  }
}

TEST(UnitBlob, NothingIsAllocatedForACountThatTheRestCannotHold) {
  for (const std::string item : {"0B", "0D", "0E", "50 0D", "54 0D"}) {
    // The first count wraps around when anything is added to it in 32 bits, the second,
    // 268,435,456, does not. Only two bytes follow either, so both must be refused before memory
    // is reserved.
    for (const char* count : {" FF FF FF FF", " 00 00 00 10"}) {
      const UnitBlob blob = Hex(std::string("55 43 ").append(item).append(count).append(" 00 45"));
      const Testing::AllocationWatch watch;
      ExpectCorruptAt(blob, 2);
      EXPECT_LT(watch.Largest(), 10'000u);
    }
  }
}

TEST(UnitBlob, NestsToTheLimitAndNoFurtherByWhateverMarkers) {
  const struct {
    std::string root, level;
  } cases[] = {
      {"55 41 ", "41 "},
      {"55 43 ", "50 0D 00 00 00 00 55 43 "},
      {"55 00 ", "54 0D 00 00 00 00 00 "},
  };
  for (const auto& [root, level] : cases) {
    SCOPED_TRACE(level);
    // The root is the first level, so kMaxUnitDepth - 1 more reach the limit, and closing them
    // takes kMaxUnitDepth times 45.
    const std::string full = root + Repeat(level, kMaxUnitDepth - 1);
    const UnitPtr deepest = Read(Hex(full + Repeat("45 ", kMaxUnitDepth)));
    ASSERT_NE(deepest, nullptr);
    const UnitPtr copy = CopyUnit(*deepest, GetDefaultUnitFactory());
    EXPECT_TRUE(UnitsEqual(*deepest, *copy));
    EXPECT_EQ(CompareUnits(*deepest, *Read(Write(*copy))), 0);

    // The error points to the first byte of the first level too many, which for properties and
    // traits is the marker before the name.
    ExpectCorruptAt(Hex(full + Repeat(level, 10)), Hex(full).size());
  }
}

TEST(UnitBlob, LevelsAreCountedWhereAnExistingPropertyIsReentered) {
  const std::string down = "43 " + Repeat("50 0D 00 00 00 00 43 ", 1000);
  const std::string again = down + Repeat("45 ", 1000) + Repeat("50 0D 00 00 00 00 ", 1000);
  // The root and the thousand properties entered again make 1,001 levels. After the six bytes of
  // the trait's name, 23 arrays bring them to 1,024, and the 24th, at offset 23, is refused. These
  // numbers are literal, so a change of kMaxUnitDepth has to be followed here.
  ExpectCorruptAt(Hex(again + "54 0D 00 00 00 00 " + Repeat("41 ", 100)),
                  Hex(again).size() + 6 + 23);
}

}  // namespace
}  // namespace Por::Util

#include "core/xml/xml_tag.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <future>
#include <latch>
#include <memory>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "core/xml/documents.h"

namespace Testing {
namespace {

TEST(XmlTag, InsertChildKeepsATextOnEachSideOfEveryChild) {
  xml_tag tag("a");
  tag.Text[0] = u"x";
  AppendChild(tag, "last");
  tag.Text[1] = u"y";
  tag.InsertChild(tag.Text.begin() + 1, std::make_unique<xml_tag>("middle"));
  tag.InsertChild(tag.Text.begin(), std::make_unique<xml_tag>("first"));
  tag.SetAttribute("k", u"old");
  tag.SetAttribute("k", u"new");
  EXPECT_EQ(Outline(tag), "a{k=new}[|first[]|x|middle[]||last[]|y]");
}

// `count` names, n000001 and up, in descending order.
std::vector<std::string> DescendingNames(std::size_t count) {
  std::vector<std::string> names;
  for (std::size_t i = count; i > 0; --i) {
    std::string digits = std::to_string(i);
    names.push_back("n" + std::string(6 - digits.size(), '0') + digits);
  }
  return names;
}

// The names in order, each with the last value set for it: as few as fit in the tag's own room, as
// many as it keeps in one sequence, and more, in each order, and each name set again.
TEST(XmlTag, SetsAttributesInAnyOrderAndKeepsTheLastValueOfEach) {
  xml_tag tag("a");
  tag.SetAttribute("c", u"3");
  tag.SetAttribute("a", u"1");
  EXPECT_EQ(tag.Attributes.find("a")->second, u"1");
  tag.SetAttribute("c", u"4");
  tag.SetAttribute("b", u"2");
  tag.SetAttribute("a", u"5");
  tag.SetAttribute("b", u"6");
  EXPECT_EQ(tag.Attributes.size(), 3U);
  EXPECT_EQ(tag.Attributes.find("d"), tag.Attributes.end());
  EXPECT_EQ(Outline(tag), "a{a=5}{b=6}{c=4}[]");

  std::mt19937 random(24);
  for (const std::size_t count : {2, 3, 16, 17, 40, 1000}) {
    std::vector<std::string> descending = DescendingNames(count);
    std::vector<std::string> ascending(descending.rbegin(), descending.rend());
    std::vector<std::string> shuffled = ascending;
    std::shuffle(shuffled.begin(), shuffled.end(), random);
    std::string expected = "a";
    for (const std::string& name : ascending) expected += '{' + name + "=2}";

    for (const auto* order : {&ascending, &descending, &shuffled}) {
      xml_tag many("a");
      for (const char16_t* value : {u"1", u"2"}) {
        for (const std::string& name : *order) many.SetAttribute(name, value);
      }
      EXPECT_EQ(many.Attributes.size(), count);
      EXPECT_EQ(many.Attributes.find(ascending.back())->second, u"2");
      EXPECT_EQ(many.Attributes.find("n"), many.Attributes.end());
      EXPECT_EQ(Outline(many), expected + "[]") << count;
      EXPECT_EQ(many.Attributes.rbegin()->first, ascending.back());
    }
  }
}

// Each name is looked up as soon as it is set: placing the names of one tag in order must not cost
// more than that of many small tags by more than the depth of the search.
TEST(XmlTag, SetsAndFindsAttributesInAnyOrderInTimeThatGrowsGently) {
  std::vector<std::string> descending = DescendingNames(20'000);
  std::vector<std::string> shuffled = descending;
  std::shuffle(shuffled.begin(), shuffled.end(), std::mt19937(24));
  for (const auto* names : {&descending, &shuffled}) {
    const auto set_and_find = [names](std::size_t per_tag) {
      for (std::size_t first = 0; first < names->size(); first += per_tag) {
        xml_tag tag("c");
        std::size_t found = 0;
        for (std::size_t i = first; i < first + per_tag; ++i) {
          tag.SetAttribute((*names)[i], u"v");
          found += tag.Attributes.find((*names)[i]) != tag.Attributes.end();
        }
        EXPECT_EQ(found, per_tag);
      }
    };
    EXPECT_LT(CostRatio([&] { set_and_find(names->size()); }, [&] { set_and_find(100); }, 10), 10);
  }
}

// Reading a tag changes nothing in it, however its attributes were set.
TEST(XmlTag, MayBeReadByManyThreadsAtOnce) {
  const std::vector<std::string> names = DescendingNames(64);
  for (int round = 0; round < 200; ++round) {
    xml_tag tag("a");
    for (const std::string& name : names) tag.SetAttribute(name, u"v");
    const xml_tag& shared = tag;
    std::latch ready(2);
    const auto read = [&] {
      ready.arrive_and_wait();
      const bool found = shared.Attributes.find(names.front()) != shared.Attributes.end();
      return std::to_string(found) + Outline(shared);
    };
    std::future<std::string> other = std::async(std::launch::async, read);
    const std::string mine = read();
    ASSERT_EQ(mine, other.get());
    ASSERT_EQ(mine.substr(0, 14), "1a{n000001=v}{");
  }
}

}  // namespace
}  // namespace Testing

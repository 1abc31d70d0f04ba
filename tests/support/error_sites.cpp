#include "support/error_sites.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

namespace Testing {

void ExpectErrorSites(const std::vector<ErrorSite>& sites) {
  std::map<std::string, std::uint64_t> constant_of_file;
  std::map<std::uint64_t, std::string> file_of_constant;
  for (const auto& [error, code, file, function, line] : sites) {
    SCOPED_TRACE(std::string(function) + " in " + file);
    ASSERT_EQ(error.Code(), code);
    const Common::LineTag& location = error.Head()->Location;
    EXPECT_STREQ(location.file, file);
    EXPECT_STREQ(location.function, function);
    if (line != 0) {
      EXPECT_EQ(location.line, line);
    } else {
      ASSERT_NE(location.line, 0u);
    }

    const std::uint64_t constant = location.tag - location.line;
    const auto [known, added] = constant_of_file.emplace(file, constant);
    EXPECT_EQ(known->second, constant) << "the tag is not the file's constant plus the line";
    if (added) {
      const auto [other, unique] = file_of_constant.emplace(constant, file);
      EXPECT_TRUE(unique) << "the tag is also that of " << other->second;
    }
  }
}

}  // namespace Testing

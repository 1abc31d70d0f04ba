#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "support/files.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);

TEST(Corpus, ReplaysWithoutAFinding) {
  ASSERT_FALSE(std::filesystem::is_empty(CORPUS));
  for (const auto& entry : std::filesystem::directory_iterator(CORPUS)) {
    const std::string text = Testing::ReadFile(entry.path());
    // A block of the exact size, so that a read past the end is seen.
    const std::vector<std::uint8_t> input(text.begin(), text.end());
    EXPECT_EQ(LLVMFuzzerTestOneInput(input.data(), input.size()), 0) << entry.path();
  }
}

// The add-on runtime's errors and assertions keep the locations that the agent's logs know.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "enterprise/core/addons/impl/browser.h"
#include "enterprise/core/addons/impl/loader_provider_client.h"
#include "support/errors.h"
#include "support/trace_recorder.h"

namespace Core {
namespace {

using testing::ElementsAre;

// Locations hold the path without a file extension, and they are compared as text.
constexpr char kClient[] = "enterprise/core/addons/impl/loader_provider_client";

struct Refusing final : AddonLoaderProvider {
  std::shared_ptr<AddonsLoader> CreateLoader(const Common::String&, const std::string&) override {
    throw Testing::MakeError(7);
  }
};

void ExpectAt(const Common::Error& error, const char* file, const char* function,
              std::uint32_t line) {
  // A failed assertion leaves this helper but not the test that called it. It has to come first,
  // as the lines below read through the head.
  ASSERT_TRUE(error.Head());
  EXPECT_STREQ(error.Head()->Location.file, file);
  EXPECT_STREQ(error.Head()->Location.function, function);
  EXPECT_EQ(error.Head()->Location.line, line);
}

// The file and line that the assertion's text names.
std::string PlaceOf(const std::string& assertion) {
  return assertion.substr(assertion.rfind(", file ") + 2);
}

class AddonRuntimeErrors : public testing::Test {
 protected:
  // The providers are locals of the test, so the global pointer to them must not remain.
  ~AddonRuntimeErrors() override { SetAddonLoaderProvider(nullptr); }

  Testing::TraceRecorder traces_;
};

TEST_F(AddonRuntimeErrors, KeepTheirFixedLocations) {
  const Common::Error unloaded = GetAddonLoaderProvider().CreateLoader({}, {})->LoadModule(u"x");
  ASSERT_EQ(unloaded.Code(), 0xC10001U);
  ExpectAt(unloaded, kClient, "LoadModule", 35);

  Refusing first, second;
  SetAddonLoaderProvider(&first);
  SetAddonLoaderProvider(&second);
  AddonBrowser browser;
  EXPECT_FALSE(browser.HasLoader());

  std::vector<std::string> places;
  Common::Error refused;
  for (const auto& entry : traces_.Entries()) {
    if (entry.text.starts_with("Assertion failed: ")) places.push_back(PlaceOf(entry.text));
    if (entry.error) refused = entry.error;
  }
  const std::string file = std::string("file ") + kClient;
  EXPECT_THAT(places, ElementsAre(file + ", line 66", file + ", line 79"));
  ASSERT_EQ(refused.Code(), 0xC10004U);
  ExpectAt(refused, "enterprise/core/addons/impl/browser", "Initialize", 49);
}

}  // namespace
}  // namespace Core

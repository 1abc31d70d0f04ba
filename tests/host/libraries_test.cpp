// The stand-ins for the agent's resource and logging libraries, called as the library calls them.

#include <gmock/gmock.h>
#include <zip.h>

#include <memory>
#include <string>

#include "core/common/error.h"
#include "core/common/messages.h"
#include "ext/include/logging/log.h"
#include "ext/include/resources/resource_api.h"
#include "host/libraries/controls.h"
#include "support/files.h"

namespace Host {
namespace {

using testing::AllOf;
using testing::HasSubstr;
using testing::Not;

constexpr char kName[] = "qado_backup_command_addon.msg";

// A zip archive of `entries`, each a name and its contents.
void WriteArchive(const std::filesystem::path& path,
                  std::initializer_list<std::pair<std::string, std::string>> entries) {
  zip_t* const archive = zip_open(path.c_str(), ZIP_CREATE | ZIP_TRUNCATE, nullptr);
  ASSERT_NE(archive, nullptr);
  for (const auto& [name, contents] : entries) {
    zip_source_t* const source = zip_source_buffer(archive, contents.data(), contents.size(), 0);
    ASSERT_GE(zip_file_add(archive, name.c_str(), source, ZIP_FL_ENC_UTF_8), 0);
  }
  ASSERT_EQ(zip_close(archive), 0);
}

// The current language's file, or "none".
std::string Load(ResourceApi::ModuleHandle* module, const char* name = kName) {
  std::uint32_t size = 0;
  const std::unique_ptr<std::uint8_t[]> file(ResourceApi::LoadFile(module, name, nullptr, &size));
  return file ? std::string(reinterpret_cast<const char*>(file.get()), size) : "none";
}

int events = 0;
void CountEvent() { ++events; }

TEST(ResourcesLibrary, ReadsTheLanguagesFileAndTellsEachSubscriberOnce) {
  // The directory's name is not ASCII, so the path arrives with its bytes escaped.
  const Testing::TempDir directory;
  std::filesystem::create_directory(directory / "\xE9");
  const std::filesystem::path path = directory / "\xE9" / "module.so";
  WriteArchive(path, {{"de/" + std::string(kName), "deutsch"}, {kName, ""}, {"locales", "en,de"}});

  Common::String wide = Common::WidenText(path.string());
  for (char16_t& unit : wide) unit += unit >= 0x80 ? 0xF800 : 0;
  ResourceApi::ModuleHandle* const module = ResourceApi::OpenModule(wide.c_str());
  ASSERT_NE(module, nullptr);
  EXPECT_EQ(ResourceApi::OpenModule(nullptr), nullptr);
  EXPECT_EQ(ResourceApi::OpenModule(u"/nonexistent/module.so"), nullptr);

  ResourceApi::SubscribeLanguageEvents(CountEvent);
  ResourceApi::SubscribeLanguageEvents(CountEvent);
  EXPECT_EQ(events, 2);  // Each subscription hears of the language in force.
  EXPECT_EQ(Load(module), "");

  SetLanguage("de");
  EXPECT_EQ(events, 3);
  EXPECT_EQ(Load(module), "deutsch");
  EXPECT_EQ(Load(module, "missing"), "none");
  EXPECT_EQ(Load(nullptr), "none");

  ResourceApi::UnsubscribeLanguageEvents(CountEvent);
  SetLanguage("xx");
  EXPECT_EQ(events, 3);
  EXPECT_EQ(Load(module), "");
  ResourceApi::CloseModule(module);
}

TEST(LoggingLibrary, WritesWhatReachesTheThresholdAndAnErrorWithItsWholeChain) {
  const Common::SourceFile source("a");
  const Common::Error error =
      Common::Error(0x40011, Messages::FileNotFound, source.At("Open", 7)).AddPosixError(2, {});
  Logging::Tracer* const tracer = Logging_GetTracer();
  Logging::LineTag tag{};
  Logging_BuildLineTag(&tag, "b.cpp", "void F()", 12);

  testing::internal::CaptureStderr();
  tracer->Trace(tracer, nullptr, 2, 0x214, 1, u"below the threshold");
  tracer->TraceEx(tracer, nullptr, 3, 0x214, 1, u"trac\u00E9", 0, 0);
  tracer->TraceError(tracer, nullptr, 4, error);
  Logging::Log(3, nullptr, tag, "%d requests", 5);
  SetLogThreshold(5);
  tracer->TraceError(tracer, nullptr, 4, error);
  SetLogThreshold(3);
  const std::string output = testing::internal::GetCapturedStderr();

  EXPECT_THAT(output, AllOf(Not(HasSubstr("below")), HasSubstr("[3] trac\xC3\xA9\n"),
                            HasSubstr("[3] 5 requests (b.cpp:12)\n")));
  EXPECT_THAT(output, AllOf(HasSubstr("0x00040011: The specified file does not exist."),
                            HasSubstr("at Open (a:7)"), HasSubstr("caused by 0x0000FFF1"),
                            HasSubstr("code = 2")));
  const std::size_t error_line = output.find("[4] error 0x00040011");
  EXPECT_NE(error_line, std::string::npos);
  EXPECT_EQ(error_line, output.rfind("[4]"));
}

}  // namespace
}  // namespace Host

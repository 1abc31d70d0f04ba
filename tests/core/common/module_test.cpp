#include <dlfcn.h>
#include <gmock/gmock.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>

#include "core/common/dynamic_caster.h"
#include "core/common/module_path.h"
#include "host/libraries/controls.h"
#include "support/errors.h"
#include "support/files.h"

namespace AppAware {
struct Probe {
  int value = 7;
};
}  // namespace AppAware

namespace Common {
namespace {

class Module {
 public:
  explicit Module(const std::string& path) : handle_(dlopen(path.c_str(), RTLD_NOW)) {
    if (!handle_) throw std::runtime_error(dlerror());
  }
  ~Module() { dlclose(handle_); }

  template <class... Arguments>
  void Call(const char* name, Arguments&... arguments) const {
    reinterpret_cast<void (*)(Arguments & ...)>(dlsym(handle_, name))(arguments...);
  }

 private:
  void* handle_;
};

TEST(ModuleBoundary, AnErrorIsCaughtReadAndChangedInAnotherModule) {
  const Module module(PROBE_MODULE);
  const Error error = Testing::ErrorOf([&] { module.Call("ProbeThrow"); });

  ASSERT_THAT(Testing::CodesOf(error), testing::ElementsAre(0x40011, 0xFFF1));
  EXPECT_EQ(error.Message(), u"The specified file does not exist.");
  EXPECT_STREQ(error.Head()->GetNarrowField("path"), "/a/b");
  EXPECT_NE(error.SubError().Head()->Ops, Error().AddPosixError(2).Head()->Ops);

  Error copy = error;
  copy.SetSubError(Testing::MakeError(5));
  EXPECT_THAT(Testing::CodesOf(copy), testing::ElementsAre(0x40011, 5));
}

TEST(ModuleBoundary, AModuleThatUsedMessagesTimeoutsAndGuidsLeavesNothingBehind) {
  {
    const Module module(PROBE_MODULE);
    Testing::ErrorOf([&] { module.Call("ProbeThrow"); });
    module.Call("ProbeTimeout");
    module.Call("ProbeGuid");
  }
  EXPECT_EQ(dlopen(PROBE_MODULE, RTLD_NOW | RTLD_NOLOAD), nullptr);
  Host::SetLanguage("de");  // Would call into the unloaded module.

  // So would the child of a fork.
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) std::_Exit(0);
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
}

TEST(ModulePath, IsAbsoluteNormalisedAndEscaped) {
  const Testing::TempDir directory;
  std::filesystem::create_directory(directory / "lib");
  std::filesystem::copy_file(PROBE_MODULE, directory / "\xE9.so");
  const auto previous = std::filesystem::current_path();
  std::filesystem::current_path(directory.Path());

  std::string narrow;
  String wide;
  Module("./lib//../\xE9.so").Call("ProbePath", narrow, wide);
  std::filesystem::current_path(previous);

  EXPECT_EQ(narrow, directory / "\xE9.so");
  EXPECT_TRUE(wide.ends_with(u"/\uF8E9.so"));
}

TEST(NormalizePath, ResolvesComponentsByTheirText) {
  const struct {
    std::string base, path, expected;
  } cases[] = {
      {"/opt/a", "../x.so", "/opt/x.so"},
      {"/opt/a", "/usr/lib/../lib64/x.so", "/usr/lib64/x.so"},
      {"/opt", "..", "/"},
      {"/", "../../x/./y/", "/x/y"},
      {".", "x", "./x"},
      {"", "a/b", "a/b"},
      {"/opt/", "x", "/opt/x"},
  };
  for (auto [base, path, expected] : cases) {
    NormalizePath(base, path);
    EXPECT_EQ(base, expected);
  }
}

TEST(DynamicCaster, AnswersWithTheInterfacesOwnAddress) {
  struct Object : DynamicCasterImpl, AppAware::Probe {
    Object() { Register<AppAware::Probe>(this); }
  } object;

  EXPECT_EQ(object.FindByTypeName("PN8AppAware5ProbeE"), static_cast<AppAware::Probe*>(&object));
  EXPECT_EQ(FindInterface<AppAware::Probe>(object)->value, 7);
  EXPECT_EQ(object.FindByTypeName("PN8AppAware5ProbeF"), nullptr);
  EXPECT_EQ(object.FindByTypeName(nullptr), nullptr);
}

}  // namespace
}  // namespace Common

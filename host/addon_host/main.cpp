// Runs stages of a backup through the built library, as the agent would.

#include <CLI/CLI.hpp>
#include <algorithm>
#include <exception>
#include <filesystem>
#include <iostream>
#include <string>
#include <string_view>
#include <vector>

#include "core/common/tokens.h"
#include "core/common/trace.h"
#include "core/file/unix/file_name_codec.h"
#include "enterprise/common/por/print.h"
#include "host/addon_host/stage_request.h"
#include "host/agent/activity.h"
#include "host/agent/agent.h"
#include "host/libraries/controls.h"

namespace {

constexpr int kStageFailed = 1;
constexpr int kUsageError = 2;

// The codes of the languages that the library has texts in, separated by spaces.
constexpr std::string_view kLanguages = LANGUAGES;

struct Invocation {
  std::vector<Host::Stage> stages;
  std::vector<std::string> plugins;
  Host::BackupPlan plan;
  std::string language = "en";
  bool verbose = false;
};

const Host::Stage& ParseStage(const std::string& name) {
  for (const Host::Stage& stage : Host::kStages) {
    if (name == stage.name) return stage;
  }
  throw CLI::ValidationError("no stage is called '" + name + "'");
}

// Without this check the library would fall back on English without a word.
std::string CheckLanguage(const std::string& code) {
  for (std::string_view known = kLanguages; !known.empty();) {
    if (Common::TakeToken(known, ' ') == code) return {};
  }
  return "the library has no texts in '" + code + "'; the codes are " + std::string(kLanguages);
}

void ParseApplicationOption(const std::string& text, Host::BackupPlan& plan) {
  const std::size_t equals = text.find('=');
  const std::size_t dot = text.rfind('.', equals);
  if (equals == text.npos || dot == text.npos || dot == 0 || dot + 1 == equals) {
    throw CLI::ValidationError("'" + text + "' is not APP.KEY=VALUE");
  }
  plan.options[text.substr(0, dot)][text.substr(dot + 1, equals - dot - 1)] =
      FileNameCodec::ToUtf16(text.substr(equals + 1));
}

void DeclareOptions(CLI::App& app, Invocation& invocation) {
  using FileNameCodec::ToUtf16;
  using Text = const std::string&;
  Host::BackupPlan& plan = invocation.plan;

  // Each use takes one value, so that a stage may follow it.
  const auto repeatable = [&](const char* name, const char* value, const char* help, auto add) {
    return app
        .add_option_function<std::vector<std::string>>(
            name, [add](const auto& values) { std::for_each(values.begin(), values.end(), add); },
            help)
        ->option_text(value)
        ->allow_extra_args(false);
  };

  app.add_option_function<std::string>(
         "--metadata-path", [&](Text path) { plan.metadata_path = ToUtf16(path); },
         "Where prepare and after-snapshot save their metadata.\n"
         "Each of them first ERASES this directory with all that is in it")
      ->option_text("DIR");
  app.add_option("--language", invocation.language,
                 "The language of the library's texts, by its code (en by default):\n" +
                     std::string(kLanguages))
      ->check(CheckLanguage)
      ->option_text("CODE");
  app.add_flag("--verbose", invocation.verbose, "Show every trace, not only the failures");

  repeatable("--plugin", "LIB", "Load an application's plug-in",
             [&](Text library) { invocation.plugins.push_back(library); });
  repeatable("--application", "NAME", "Let the application take part",
             [&](Text name) { plan.applications.push_back(name); });
  repeatable("--group", "NAME", "Cover only the groups so named, which must exist",
             [&](Text name) { plan.groups.insert(name); });
  repeatable("--exclude", "MASK", "Leave out the groups whose files match",
             [&](Text mask) { plan.exclusion_masks.push_back(ToUtf16(mask)); });
  repeatable("--include", "MASK", "Cover only the groups whose files match",
             [&](Text mask) { plan.inclusion_masks.push_back(ToUtf16(mask)); });
  repeatable("--option", "APP.KEY=VALUE", "Set a text among the application's own options",
             [&](Text option) { ParseApplicationOption(option, plan); });
  repeatable("STAGE", "...", "prepare, after-snapshot, commit or dismiss; run in the order given",
             [&](Text name) { invocation.stages.push_back(ParseStage(name)); })
      ->allow_extra_args()
      ->required();
  app.footer("The options from --plugin on may be repeated.");
}

// Both the build tree and an installation have lib/ beside bin/.
std::filesystem::path FindLibrary() {
  const auto bin = std::filesystem::read_symlink("/proc/self/exe").parent_path();
  return bin.parent_path() / "lib" / LIBRARY_NAME;
}

void RunStage(Host::Agent& agent, const Host::Stage& stage, const Host::BackupPlan& plan) {
  Tol::CommandFactory& factory = Host::GetStageFactory(agent, stage);
  const auto command = Host::CreateCommand(factory, *Host::BuildArgument(factory, plan));
  std::cout << stage.name << ": " << Common::ToUtf8(command->GetInfo().Title) << std::endl;

  Host::Activity activity(&agent.Components());
  if (const Common::Error failure = command->Run(activity)) failure.Throw();
  if (activity.Result()) Por::Util::PrintUnit(*activity.Result(), "  ", std::cout, true);
  std::cout.flush();
}

int Run(const Invocation& invocation) {
  Host::SetLanguage(invocation.language);
  if (invocation.verbose) Host::SetLogThreshold(Common::TraceLevel::Diagnostic);

  // Outside the try block: an error must be gone before the library that made it.
  Host::Agent agent;
  try {
    agent.Addons().Load(FindLibrary());
    for (const std::string& plugin : invocation.plugins) agent.Addons().Load(plugin);
    for (const Host::Stage& stage : invocation.stages) RunStage(agent, stage, invocation.plan);
    return 0;
  } catch (const Common::Error& error) {
    std::cerr << Host::DescribeError(error) << '\n';
  } catch (const std::exception& exception) {
    std::cerr << exception.what() << '\n';
  } catch (...) {
    // Caught while its module is loaded, for it may need its module's code to end.
    std::cerr << "addon-host: an exception that is neither an error nor a std::exception\n";
  }
  return kStageFailed;
}

}  // namespace

int main(int argc, char** argv) try {
  Invocation invocation;
  CLI::App app("Runs stages of an application-aware backup, as the backup agent would.",
               "addon-host");
  DeclareOptions(app, invocation);
  try {
    app.parse(argc, argv);
  } catch (const CLI::ParseError& error) {
    return app.exit(error) == 0 ? 0 : kUsageError;
  }
  return Run(invocation);
} catch (...) {
  std::cerr << "addon-host: unexpected failure\n";
  return kStageFailed;
}

// The archive of translations in the library's file, and what installing makes of that file.

#include <gmock/gmock.h>
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <string>
#include <thread>

#include "e2e/loaded_library.h"
#include "e2e/programs.h"
#include "host/libraries/controls.h"
#include "support/files.h"

namespace Testing {
namespace {

using testing::AnyOf;
using testing::HasSubstr;
using testing::Not;

constexpr char kEnglishTitle[] = "Notifying the applications about a failed backup";
// What the command line prints is UTF-8, and texts from commands go through ToUtf8 before they are
// compared with this.
constexpr char kGermanTitle[] =
    "Benachrichtigen der Anwendungen über eine fehlgeschlagene Sicherung";

// The blanks around the quotes let callers join it directly to the words on either side. A path
// that contains a single quote would end the quoting early.
std::string Quoted(const std::string& path) { return " '" + path + "' "; }

// Besides English, which is built in.
const std::string kTranslations[] = {
    "bg", "bn", "cs", "da", "de", "es",    "fi", "fr", "hi", "hu", "id", "it", "ja", "ko",
    "ms", "nb", "nl", "pl", "pt", "pt_BR", "ru", "sr", "sv", "th", "tr", "vi", "zh", "zh_TW"};

TEST(Languages, TheLibrarysFileIsAZipArchiveWithACatalogueForEach) {
  std::string names;
  std::string locales = "en";
  for (const std::string& language : kTranslations) {
    names += language + "/qado_backup_command_addon.msg\n";
    locales += ',' + language;
    const auto output = RunProgram(Quoted(ADDON_HOST) + "dismiss --language " + language);
    EXPECT_EQ(output.status, 0);
    // An English title would mean that the language's catalogue was not used.
    EXPECT_THAT(output.out, Not(HasSubstr(kEnglishTitle))) << language;
  }
  // unzip looks for a zip archive's directory from the end of the file, so the library's own
  // contents may stand before it.
  EXPECT_EQ(RunProgram("unzip -Z1" + Quoted(kLibraryFile)).out,
            names + "qado_backup_command_addon.msg\nlocales\n");
  // Prints "locales" together with the top-level catalogue. Only the list of codes comes out, so
  // that catalogue must be empty.
  EXPECT_EQ(RunProgram("unzip -p" + Quoted(kLibraryFile) + "locales 'qado*'").out, locales);
}

TEST(Languages, TitlesAndErrorsFollowTheLanguage) {
  const auto german = RunProgram(Quoted(ADDON_HOST) + "--language de --group g dismiss commit");
  EXPECT_THAT(german.out, HasSubstr(kGermanTitle));
  EXPECT_THAT(german.err, HasSubstr("Die Anwendungsgruppe 'g' wurde nicht gefunden."));
}

TEST(Languages, TheLibraryFallsBackOnEnglishWhereItHasNoTexts) {
  LoadedLibrary library;
  const auto command = Host::CreateCommand(library.Factory(Host::kDismiss),
                                           *library.Factory(Host::kDismiss).BuildDefaultArgument());
  // Set after the command was created: the title is looked up when GetInfo is called. The language
  // is put back below because it would otherwise carry over to later tests in this process.
  Host::SetLanguage("xx");
  EXPECT_EQ(Common::ToUtf8(command->GetInfo().Title), kEnglishTitle);
  Host::SetLanguage("en");
}

TEST(Languages, TheHostRefusesACodeWithoutTextsAndNamesEveryCodeInItsHelp) {
  std::string codes = "en";
  for (const std::string& language : kTranslations) codes += ' ' + language;
  // Codes must match exactly: another case, a hyphen, an unknown region or a trailing blank is
  // refused. Exit status 2 comes with nothing on the standard output.
  for (const char* code : {"xx", "de_DE", "pt-BR", "EN", "de ", ""}) {
    const auto refused = RunProgram(Quoted(ADDON_HOST) + "--language '" + code + "' dismiss");
    EXPECT_EQ(refused.status, 2) << code;
    EXPECT_EQ(refused.out, "") << code;
    EXPECT_THAT(refused.err,
                HasSubstr("no texts in '" + std::string(code) + "'; the codes are " + codes + '\n'))
        << code;
  }
  EXPECT_THAT(RunProgram(Quoted(ADDON_HOST) + "--help").out, HasSubstr(codes + '\n'));
}

TEST(Languages, TextsStayReadableWhileTheLanguageChanges) {
  LoadedLibrary library;
  Tol::CommandFactory& factory = library.Factory(Host::kDismiss);
  const auto command = Host::CreateCommand(factory, *factory.BuildDefaultArgument());

  // This error has no arguments, so it points into the German catalogue.
  Host::SetLanguage("de");
  Host::Activity without_components(nullptr);
  const Common::Error early = command->Run(without_components).SubError();
  ASSERT_EQ(early.Code(), 0x17E0013U);
  ASSERT_EQ(early.Head()->Size, 80U);
  // A copy of the German text, to compare with once the language has changed many times.
  const Common::String early_text = early.Message();

  std::atomic<bool> done = false;
  // Even rounds choose German and odd ones English. The last is 99, so English is in force when
  // `done` becomes true.
  std::jthread switcher([&] {
    for (int i = 0; i < 100; ++i) Host::SetLanguage(i % 2 ? "en" : "de");
    done = true;
  });
  while (!done) {
    // Each call may meet either language, but must give one whole title and never a mixture.
    EXPECT_THAT(Common::ToUtf8(command->GetInfo().Title), AnyOf(kEnglishTitle, kGermanTitle));
  }
  // The old error still reads as it did, so its catalogue must outlast the switch. The same
  // failure met now has the English text.
  EXPECT_EQ(early.Message(), early_text);
  EXPECT_NE(command->Run(without_components).SubError().Message(), early_text);
}

// Appends the archive for one message and the given entry of a translation to an empty module.
ProgramOutput BuildArchive(const TempDir& dir, const std::string& entry) {
  // Each line gives a number, a name and the English text. The second message gets no German
  // entry.
  WriteFile(dir / "messages.txt", "1 Found POR: {0} in {1}.\n2 Other Untranslated.\n");
  WriteFile(dir / "translations/de.po",
            "msgid \"\"\nmsgstr \"Content-Type: text/plain; charset=UTF-8\\n\"\n"
            "msgid \"POR: {0} in {1}.\"\nmsgstr \"" +
                entry + "\"\n");
  WriteFile(dir / "module", "");
  // unzip runs only if the tool succeeds. tail passes over what precedes the texts, and without
  // their NULs the texts run together.
  return RunProgram(CATALOGUE_TOOL " archive" + Quoted(dir / "messages.txt") +
                    Quoted(dir / "module") + "&& unzip -p" + Quoted(dir / "module") +
                    "'de/*' | tail -c +6985 | tr -d '\\0'");
}

TEST(Languages, ATranslationMayLackEntriesButNotPlaceholders) {
  const TempDir dir;
  // Placeholders may change places, and the message without an entry appears in English within the
  // German catalogue.
  EXPECT_EQ(BuildArchive(dir, "POR: {1} hat {0}.").out, "POR: {1} hat {0}.Untranslated.");
  // One lacks {1}, and one has {2} in its place. The last keeps both placeholders but drops the
  // leading "POR: ", and is refused as well.
  for (const char* entry : {"POR: {0}.", "POR: {0} in {2}.", "{0} in {1}."}) {
    EXPECT_THAT(BuildArchive(dir, entry).err, HasSubstr("Found differ from English")) << entry;
  }
}

TEST(Install, GivesTheLibraryAloneAndTheStandInsOnRequest) {
  const TempDir stage;
  if (access(BUILD_DIR, W_OK) != 0)
    GTEST_SKIP() << "installing writes a manifest to the build tree";
  const std::string install = "DESTDIR='" + stage.Path().string() + "' " INSTALL_COMMAND;
  const std::filesystem::path library = stage / "opt/lib/libqado_backup_command_addon.so";

  ASSERT_EQ(RunProgram(install).status, 0);
  EXPECT_EQ(RunProgram("find" + Quoted(stage.Path()) + "-type f").out, library.string() + '\n');
  // The installed library carries no full symbol table, and its dynamic section does not mention
  // the build tree.
  EXPECT_THAT(RunProgram(READELF " -dS" + Quoted(library)).out,
              Not(AnyOf(HasSubstr(".symtab"), HasSubstr(BUILD_DIR))));

  ASSERT_EQ(RunProgram(install + " --component stand-ins").status, 0);
  EXPECT_THAT(RunProgram(Quoted(stage / "opt/bin/addon-host") + "--language de dismiss --plugin" +
                         Quoted(stage / "opt/lib/libsqlite_plugin.so"))
                  .out,
              HasSubstr(kGermanTitle));
}

}  // namespace
}  // namespace Testing

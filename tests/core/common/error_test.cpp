#include "core/common/error.h"

#include <gmock/gmock.h>

#include <cerrno>
#include <cstring>
#include <string>

#include "core/common/error_blob.h"
#include "core/common/error_kind.h"
#include "core/common/messages.h"
#include "support/allocations.h"
#include "support/errors.h"

namespace Common {
namespace {

using namespace std::string_literals;
using Testing::CodesOf;
using testing::ElementsAre;
using Testing::MakeError;

constexpr LineTag kLocation{0x0807060504030201, "a.cpp", "F", 7};

using MixedError = ErrorKind<NarrowField<"path">, WideField<"name">, NumberField<"count">>;

std::uint64_t WordAt(const Error& error, std::size_t offset) {
  std::uint64_t word = 0;
  std::memcpy(&word, reinterpret_cast<const char*>(error.Head()) + offset, sizeof word);
  return word;
}

std::string Flat(const Error& error) {
  const ErrorBlob blob = SerializeError(error);
  return {blob.begin(), blob.end()};
}

Error Rebuild(const std::string& bytes) {
  const ErrorBlob exact(bytes.begin(), bytes.end());
  return DeserializeErrorChain(exact.data(), exact.size());
}

TEST(Error, KeepsCatalogueTextsByAddressAndCopiesOthers) {
  const Error catalogued(1, Messages::DiskFull, kLocation);
  EXPECT_EQ(catalogued.Head()->Size, 80U);
  EXPECT_EQ(WordAt(catalogued, 72),
            reinterpret_cast<std::uintptr_t>(GetMessageText(Messages::DiskFull)));
  EXPECT_EQ(catalogued.Message(), u"The disk is full.");

  const char16_t* const in_catalogue = GetMessageText(Messages::Canceled);
  const Error fields = MixedError::Make(1, u"abc", kLocation, nullptr, in_catalogue, 0);
  EXPECT_EQ(fields.Head()->Size, 112U);
  EXPECT_EQ(fields.Head()->GetWideField("name"), in_catalogue);

  const Error copied(1, String(u"abc"), kLocation);
  EXPECT_EQ(copied.Head()->Size, 88U);
  EXPECT_EQ(WordAt(copied, 72), 80U);
  EXPECT_EQ(copied.Message(), u"abc");

  EXPECT_EQ(Error(1, "\xC3\xA9", kLocation).Message(), u"\u00C3\u00A9");
  EXPECT_EQ(Error(1, static_cast<const char16_t*>(nullptr), kLocation).Message(), u"");
  EXPECT_EQ(Error(1, kLocation).Head()->Size, 72U);
  EXPECT_EQ(Error(0, u"ignored", kLocation).Head(), nullptr);
}

TEST(Error, AnswersAFieldOnlyByItsNameAndTypeAlsoWhenRebuilt) {
  const Error made = MixedError::Make(1, u"text", kLocation, "/tmp", u"n\u00E4me", 1ULL << 40);
  for (const Error& error : {made, Rebuild(Flat(made)), Rebuild(Flat(made)).AddPosixError(1)}) {
    const ErrorRecord& record = *error.Head();
    EXPECT_STREQ(record.GetFieldNames(), "path,name,count,$module");
    EXPECT_STREQ(record.GetNarrowField("path"), "/tmp");
    EXPECT_EQ(String(record.GetWideField("name")), u"n\u00E4me");
    EXPECT_EQ(record.GetNumberField("count"), 1ULL << 40);
    EXPECT_STREQ(record.GetNarrowField("$module"), "qado_backup_command_addon_lxa64_43601");
    EXPECT_EQ(record.GetNarrowField("pat"), nullptr);
    EXPECT_EQ(record.GetNarrowField("name"), nullptr);
    EXPECT_EQ(record.GetWideField("path"), nullptr);
    EXPECT_EQ(record.GetNumberField("path"), 0U);
  }
}

TEST(Error, SettingACauseLeavesOtherCopiesAlone) {
  Error error = MakeError(1).SetSubError(MakeError(2));
  const Error copy = error;
  error.SetSubError(MakeError(3));
  EXPECT_THAT(CodesOf(error), ElementsAre(1, 3));
  EXPECT_THAT(CodesOf(copy), ElementsAre(1, 2));

  const ErrorRecord* const unshared = error.Head();
  EXPECT_EQ(error.SetSubError(MakeError(4)).Head(), unshared);
  EXPECT_THAT(CodesOf(error.SetSubError(error)), ElementsAre(1, 1, 4));
  EXPECT_EQ(Error().SetSubError(copy).Head(), copy.Head());
}

TEST(Error, APosixCauseCarriesItsNumberThroughAClone) {
  const Error posix = Error().AddPosixError(ENOENT);
  const Error clone = Error(posix).SetSubError(MakeError(1));
  EXPECT_THAT(CodesOf(clone), ElementsAre(0xFFF1, 1));
  EXPECT_EQ(clone.Message(), u"No such file or directory");
  EXPECT_EQ(clone.Head()->GetNumberField("code"), 2U);
  EXPECT_STREQ(clone.Head()->GetFieldNames(), "code,$module");
}

TEST(Error, IsStillAnErrorWithoutMemory) {
  const Error cause = MakeError(2);
  const Error original = MakeError(1);
  Error shared = original;
  Error made;
  Error posix;
  {
    const Testing::AllocationWatch no_memory(0);
    made = MakeTraceLevelError(1, Messages::DiskFull, kLocation).SetSubError(cause);
    posix.AddPosixError(EIO);
    shared.SetSubError(cause);
  }
  EXPECT_THAT(CodesOf(made), ElementsAre(0xFFF2));
  EXPECT_THAT(CodesOf(posix), ElementsAre(0xFFF2));
  EXPECT_THAT(CodesOf(shared), ElementsAre(1));
  EXPECT_THAT(CodesOf(made.SetSubError(cause)), ElementsAre(0xFFF2, 2));
  EXPECT_EQ(GetFallbackErrorRecord()->SubError, nullptr);
}

const std::string kFirstRecord =
    "\x11\x00\x04\x00\x01\x02\x03\x04\x05\x06\x07\x08\0"
    "$module\0Aqado_backup_command_addon_lxa64_43601\0"
    "$file\0Aa.cpp\0$func\0AF\0$line\0N\x07\0\0\0\0\0\0\0\0"s;
const std::string kSecondRecord =
    "\x02\0\0\0\0\0\0\0\0\0\0\0\xC3\xA9\0"
    "path\0Ap\0name\0W\xC3\xA4\0count\0N\x05\0\0\0\0\0\0\0"
    "$module\0Aqado_backup_command_addon_lxa64_43601\0\0"s;
const std::string kChain = "\x01" + kFirstRecord + kSecondRecord;

TEST(ErrorBlob, MatchesBytesWrittenByHand) {
  Error error(0x40011, kLocation);
  error.SetSubError(MixedError::Make(2, u"\u00E9", {}, "p", u"\u00E4", 5));
  EXPECT_EQ(Flat(error), kChain);
  EXPECT_EQ(Flat(NoError), "\x01");

  const Error rebuilt = Rebuild(kChain);
  EXPECT_EQ(Flat(rebuilt), kChain);
  EXPECT_STREQ(rebuilt.Head()->GetFieldNames(), "$module");
  EXPECT_EQ(rebuilt.Head()->Location.file, InternString("a.cpp"));
}

TEST(ErrorBlob, CutAtAnyLengthGivesTheWholeRecordsBeforeTheCut) {
  for (std::size_t size = 0; size < kChain.size(); ++size) {
    EXPECT_EQ(CodesOf(Rebuild(kChain.substr(0, size))).size(), size > kFirstRecord.size()) << size;
  }
}

TEST(ErrorBlob, StopsAtADamagedRecord) {
  const std::string head = "\x02\0\0\0tag.tag."s;
  for (const std::string& damaged : {
           head + "\xFF\0\0"s,
           head + "\0name\0Xvalue\0\0"s,
           head + "\0name\0W\xC0\x80\0\0"s,
           head + "\0a,b\0Avalue\0\0"s,
           "\0\0\0\0tag.tag.\0\0"s,
       }) {
    EXPECT_THAT(CodesOf(Rebuild("\x01" + kFirstRecord + damaged + kSecondRecord)),
                ElementsAre(0x40011));
  }
  EXPECT_FALSE(Rebuild("\x02" + kFirstRecord));
}

TEST(ErrorBlob, KeepsTheFirstFieldOfANameAndReservedNamesOfAnotherType) {
  const Error error = Rebuild("\x01\x02\0\0\0tag.tag.\0a\0A1\0$line\0Ax\0a\0A2\0\0"s);
  EXPECT_STREQ(error.Head()->GetFieldNames(), "a,$line");
  EXPECT_STREQ(error.Head()->GetNarrowField("a"), "1");
  EXPECT_STREQ(error.Head()->GetNarrowField("$line"), "x");
}

}  // namespace
}  // namespace Common

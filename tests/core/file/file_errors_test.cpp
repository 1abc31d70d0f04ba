/*
 * Covers how a system error number becomes a file error, and how a missing or failed file object
 * becomes an exception. Both parts work through tables of inputs with expected codes, where an
 * error's own code comes first and the system error beneath it second.
 */
#include "core/file/file_errors.h"

#include <gtest/gtest.h>

#include <cerrno>

#include "core/include/file/file_object.h"
#include "dir_fixture.h"

namespace Testing {
namespace {

// A fixed place in the source, so that a test can recognise the location handed through.
constexpr Common::LineTag kHere = Common::SourceFile("caller").At("Caller", 7);

TEST(MapErrnoToFileError, ReplacesTheCodeOnlyForAnErrnoWithItsOwnMeaning) {
  // The given code matters as well as the number: EACCES turns 0x40007 into 0x40014 but leaves
  // 0x40017 and its text alone, while ENOENT replaces even 0x40017.
  const struct {
    int number;
    Common::ErrorCode given, expected;
    Common::String text;
  } cases[] = {
      {EPERM, 0x40007, 0x40014, u"Access to the file is denied."},
      {EACCES, 0x40007, 0x40014, u"Access to the file is denied."},
      {ETXTBSY, 0x40007, 0x40014, u"Access to the file is denied."},
      {EACCES, 0x40017, 0x40017, u"given"},
      {ENOENT, 0x40017, 0x40011, u"The specified file does not exist."},
      {ENOMEM, 0x40001, 0x40006, u"Not enough memory to complete the operation."},
      {EBUSY, 0x40001, 0x4000B, u"The drive is not ready."},
      {ENODEV, 0x40001, 0x4000B, u"The drive is not ready."},
      {ENOMEDIUM, 0x40001, 0x4000B, u"The drive is not ready."},
      {EEXIST, 0x40001, 0x40013, u"The file (folder) already exists."},
      {ENOSPC, 0x40001, 0x40004, u"The disk is full."},
      {EROFS, 0x40001, 0x4000C, u"The file is read-only."},
      {EOPNOTSUPP, 0x40001, 0x4000E, u"The operation is not supported."},
      {EIO, 0x40001, 0x40001, u"given"},
      {0, 0x40002, 0x40002, u"given"},
  };
  for (const auto& [number, given, expected, text] : cases) {
    // Set directly before the call, because library calls in between may change errno.
    errno = number;
    const Common::Error error = MapErrnoToFileError(given, u"given", nullptr, nullptr, kHere);
    // The system error is attached in each case, even for number 0. Stopping here on a mismatch
    // keeps the lines below from reading a missing sub-error.
    ASSERT_EQ(CodesOf(error), (Codes{expected, kSystemError})) << number;
    EXPECT_EQ(error.Message(), text);
    EXPECT_EQ(error.SubError().Head()->GetNumberField("code"), static_cast<unsigned>(number));
  }
}

TEST(MapErrnoToFileError, ChoosesTheRecordByThePathsGiven) {
  const auto map = [](Common::ErrorCode code, const char* path1, const char* path2) {
    // EIO has no code of its own in the table above, so the given code survives.
    errno = EIO;
    return MapErrnoToFileError(code, u"text", path1, path2, kHere);
  };
  EXPECT_STREQ(map(1, "a", nullptr).Head()->GetFieldNames(), "path,$module");
  EXPECT_STREQ(map(1, "a", "b").Head()->GetFieldNames(), "path1,path2,$module");
  EXPECT_STREQ(map(1, nullptr, "b").Head()->GetFieldNames(), "$module");
  // With code 0 there is no outer error, and the system error stands alone.
  EXPECT_EQ(CodesOf(map(0, "a", "b")), Codes{kSystemError});
}

TEST(EnsureValidFileObject, ThrowsForAMissingOrFailedResultAndLeavesNoError) {
  // A missing result passes on the source's error, or 0x25E0019 if there is none. A failed result
  // puts 0x25E0019 around its own error and the source's 0x40011 is dropped. A good result throws
  // nothing, but the source's error is still cleared.
  const struct {
    bool has_result;
    Common::ErrorCode result_code, source_code;
    Codes thrown;
  } cases[] = {
      {false, 0, 0x40011, {0x40011}},
      {false, 0, 0, {0x25E0019}},
      {true, 0x40001, 0x40011, {0x25E0019, 0x40001}},
      {true, 0, 0x40011, {}},
  };
  for (const auto& test : cases) {
    file_object result, source;
    result.SetError(MakeError(test.result_code));
    source.SetError(MakeError(test.source_code));
    const Common::Error error =
        ErrorOf([&] { EnsureValidFileObject(test.has_result ? &result : nullptr, source, kHere); });

    EXPECT_EQ(CodesOf(error), test.thrown);
    EXPECT_FALSE(result.HasError() || source.HasError());
    // The source's own error passes through unchanged, so the message and place below apply just
    // to the invalid-object error.
    if (error.Code() != 0x25E0019) continue;
    EXPECT_EQ(error.Message(), u"Invalid file object.");
    EXPECT_EQ(error.Head()->Location.tag, kHere.tag);
  }
}

}  // namespace
}  // namespace Testing

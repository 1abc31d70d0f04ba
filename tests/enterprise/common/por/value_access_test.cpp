/*
 * Checks typed reads and writes of a unit's value: the range of scalars, allocation-free reading,
 * and what happens when the stored kind is not the requested one. A mismatch takes one of three
 * paths, depending on the call: an error is raised, a fallback is returned, or a handler is told
 * and the fallback follows.
 */
#include "enterprise/common/por/value_access.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>

#include "enterprise/common/por/copy.h"
#include "enterprise/common/por/errors.h"
#include "sample_units.h"
#include "support/allocations.h"
#include "support/errors.h"
#include "support/trace_recorder.h"

namespace Por {
namespace {

using namespace Samples;
using Testing::ErrorOf;

TEST(ValueAccess, KeepsTheWholeRangeOfEachScalar) {
  // The lambda is called with an empty tag per data type, and types that are not scalars are
  // skipped at compile time.
  ForEachDataType([]<class T>(std::type_identity<T>) {
    if constexpr (ScalarType<T>) {
      // lowest() is used since min() of a floating-point type is its smallest positive value, not
      // the bottom of its range.
      const UnitPtr unit = Factory().Create(std::numeric_limits<T>::lowest());
      EXPECT_EQ(Util::GetValue<T>(*unit), std::numeric_limits<T>::lowest());
      Util::SetValue(*unit, std::numeric_limits<T>::max());
      EXPECT_EQ(Util::GetValue<T>(*unit), std::numeric_limits<T>::max());
    }
  });
}

TEST(ValueAccess, ReadsWithoutAllocating) {
  const UnitPtr unit =
      Record("a property with a long name", "a text that is too long to be inline");
  const Common::String fallback = u"another text that is too long to be inline";

  // The watch starts only after the unit and the fallback exist, as building these long strings
  // may allocate.
  const Testing::AllocationWatch watch;
  const View::Unit& text = Util::GetProperty(*unit, "a property with a long name").Unit();
  EXPECT_EQ(Util::GetValue<Common::String>(text).size(), 36u);
  // The unit is a composite, so the fallback comes back. Comparing addresses proves that it is
  // returned by reference and not copied.
  EXPECT_EQ(&Util::GetValueOr<Common::String>(*unit, fallback), &fallback);
  EXPECT_EQ(Util::GetValueOr<std::uint64_t>(text, 7), 7u);
  EXPECT_EQ(Util::AsArray(*unit), nullptr);
  EXPECT_NE(Util::AsComposite(*unit), nullptr);
  EXPECT_EQ(watch.Count(), 0u);
}

TEST(ValueAccess, AMismatchNamesBothKindsAndTracesTheStack) {
  // The recorder has to be in place before the error is made, because the stack is traced at that
  // moment.
  const Testing::TraceRecorder recorder;
  const UnitPtr word = Factory().CreateWord(1);
  const Common::Error error = ErrorOf([&] { Util::GetValue<std::uint32_t>(*word); });
  ASSERT_EQ(error.Code(), 0xFA000Au);
  EXPECT_EQ(error.Message(),
            u"POR: There is a mismatch in object internal structure. Expected object type is "
            u"'dword', actual object type is 'word'.");
  EXPECT_STREQ(error.Head()->GetFieldNames(), "TraceLevel,$module");
  // This is the source line where the error is made, so moving that code changes the number.
  EXPECT_EQ(error.Head()->Location.line, 62u);

  const auto entries = recorder.Entries();
  // Guards the two index reads below; the depth of the stack beyond the first frame is left open.
  ASSERT_GE(entries.size(), 2u);
  EXPECT_EQ(entries[0].text, "Stack logging from 'Por::Util::Detail::MakeTypeMismatchError'");
  EXPECT_THAT(entries[1].text, testing::StartsWith("Stack frame 0: '"));
  EXPECT_EQ(entries[1].level, 2u);
}

TEST(ValueAccess, SettingAnotherKindChangesNothing) {
  const UnitPtr unit = Make(1);
  // The unit holds a 32-bit 1. A 64-bit 2 is refused although it would fit, since the kind must
  // match exactly, and the old value stays.
  EXPECT_EQ(ErrorOf([&] { Util::SetValue(*unit, std::uint64_t{2}); }).Message(),
            u"POR: Object internal structure mismatch.");
  EXPECT_EQ(Show(unit), "1");
}

TEST(ValueAccess, FallsBackAfterAHandlerThatReturns) {
  struct Handler : ErrorHandler {
    MOCK_METHOD(void, PropertyNotFound, (const Name&), (override));
    MOCK_METHOD(void, PropertyTypeMismatch, (const Name&, ValueKind, ValueKind), (override));
    MOCK_METHOD(void, PropertyProcessingError, (const Name&, const Common::Error&), (override));
  } handler;
  // Expects exactly one report, with the requested kind before the actual one. The mock returns
  // instead of throwing, so the call goes on to give the fallback 9. The second read finds a
  // matching kind, and a report from it would break this expectation.
  EXPECT_CALL(handler, PropertyTypeMismatch(Name("n"), ValueKind::DWord, ValueKind::Nil));
  EXPECT_EQ(Util::GetValueOrReport<std::uint32_t>(*Make(nullptr), handler, "n", 9), 9u);
  EXPECT_EQ(Util::GetValueOrReport<std::uint32_t>(*Make(1), handler, "n", 9), 1u);
}

TEST(ValueAccess, AUnitThatVisitsNothingHasNoKindAndNoCopy) {
  struct Silent : View::Unit {
    // The reader is never called back, so code that learns the kind from a visit gets no answer.
    void Accept(View::UnitReader&) const override {}
    // Traits has to return a reference, so it borrows the traits of a nil unit that the struct
    // itself keeps alive.
    const View::Traits& Traits() const override { return nil->Traits(); }
    UnitPtr nil = Make(nullptr);
  } silent;
  EXPECT_EQ(Util::GetValueKind(silent), static_cast<ValueKind>(17));
  EXPECT_EQ(ErrorOf([&] { Util::GetValue<Common::String>(silent); }).Code(), Errors::TypeMismatch);
  EXPECT_EQ(ErrorOf([&] { Util::CopyUnit(silent, Factory()); }).Code(), Errors::NullUnit);
}

}  // namespace
}  // namespace Por

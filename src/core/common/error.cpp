/*
 * Builds errors as chains of reference-counted records and changes a head record only while nobody
 * else shares it. Each record points to a table of operations that knows how its message and
 * fields are stored, so readers treat narrow text and operating-system errors alike. The
 * constructors here end in the one that takes a record and adds the reference.
 */
#include "core/common/error.h"

#include <array>
#include <cstring>
#include <string_view>

#include "core/common/error_kind.h"
#include "core/common/module_lifetime.h"
#include "core/common/tokens.h"

namespace Common {
namespace {

constexpr SourceFile kSource{"core/common/error"};

void GetNarrowMessage(String& out, const ErrorRecord* record) {
  // A missing text reads as an empty message, because WidenText then gets "" instead of null.
  const auto* text = static_cast<const char*>(Detail::ReadTextWord(record, 0));
  out = WidenText(text ? text : "");
}

constexpr ErrorRecordOps kNarrowTextOps{FreeErrorRecord,   CloneErrorRecord, GetNarrowMessage,
                                        GetNoNumberField,  GetModuleField,   GetNoWideField,
                                        GetModuleFieldName};

// An operating-system record is a bare head with errno in the place of its size.
ErrorRecord* ClonePosixRecord(const ErrorRecord* record) {
  // The size is given explicitly because the field holds errno: for ENOENT it is 2, which is no
  // length of a record.
  return Detail::CloneErrorBlock(record, sizeof(ErrorRecord));
}

void GetPosixMessage(String& out, const ErrorRecord* record) {
  std::array<char, 256> buffer{};
  // This is the GNU strerror_r, which may return a static string and leave the buffer unused, so
  // only the returned pointer is read.
  const char* text = strerror_r(static_cast<int>(record->Size), buffer.data(), buffer.size());
  if (!Utf8ToUtf16(out, text)) out.clear();
}

std::uint64_t GetPosixNumberField(const ErrorRecord* record, const char* name) {
  return std::string_view(name) == "code" ? record->Size : 0;
}

const char* GetPosixFieldNames(const ErrorRecord*) { return "code,$module"; }

constexpr ErrorRecordOps kPosixOps{FreeErrorRecord,     ClonePosixRecord, GetPosixMessage,
                                   GetPosixNumberField, GetModuleField,   GetNoWideField,
                                   GetPosixFieldNames};

}  // namespace

COMMON_MODULE_LIFETIME constinit const Error NoError;

Error::Error(ErrorCode code, LineTag location) noexcept
    : Error(Detail::NewErrorRecord(Detail::kCodeOnlyOps, code, location, {})) {}

Error::Error(ErrorCode code, ErrorText text, LineTag location) noexcept
    : Error(ErrorKind<>::Make(code, text, location)) {}

Error::Error(ErrorCode code, const char* text, LineTag location) noexcept
    : Error(Detail::NewErrorRecord(kNarrowTextOps, code, location, {text})) {}

bool Error::Contains(ErrorCode code) const noexcept {
  for (const ErrorRecord* record = head_; record; record = record->SubError) {
    if (record->Code == code) return true;
  }
  return false;
}

Error& Error::SetSubError(const Error& cause) noexcept {
  // Taken first, so that an error which is given as its own cause counts as shared.
  Error held = cause;
  if (!head_) return *this = std::move(held);

  // A count of 1 means that only this object holds the head, which may then be changed in place.
  // Otherwise the head is cloned and the other copies keep theirs. For an error that is its own
  // cause, held raises the count to 2, so the clone gets the old head as its cause and no record
  // points to itself.
  if (head_->References.load(std::memory_order_acquire) != 1) {
    ErrorRecord* const clone = head_->Ops->Clone(head_);
    if (!clone) return *this;
    ReleaseErrorChain(std::exchange(head_, clone));
  }
  // The swap gives the record the reference that held had to the new cause. The old cause moves
  // into held, whose destructor releases it.
  std::swap(head_->SubError, held.head_);
  return *this;
}

Error& Error::AddPosixError(int number) noexcept {
  // The location recorded is this line; the other overload records the caller's.
  return AddPosixError(number, kSource.At("AddPosixError", __LINE__));
}

Error& Error::AddPosixError(int number, LineTag location) noexcept {
  ErrorRecord* record = Detail::NewErrorRecord(kPosixOps, Errors::OperatingSystem, location, {});
  // The fallback record serves every error that is made without memory, so it must not be written
  // to.
  if (record != GetFallbackErrorRecord()) record->Size = static_cast<std::uint32_t>(number);
  return SetSubError(Error(record));
}

// Throws a copy that shares the chain, so this object may go away during unwinding.
void Error::Throw() const { throw *this; }

std::vector<std::string> ListFieldNames(const ErrorRecord& record) {
  std::vector<std::string> names;
  const char* const list = record.GetFieldNames();
  for (std::string_view rest = list ? list : ""; !rest.empty();) {
    // TakeToken shortens rest by one name on each pass: "code,$module" gives "code" and then
    // "$module".
    const std::string_view name = TakeToken(rest, ',');
    if (!name.empty()) names.emplace_back(name);
  }
  return names;
}

Error MakeTraceLevelError(ErrorCode code, ErrorText text, LineTag location) noexcept {
  // The final 1 is the value of the TraceLevel field.
  return ErrorKind<NumberField<"TraceLevel">>::Make(code, text, location, 1);
}

}  // namespace Common

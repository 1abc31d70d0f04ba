#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>

#include "core/common/line_tag.h"
#include "core/common/text.h"

namespace Common {

// A module in the high half and a number in the low half. 0 means no error.
using ErrorCode = std::uint32_t;

constexpr std::uint16_t ErrorCodeModule(ErrorCode code) { return code >> 16; }
constexpr std::uint16_t ErrorCodeNumber(ErrorCode code) { return code & 0xFFFF; }

namespace Errors {
inline constexpr ErrorCode ThreadCreation = 0x0007;
inline constexpr ErrorCode OperatingSystem = 0xFFF1;
inline constexpr ErrorCode OutOfMemory = 0xFFF2;
}  // namespace Errors

// The value of the field "$module".
inline constexpr char kModuleName[] = "qado_backup_command_addon_lxa64_43601";

struct ErrorRecord;

// Everything that depends on a record's kind. The table belongs to the module that made the record,
// so errors must be released before that module is unloaded.
struct ErrorRecordOps {
  void (*Destroy)(ErrorRecord* record);
  // A copy with one reference and no cause, or null when there is no memory.
  ErrorRecord* (*Clone)(const ErrorRecord* record);
  void (*GetMessage)(String& out, const ErrorRecord* record);
  // The getters answer 0 or null for a field that the record lacks or that has another type.
  std::uint64_t (*GetNumberField)(const ErrorRecord* record, const char* name);
  const char* (*GetNarrowField)(const ErrorRecord* record, const char* name);
  const char16_t* (*GetWideField)(const ErrorRecord* record, const char* name);
  // The names of the fields, separated by commas.
  const char* (*GetFieldNames)(const ErrorRecord* record);
};

// One link of an error chain: the head of a block that holds the kind's words and texts behind it.
//
// Modules read each other's records, so the layout is fixed to the byte. A record is shared freely
// between threads: only its count changes once it has a second holder.
struct ErrorRecord {
  String GetMessage() const {
    String text;
    Ops->GetMessage(text, this);
    return text;
  }
  std::uint64_t GetNumberField(const char* name) const { return Ops->GetNumberField(this, name); }
  const char* GetNarrowField(const char* name) const { return Ops->GetNarrowField(this, name); }
  const char16_t* GetWideField(const char* name) const { return Ops->GetWideField(this, name); }
  const char* GetFieldNames() const { return Ops->GetFieldNames(this); }

  std::atomic<std::uint64_t> References;
  ErrorCode Code;
  ErrorRecord* SubError;  // The cause, on which this record holds a reference.
  const ErrorRecordOps* Ops;
  LineTag Location;
  std::uint32_t Size;  // Of the whole block. An operating-system record keeps errno here instead.
};

static_assert(offsetof(ErrorRecord, References) == 0);
static_assert(offsetof(ErrorRecord, Code) == 8);
static_assert(offsetof(ErrorRecord, SubError) == 16);
static_assert(offsetof(ErrorRecord, Ops) == 24);
static_assert(offsetof(ErrorRecord, Location.tag) == 32);
static_assert(offsetof(ErrorRecord, Location.file) == 40);
static_assert(offsetof(ErrorRecord, Location.function) == 48);
static_assert(offsetof(ErrorRecord, Location.line) == 56);
static_assert(offsetof(ErrorRecord, Size) == 64);
static_assert(sizeof(ErrorRecord) == 72);

// Drops one reference from `head`, and from each further record whose holder was destroyed by that.
void ReleaseErrorChain(ErrorRecord* head) noexcept;

// The static record that stands in for one that could not be allocated.
ErrorRecord* GetFallbackErrorRecord() noexcept;

// Operations that the kinds share.
void FreeErrorRecord(ErrorRecord* record);
ErrorRecord* CloneErrorRecord(const ErrorRecord* record);
void GetWideMessage(String& out, const ErrorRecord* record);
std::uint64_t GetNoNumberField(const ErrorRecord* record, const char* name);
const char* GetModuleField(const ErrorRecord* record, const char* name);
const char16_t* GetNoWideField(const ErrorRecord* record, const char* name);
const char* GetModuleFieldName(const ErrorRecord* record);

}  // namespace Common

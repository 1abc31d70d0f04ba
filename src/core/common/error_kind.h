#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <string_view>
#include <type_traits>
#include <variant>

#include "core/common/error.h"
#include "core/common/fixed_string.h"

namespace Common {

// A named field of an error kind. Texts are copied into the record and may be null.
template <FixedString Name, class Type>
struct ErrorField {
  using Value = Type;
  static constexpr std::string_view kName = Name.View();
};

template <FixedString Name>
using NumberField = ErrorField<Name, std::uint64_t>;
template <FixedString Name>
using NarrowField = ErrorField<Name, const char*>;
template <FixedString Name>
using WideField = ErrorField<Name, const char16_t*>;

namespace Detail {

// What one 8-byte word behind a record's head stands for. Word 0 is the message.
using RecordWord = std::variant<std::uint64_t, const char*, const char16_t*>;

// A record without references that holds `words`; null for code 0; the fallback without memory.
ErrorRecord* NewErrorRecord(const ErrorRecordOps& ops, ErrorCode code, const LineTag& location,
                            std::initializer_list<RecordWord> words) noexcept;

// The Clone operation for a block of `size` bytes.
ErrorRecord* CloneErrorBlock(const ErrorRecord* record, std::size_t size) noexcept;

// The kind that has no message and no words.
extern const ErrorRecordOps kCodeOnlyOps;

std::uint64_t ReadNumberWord(const ErrorRecord* record, std::size_t index) noexcept;
const void* ReadTextWord(const ErrorRecord* record, std::size_t index) noexcept;

}  // namespace Detail

// A kind of error record: a message and the given fields, which "$module" follows.
//
//   using PathError = Common::ErrorKind<Common::NarrowField<"path">>;
//   throw PathError::Make(Errors::Open, Messages::FileOpenError, kSource.At("Open", 61), path);
template <class... Fields>
class ErrorKind {
 public:
  static Error Make(ErrorCode code, ErrorText text, LineTag location,
                    typename Fields::Value... values) noexcept {
    return Error(Detail::NewErrorRecord(kOps, code, location, {text.Get(), values...}));
  }

 private:
  // The word of the field that has this name and type, or 0.
  template <class Value>
  static std::size_t FindWord([[maybe_unused]] const char* name) {
    std::size_t word = 0;
    const bool found =
        ((++word, std::is_same_v<typename Fields::Value, Value> && Fields::kName == name) || ...);
    return found ? word : 0;
  }

  static std::uint64_t GetNumberField(const ErrorRecord* record, const char* name) {
    const std::size_t word = FindWord<std::uint64_t>(name);
    return word ? Detail::ReadNumberWord(record, word) : 0;
  }

  static const char* GetNarrowField(const ErrorRecord* record, const char* name) {
    const std::size_t word = FindWord<const char*>(name);
    return word ? static_cast<const char*>(Detail::ReadTextWord(record, word))
                : GetModuleField(record, name);
  }

  static const char16_t* GetWideField(const ErrorRecord* record, const char* name) {
    const std::size_t word = FindWord<const char16_t*>(name);
    return word ? static_cast<const char16_t*>(Detail::ReadTextWord(record, word)) : nullptr;
  }

  static const char* GetFieldNames(const ErrorRecord*) { return kFieldNames.data(); }

  static constexpr auto kFieldNames = [] {
    constexpr std::string_view kLast = "$module";
    std::array<char, ((Fields::kName.size() + 1) + ... + (kLast.size() + 1))> names{};
    auto out = names.begin();
    ((out = std::copy(Fields::kName.begin(), Fields::kName.end(), out), *out++ = ','), ...);
    std::copy(kLast.begin(), kLast.end(), out);
    return names;
  }();

  static constexpr ErrorRecordOps kOps{FreeErrorRecord, CloneErrorRecord, GetWideMessage,
                                       GetNumberField,  GetNarrowField,   GetWideField,
                                       GetFieldNames};
};

// The error of the unit model and the command and job frameworks: its "TraceLevel" field is 1.
Error MakeTraceLevelError(ErrorCode code, ErrorText text, LineTag location) noexcept;

}  // namespace Common

#include "core/file/unix/file_name_codec.h"

#include <unicode/ucnv.h>
#include <unicode/ucnv_cb.h>
#include <unicode/unistr.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <mutex>
#include <new>
#include <utility>

#include "core/common/module_lifetime.h"
#include "core/common/mutex.h"

namespace FileNameCodec {
namespace {

constexpr char16_t kEscapeBase = 0xF800;

bool IsEscape(char32_t c) { return c >= kEscapeBase + 0x80U && c <= kEscapeBase + 0xFFU; }

char16_t Escape(char byte) {
  const auto value = static_cast<unsigned char>(byte);
  return value < 0x80 ? value : kEscapeBase + value;
}

// The low byte of an escape is the byte that it stands for.
char Unescape(char32_t c) { return static_cast<char>(c & 0xFF); }

void FromUnicodeEscape(const void*, UConverterFromUnicodeArgs* arguments, const UChar*,
                       std::int32_t, UChar32 c, UConverterCallbackReason reason,
                       UErrorCode* status) {
  if (reason != UCNV_UNASSIGNED || !IsEscape(c)) return;
  *status = U_ZERO_ERROR;
  const char byte = Unescape(c);
  ucnv_cbFromUWriteBytes(arguments, &byte, 1, 0, status);
}

void ToUnicodeEscape(const void*, UConverterToUnicodeArgs* arguments, const char* bytes,
                     std::int32_t count, UConverterCallbackReason reason, UErrorCode* status) {
  if (reason != UCNV_UNASSIGNED && reason != UCNV_ILLEGAL && reason != UCNV_IRREGULAR) return;
  *status = U_ZERO_ERROR;
  // In one write: after an overflow of the target, ICU would drop a second one.
  UChar escapes[INT8_MAX];
  std::transform(bytes, bytes + count, escapes, Escape);
  ucnv_cbToUWriteUChars(arguments, escapes, count, 0, status);
}

// A converter keeps state, so every use holds the mutex. It is opened on first use.
COMMON_MODULE_LIFETIME Common::Mutex converter_mutex;

UConverter* Open() {
  UErrorCode status = U_ZERO_ERROR;
  UConverter* const converter = ucnv_open(nullptr, &status);
  ucnv_setFromUCallBack(converter, FromUnicodeEscape, nullptr, nullptr, nullptr, &status);
  ucnv_setToUCallBack(converter, ToUnicodeEscape, nullptr, nullptr, nullptr, &status);
  if (status == U_MEMORY_ALLOCATION_ERROR) throw std::bad_alloc();
  if (U_FAILURE(status)) std::abort();
  return converter;
}

// Closes the converter at unload, which would otherwise leak one with every load.
struct SharedConverter {
  ~SharedConverter() { ucnv_close(std::exchange(converter, nullptr)); }

  UConverter* Get() { return converter ? converter : converter = Open(); }

  UConverter* converter = nullptr;
};
COMMON_MODULE_LIFETIME SharedConverter shared;

bool ConvertRun(Common::StringView units, std::string& out) {
  if (units.empty()) return true;
  const icu::UnicodeString text(false, units.data(), static_cast<std::int32_t>(units.size()));

  UErrorCode status = U_ZERO_ERROR;
  const std::int32_t size = text.extract(nullptr, 0, shared.Get(), status);
  if (status != U_BUFFER_OVERFLOW_ERROR && status != U_STRING_NOT_TERMINATED_WARNING) return false;

  const std::size_t start = out.size();
  out.resize(start + size);
  status = U_ZERO_ERROR;
  text.extract(out.data() + start, size + 1, shared.Get(), status);
  return U_SUCCESS(status);
}

bool DecodeRun(std::string_view bytes, Common::String& out) {
  if (bytes.empty()) return true;
  UErrorCode status = U_ZERO_ERROR;
  const icu::UnicodeString text(bytes.data(), static_cast<std::int32_t>(bytes.size()), shared.Get(),
                                status);
  // When the text cannot grow, ICU leaves the status as it was before the attempt.
  if (U_FAILURE(status) && status != U_BUFFER_OVERFLOW_ERROR) return false;
  if (text.isBogus()) throw std::bad_alloc();
  out.append(text.getBuffer(), text.length());
  return true;
}

// In UTF-8, the escapes' own characters are EF A2 80 to EF A3 BF.
constexpr std::size_t kEncodedEscapeSize = 3;

std::size_t FindEncodedEscape(std::string_view bytes) {
  for (std::size_t at = 0; at + kEncodedEscapeSize <= bytes.size(); ++at) {
    if (bytes[at] == '\xEF' && (bytes[at + 1] & 0xFE) == 0xA2 && (bytes[at + 2] & 0xC0) == 0x80) {
      return at;
    }
  }
  return bytes.size();
}

}  // namespace

Common::String ToUtf16(std::string_view native) {
  if (std::all_of(native.begin(), native.end(), [](char c) { return (c & 0x80) == 0; })) {
    return Common::WidenText(native);
  }

  const std::lock_guard lock(converter_mutex);
  Common::String name;
  while (!native.empty()) {
    const std::size_t run = FindEncodedEscape(native);
    if (!DecodeRun(native.substr(0, run), name)) return {};
    const std::string_view escaped = native.substr(run, kEncodedEscapeSize);
    for (const char byte : escaped) name += Escape(byte);
    native.remove_prefix(run + escaped.size());
  }
  return name;
}

std::string ToNative(Common::StringView name) {
  if (std::all_of(name.begin(), name.end(), [](char16_t c) { return c < 0x80 || IsEscape(c); })) {
    return Common::NarrowText(name);
  }

  const std::lock_guard lock(converter_mutex);
  std::string native;
  for (auto run = name.begin();;) {
    const auto escape = std::find_if(run, name.end(), IsEscape);
    if (!ConvertRun({run, escape}, native)) return {};
    if (escape == name.end()) return native;
    native += Unescape(*escape);
    run = escape + 1;
  }
}

}  // namespace FileNameCodec

#include "core/common/error_blob.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <limits>
#include <map>
#include <mutex>
#include <new>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <type_traits>

#include "core/common/error_kind.h"
#include "core/common/module_lifetime.h"
#include "core/common/mutex.h"

namespace Common {
namespace {

static_assert(std::endian::native == std::endian::little, "numbers are copied as they lie");

constexpr std::uint8_t kVersion = 1;
constexpr char kNarrow = 'A';
constexpr char kWide = 'W';
constexpr char kNumber = 'N';

constexpr std::string_view kFile = "$file";
constexpr std::string_view kFunction = "$func";
constexpr std::string_view kLine = "$line";

struct InternedStrings {
  Mutex mutex;
  std::set<std::string, std::less<>> texts;
};
COMMON_MODULE_LIFETIME InternedStrings interned;

void AppendBytes(ErrorBlob& out, const void* data, std::size_t size) {
  const std::size_t end = out.size();
  out.resize(end + size);
  std::memcpy(&out[end], data, size);
}

template <class Plain>
void Append(ErrorBlob& out, const Plain& value) {
  AppendBytes(out, &value, sizeof value);
}

// With the terminator, which every text here has behind it.
template <class Char>
void AppendText(ErrorBlob& out, std::basic_string_view<Char> text) {
  AppendBytes(out, text.data(), (text.size() + 1) * sizeof(Char));
}

// Writing

void WriteField(ErrorBlob& out, std::string_view name, char type, std::string_view text) {
  AppendText(out, name);
  Append(out, type);
  AppendText(out, text);
}

void WriteField(ErrorBlob& out, std::string_view name, std::uint64_t number) {
  AppendText(out, name);
  Append(out, kNumber);
  Append(out, number);
}

void WriteRecord(ErrorBlob& out, const ErrorRecord& record) {
  const LineTag& location = record.Location;
  Append(out, record.Code);
  Append(out, location.tag);
  AppendText<char>(out, ToUtf8(record.GetMessage()));

  for (const std::string& name : ListFieldNames(record)) {
    if (const char* narrow = record.GetNarrowField(name.c_str())) {
      WriteField(out, name, kNarrow, narrow);
    } else if (const char16_t* wide = record.GetWideField(name.c_str())) {
      WriteField(out, name, kWide, ToUtf8(wide));
    } else {
      WriteField(out, name, record.GetNumberField(name.c_str()));
    }
  }
  if (location.file) WriteField(out, kFile, kNarrow, location.file);
  if (location.function) WriteField(out, kFunction, kNarrow, location.function);
  if (location.line) WriteField(out, kLine, location.line);
  Append(out, '\0');
}

// Parsing

class Input {
 public:
  Input(const void* data, std::size_t size) : rest_(static_cast<const char*>(data), size) {}

  template <class Number>
  requires std::is_integral_v<Number>
  bool Read(Number& number) {
    if (rest_.size() < sizeof number) return false;
    std::memcpy(&number, rest_.data(), sizeof number);
    rest_.remove_prefix(sizeof number);
    return true;
  }

  bool Read(std::string_view& text) {
    const std::size_t length = rest_.find('\0');
    if (length == std::string_view::npos) return false;
    text = rest_.substr(0, length);
    rest_.remove_prefix(length + 1);
    return true;
  }

  bool Read(String& text) {
    std::string_view utf8;
    return Read(utf8) && Utf8ToUtf16(text, utf8.data(), utf8.size());
  }

 private:
  std::string_view rest_;
};

struct ParsedField {
  std::string_view name;
  char type = 0;
  std::string_view narrow;
  String wide;
  std::uint64_t number = 0;
};

struct ParsedRecord {
  ErrorCode code = 0;
  LineTag location;  // Its texts point into the input.
  String message;
  std::vector<ParsedField> fields;
  std::map<std::string_view, std::uint32_t> places;  // Of the fields, by name.
};

bool ParseValue(Input& input, ParsedField& field) {
  if (!input.Read(field.type)) return false;
  return (field.type == kNarrow && input.Read(field.narrow)) ||
         (field.type == kWide && input.Read(field.wide)) ||
         (field.type == kNumber && input.Read(field.number));
}

void AddField(ParsedRecord& record, ParsedField&& field) {
  if (field.name == kFile && field.type == kNarrow) {
    record.location.file = field.narrow.data();
  } else if (field.name == kFunction && field.type == kNarrow) {
    record.location.function = field.narrow.data();
  } else if (field.name == kLine && field.type == kNumber) {
    record.location.line = static_cast<std::uint32_t>(field.number);
  } else if (record.places.emplace(field.name, record.fields.size()).second) {
    // Only the first of a name can be read back; listing the others would multiply its value in
    // every copy that is written.
    record.fields.push_back(std::move(field));
  }
}

std::optional<ParsedRecord> ParseRecord(Input& input) {
  ParsedRecord record;
  if (!input.Read(record.code) || record.code == 0) return std::nullopt;
  if (!input.Read(record.location.tag) || !input.Read(record.message)) return std::nullopt;
  for (;;) {
    ParsedField field;
    if (!input.Read(field.name)) return std::nullopt;
    if (field.name.empty()) return record;
    // A comma would put the list of names out of step with the values.
    if (field.name.find(',') != std::string_view::npos) return std::nullopt;
    if (!ParseValue(input, field)) return std::nullopt;
    AddField(record, std::move(field));
  }
}

// The rebuilt record. Behind the head and the message word it has, by offsets from its start:
//
//   the offset of the name list, then that of each field's type byte    32 bits each
//   the message, the name list, and each field's type byte and value
//   an IndexEntry for each field in order of name, which keeps a lookup logarithmic

constexpr std::size_t kOffsetTable = sizeof(ErrorRecord) + sizeof(std::uint64_t);

struct IndexEntry {
  std::uint32_t name_offset;
  std::uint32_t name_length;
  std::uint32_t place;
};

const char* BytesAt(const ErrorRecord* record, std::size_t offset) {
  return reinterpret_cast<const char*>(record) + offset;
}

const std::uint32_t* OffsetTable(const ErrorRecord* record) {
  return reinterpret_cast<const std::uint32_t*>(BytesAt(record, kOffsetTable));
}

// The value of the field that has this name and type, or null.
const char* FindValue(const ErrorRecord* record, std::string_view name, char type) {
  const std::size_t message_offset = Detail::ReadNumberWord(record, 0);
  const std::size_t count = (message_offset - kOffsetTable) / sizeof(std::uint32_t) - 1;
  const auto* const end = reinterpret_cast<const IndexEntry*>(BytesAt(record, record->Size));
  const auto name_of = [record](const IndexEntry& entry) {
    return std::string_view(BytesAt(record, entry.name_offset), entry.name_length);
  };

  const auto* const found = std::partition_point(
      end - count, end, [&](const IndexEntry& entry) { return name_of(entry) < name; });
  if (found == end || name_of(*found) != name) return nullptr;
  const char* const field = BytesAt(record, OffsetTable(record)[1 + found->place]);
  return *field == type ? field + 1 : nullptr;
}

constexpr ErrorRecordOps kRebuiltOps{
    FreeErrorRecord,
    CloneErrorRecord,
    GetWideMessage,
    [](const ErrorRecord* record, const char* name) {
      std::uint64_t number = 0;
      if (const char* value = FindValue(record, name, kNumber)) {
        std::memcpy(&number, value, sizeof number);
      }
      return number;
    },
    [](const ErrorRecord* record, const char* name) { return FindValue(record, name, kNarrow); },
    [](const ErrorRecord* record, const char* name) {
      return reinterpret_cast<const char16_t*>(FindValue(record, name, kWide));
    },
    [](const ErrorRecord* record) { return BytesAt(record, OffsetTable(record)[0]); },
};

// Lays out everything but the head.
ErrorBlob LayOutRecord(const ParsedRecord& record) {
  ErrorBlob block(sizeof(ErrorRecord));
  const auto here = [&block] { return static_cast<std::uint32_t>(block.size()); };
  auto note_offset = [&, slot = kOffsetTable]() mutable {
    const std::uint32_t offset = here();
    std::memcpy(&block[slot], &offset, sizeof offset);
    slot += sizeof offset;
  };

  const std::uint64_t message_offset =
      kOffsetTable + (record.fields.size() + 1) * sizeof(std::uint32_t);
  Append(block, message_offset);
  block.resize(message_offset);
  AppendText<char16_t>(block, record.message);

  note_offset();
  std::vector<std::uint32_t> name_offsets;
  for (const ParsedField& field : record.fields) {
    if (!name_offsets.empty()) block.back() = ',';
    name_offsets.push_back(here());
    AppendText(block, field.name);
  }
  if (record.fields.empty()) Append(block, '\0');

  for (const ParsedField& field : record.fields) {
    // A 16-bit text is handed out in place, so it has to be aligned behind its type byte.
    if (field.type == kWide && here() % 2 == 0) Append(block, '\0');
    note_offset();
    Append(block, field.type);
    if (field.type == kNarrow) AppendText(block, field.narrow);
    if (field.type == kWide) AppendText<char16_t>(block, field.wide);
    if (field.type == kNumber) Append(block, field.number);
  }

  while (here() % alignof(IndexEntry) != 0) Append(block, '\0');
  for (const auto& [name, place] : record.places) {
    Append(block, IndexEntry{name_offsets[place], static_cast<std::uint32_t>(name.size()), place});
  }
  return block;
}

// A record without references, or null when it is too large to state its size.
ErrorRecord* BuildRecord(const ParsedRecord& record) {
  const ErrorBlob bytes = LayOutRecord(record);
  if (bytes.size() > std::numeric_limits<std::uint32_t>::max()) return nullptr;

  LineTag location = record.location;
  if (location.file) location.file = InternString(location.file);
  if (location.function) location.function = InternString(location.function);

  void* const block = std::memcpy(::operator new(bytes.size()), bytes.data(), bytes.size());
  return new (block) ErrorRecord{
      0, record.code, nullptr, &kRebuiltOps, location, static_cast<std::uint32_t>(bytes.size())};
}

}  // namespace

void SerializeErrorChain(ErrorBlob& out, const ErrorRecord* head) {
  Append(out, kVersion);
  for (const ErrorRecord* record = head; record; record = record->SubError) {
    WriteRecord(out, *record);
  }
}

ErrorBlob SerializeError(const Error& error) {
  ErrorBlob blob;
  SerializeErrorChain(blob, error.Head());
  return blob;
}

Error DeserializeErrorChain(const void* data, std::size_t size) {
  Input input(data, size);
  std::uint8_t version = 0;
  if (!input.Read(version) || version != kVersion) return {};

  Error chain;
  ErrorRecord* last = nullptr;
  while (const std::optional<ParsedRecord> parsed = ParseRecord(input)) {
    ErrorRecord* const record = BuildRecord(*parsed);
    if (!record) break;
    if (last) {
      record->References = 1;
      last->SubError = record;
    } else {
      chain = Error(record);
    }
    last = record;
  }
  return chain;
}

const char* InternString(const char* text) {
  const std::lock_guard lock(interned.mutex);
  return interned.texts.emplace(text).first->c_str();
}

}  // namespace Common

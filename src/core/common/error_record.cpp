#include "core/common/error_record.h"

#include <algorithm>
#include <bit>
#include <bitset>
#include <cstring>
#include <limits>
#include <new>
#include <string_view>
#include <variant>

#include "core/common/error_kind.h"

namespace Common {
namespace {

constexpr std::size_t kWordSize = sizeof(std::uint64_t);

constexpr std::size_t WordOffset(std::size_t index) {
  return sizeof(ErrorRecord) + index * kWordSize;
}

const std::byte* BytesOf(const ErrorRecord* record) {
  return reinterpret_cast<const std::byte*>(record);
}

// Which words of a record are texts that it keeps by address.
using WordSet = std::bitset<64>;

WordSet FindCatalogueTexts(std::initializer_list<Detail::RecordWord> words) {
  WordSet found;
  for (std::size_t index = 0; index < std::min(words.size(), found.size()); ++index) {
    const auto* const text = std::get_if<const char16_t*>(words.begin() + index);
    found[index] = text && IsCatalogueText(*text);
  }
  return found;
}

// Places the words of a record and the texts that they own. Without a block it only measures.
class RecordLayout {
 public:
  RecordLayout(std::byte* block, std::size_t word_count, WordSet by_address)
      : block_(block), size_(WordOffset(word_count)), by_address_(by_address) {}

  std::size_t Size() const { return size_; }

  void Add(const Detail::RecordWord& word) {
    if (const auto* number = std::get_if<std::uint64_t>(&word)) AddNumber(*number);
    if (const auto* narrow = std::get_if<const char*>(&word)) AddText(*narrow);
    if (const auto* wide = std::get_if<const char16_t*>(&word)) AddText(*wide);
    by_address_ >>= 1;
  }

 private:
  void AddNumber(std::uint64_t number) { Write(WordOffset(index_++), &number, kWordSize); }

  template <class Char>
  void AddText(const Char* text) {
    if (!text || by_address_[0]) return AddNumber(reinterpret_cast<std::uintptr_t>(text));
    const std::size_t offset = size_ + size_ % sizeof(Char);
    const std::size_t bytes = (std::char_traits<Char>::length(text) + 1) * sizeof(Char);
    Write(offset, text, bytes);
    size_ = offset + bytes;
    AddNumber(offset);
  }

  void Write(std::size_t offset, const void* data, std::size_t size) {
    if (block_) std::memcpy(block_ + offset, data, size);
  }

  std::byte* const block_;
  std::size_t size_;
  std::size_t index_ = 0;
  WordSet by_address_;  // From the next word on.
};

constinit ErrorRecord fallback_record{
    .References = 1,
    .Code = Errors::OutOfMemory,
    .SubError = nullptr,
    .Ops = &Detail::kCodeOnlyOps,
    .Location = {},
    .Size = sizeof(ErrorRecord),
};

}  // namespace

void ReleaseErrorChain(ErrorRecord* head) noexcept {
  while (head && head->References.fetch_sub(1, std::memory_order_acq_rel) == 1) {
    ErrorRecord* const next = head->SubError;
    head->Ops->Destroy(head);
    head = next;
  }
}

ErrorRecord* GetFallbackErrorRecord() noexcept { return &fallback_record; }

void FreeErrorRecord(ErrorRecord* record) { ::operator delete(record); }

ErrorRecord* CloneErrorRecord(const ErrorRecord* record) {
  return Detail::CloneErrorBlock(record, record->Size);
}

void GetWideMessage(String& out, const ErrorRecord* record) {
  const auto* text = static_cast<const char16_t*>(Detail::ReadTextWord(record, 0));
  out = text ? text : u"";
}

std::uint64_t GetNoNumberField(const ErrorRecord*, const char*) { return 0; }

const char* GetModuleField(const ErrorRecord*, const char* name) {
  return std::string_view(name) == "$module" ? kModuleName : nullptr;
}

const char16_t* GetNoWideField(const ErrorRecord*, const char*) { return nullptr; }

const char* GetModuleFieldName(const ErrorRecord*) { return "$module"; }

namespace Detail {

constinit const ErrorRecordOps kCodeOnlyOps{
    FreeErrorRecord,    CloneErrorRecord, [](String& out, const ErrorRecord*) { out.clear(); },
    GetNoNumberField,   GetModuleField,   GetNoWideField,
    GetModuleFieldName,
};

ErrorRecord* NewErrorRecord(const ErrorRecordOps& ops, ErrorCode code, const LineTag& location,
                            std::initializer_list<RecordWord> words) noexcept {
  if (code == 0) return nullptr;

  // Asked once: the language may change between measuring and filling.
  const WordSet by_address = FindCatalogueTexts(words);
  const auto lay_out = [&](void* block) {
    RecordLayout layout(static_cast<std::byte*>(block), words.size(), by_address);
    for (const RecordWord& word : words) layout.Add(word);
    return layout.Size();
  };

  const std::size_t size = lay_out(nullptr);
  const bool fits = size <= std::numeric_limits<std::uint32_t>::max();
  void* const block = fits ? ::operator new(size, std::nothrow) : nullptr;
  if (!block) return GetFallbackErrorRecord();
  lay_out(block);
  return new (block)
      ErrorRecord{0, code, nullptr, &ops, location, static_cast<std::uint32_t>(size)};
}

ErrorRecord* CloneErrorBlock(const ErrorRecord* record, std::size_t size) noexcept {
  auto* const block = static_cast<std::byte*>(::operator new(size, std::nothrow));
  if (!block) return nullptr;
  std::memcpy(block + WordOffset(0), BytesOf(record) + WordOffset(0), size - WordOffset(0));
  return new (block)
      ErrorRecord{1, record->Code, nullptr, record->Ops, record->Location, record->Size};
}

std::uint64_t ReadNumberWord(const ErrorRecord* record, std::size_t index) noexcept {
  std::uint64_t word = 0;
  std::memcpy(&word, BytesOf(record) + WordOffset(index), kWordSize);
  return word;
}

const void* ReadTextWord(const ErrorRecord* record, std::size_t index) noexcept {
  const std::uint64_t word = ReadNumberWord(record, index);
  const bool is_offset = word != 0 && word < record->Size;
  return is_offset ? BytesOf(record) + word : std::bit_cast<const void*>(word);
}

}  // namespace Detail
}  // namespace Common

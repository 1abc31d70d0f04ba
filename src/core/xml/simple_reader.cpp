#include "core/xml/simple_reader.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <map>

#include "core/common/non_copyable.h"
#include "core/common/safe_assert.h"
#include "core/include/file/file.h"
#include "core/xml/xml_tag.h"

namespace {

constexpr Common::SourceFile kSource{"core/xml/simple_reader"};

// A stated length is believed only this far ahead of the bytes that have really come.
constexpr std::size_t kReadStep = 0x8000;

// A reference of one byte stands for a whole name, so a small document could ask for a tree of its
// size squared. Documents whose names are shorter than this never reach the bound.
constexpr std::uint64_t kMaxNameBytesPerInputByte = 256;

// What the versions share. After the first failure nothing more is read, and all reads answer zero
// or empty.
class xml_reader_core : Common::NonCopyable {
 public:
  xml_reader_core(i_file& input, xml_reader_interface& sink) : input_(input), sink_(sink) {}
  virtual ~xml_reader_core() = default;

  // Answers false when there was no element to read, or reading failed.
  virtual bool ParseElement() = 0;

  bool Run() {
    sink_.BeginDocument();
    ParseElement();
    sink_.EndDocument();
    return Good();
  }

 protected:
  xml_reader_interface& Sink() { return sink_; }
  bool Good() const { return !refused_ && !input_.HasError(); }

  // Reads an element's name and, when it has one, opens the element.
  bool BeginElement(bool allow_end_marker) {
    const std::string* name = ReadName(allow_end_marker);
    if (!name) return false;
    if (depth_ == kMaxXmlDepth) return Refuse();
    ++depth_;
    sink_.BeginElement(*name);
    return true;
  }

  bool EndElement() {
    --depth_;
    sink_.EndElement();
    return Good();
  }

  std::uint8_t ReadByte() {
    char byte = 0;
    return Read(&byte, 1) ? byte : 0;
  }

  std::uint32_t ReadVarint() {
    std::uint32_t value = 0;
    for (unsigned shift = 0; shift < 32; shift += 7) {
      const std::uint32_t byte = ReadByte();
      value |= (byte & 0x7F) << shift;
      if (!(byte & 0x80)) return Good() ? value : 0;
    }
    Refuse();
    return 0;
  }

  // Null at the end marker and after a failure.
  const std::string* ReadName(bool allow_end_marker) {
    const std::uint32_t index = ReadVarint();
    if (!Good() || (allow_end_marker && index == 0)) return nullptr;

    const auto [entry, is_new] = names_.try_emplace(index);
    std::string& name = entry->second;
    if (is_new) name = ReadBytes(ReadVarint());
    name_bytes_ += name.size();
    if (name_bytes_ > input_bytes_ * kMaxNameBytesPerInputByte) Refuse();
    return Good() ? &name : nullptr;
  }

  std::string ReadBytes(std::size_t size) {
    std::string bytes;
    while (bytes.size() < size) {
      const std::size_t done = bytes.size();
      bytes.resize(std::min(size, done + kReadStep));
      if (!Read(bytes.data() + done, bytes.size() - done)) return {};
    }
    return bytes;
  }

  Common::String ReadText(std::size_t size) { return Common::FromUtf8(ReadBytes(size)); }

 private:
  bool Refuse() {
    refused_ = true;
    return false;
  }

  // An input may deliver in pieces. Once it delivers nothing, the exact read reports its end.
  bool Read(char* bytes, std::size_t size) {
    input_bytes_ += size;
    for (std::uint64_t count = 0; size != 0 && Good(); bytes += count, size -= count) {
      input_.Read(bytes, size, count);
      if (count == 0 && Good()) {
        input_.Read(bytes, size);
        break;
      }
    }
    return Good();
  }

  i_file& input_;
  xml_reader_interface& sink_;
  std::map<std::uint32_t, std::string> names_;
  std::size_t depth_ = 0;
  std::uint64_t input_bytes_ = 0;
  std::uint64_t name_bytes_ = 0;
  bool refused_ = false;
};

// Version 1 counts its attributes and texts; binary.h has the layout.
class xml_reader_binary_old final : public xml_reader_core {
 public:
  using xml_reader_core::xml_reader_core;

  bool ParseElement() override {
    if (!BeginElement(/*allow_end_marker=*/false)) return false;
    for (unsigned count = ReadByte(); count != 0; --count) {
      const std::string* name = ReadName(/*allow_end_marker=*/false);
      if (!name) break;
      Sink().AddAttribute(*name, ReadText(ReadVarint()));
    }

    std::uint32_t texts = ReadVarint();
    if (texts == 0 && Good()) Common::SafeAssert("textCount", kSource, __LINE__);
    while (texts != 0) {
      Sink().AddText(ReadText(ReadVarint()));
      if (--texts == 0 || !ParseElement()) break;
    }
    return EndElement();
  }
};

// Version 2 ends its lists with the name index 0, and doubles the length in front of a text:
//
//   element = name (name text)* 0 item (element item)* 0
//
// An item with an odd length holds raw bytes in place of a text.
class xml_reader_binary_new final : public xml_reader_core {
 public:
  using xml_reader_core::xml_reader_core;

  bool ParseElement() override {
    if (!BeginElement(/*allow_end_marker=*/true)) return false;
    while (const std::string* name = ReadName(/*allow_end_marker=*/true)) {
      const std::uint32_t length = ReadVarint();
      if (length & 1) Common::SafeAssert("(textLength & 1) == 0", kSource, __LINE__);
      Sink().AddAttribute(*name, ReadText(length / 2));
    }

    do {
      const std::uint32_t length = ReadVarint();
      if (length & 1) {
        Sink().AddRawText(ReadBytes(length / 2));
      } else {
        Sink().AddText(ReadText(length / 2));
      }
    } while (ParseElement());
    return EndElement();
  }
};

}  // namespace

bool ReadBinaryXml(xml_reader_interface& sink, i_file& input) {
  std::uint8_t version = 0;
  std::uint8_t unused = 0;
  input.Read(&version, 1);
  if (!input.HasError()) input.Read(&unused, 1);

  if (version == 1) return xml_reader_binary_old(input, sink).Run();
  if (version == 2) return xml_reader_binary_new(input, sink).Run();
  return false;
}

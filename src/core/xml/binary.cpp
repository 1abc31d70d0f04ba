/*
 * Writes an xml_tag tree in binary form and builds such a tree again from reader events. On the
 * way out, elements are appended depth first to a buffer that is passed on in blocks, and a table
 * of the names met so far decides whether a name is spelled out or only numbered. On the way in, a
 * stack of open elements says where the next event belongs.
 */
#include "core/xml/binary.h"

#include <cstddef>
#include <cstdint>
#include <limits>
#include <unordered_map>
#include <utility>

#include "core/common/safe_assert.h"
#include "core/file/file_errors.h"
#include "core/include/file/file.h"
#include "core/xml/output_buffer.h"

namespace {

constexpr Common::SourceFile kSource{"core/xml/binary"};

class BinaryWriter {
 public:
  explicit BinaryWriter(o_file& output) : buffer_(output) {}

  // Answers false, with the document unfinished, when the format cannot hold it.
  bool WriteDocument(const xml_tag& root) {
    buffer_.Bytes().append(kBinaryXmlMagic).append("\x01\x01");
    if (!AppendElement(root)) return false;
    buffer_.Write();
    return true;
  }

 private:
  bool AppendElement(const xml_tag& tag) {
    // The count has a single byte in the format: 255 attributes pass, 256 end the writing. Earlier
    // blocks may have reached the output by then.
    if (tag.Attributes.size() > std::numeric_limits<std::uint8_t>::max()) return false;
    AppendName(tag.Name);
    buffer_.Bytes() += static_cast<char>(tag.Attributes.size());
    for (const auto& [name, value] : tag.Attributes) {
      AppendName(name);
      AppendText(value.c_str());
    }

    const std::size_t texts = tag.Children.size() + 1;
    if (tag.Text.size() != texts) {
      Common::SafeAssert("tag->Text.size() == (tag->Children.size() + 1)", kSource, __LINE__);
    }
    AppendVarint(texts);
    for (std::size_t i = 0; i < texts; ++i) {
      if (i != 0 && !AppendElement(*tag.Children[i - 1])) return false;
      AppendText(i < tag.Text.size() ? tag.Text[i].c_str() : u"");
      buffer_.WriteWhenFull();
    }
    return true;
  }

  void AppendName(std::string_view name) {
    // The table's size before the insertion is the new index: the first name gets 0, the second 1,
    // and a name met again keeps its number.
    const auto [entry, is_new] = names_.try_emplace(name, names_.size());
    AppendVarint(entry->second);
    if (is_new) AppendBytes(name);
  }

  void AppendText(const char16_t* text) {
    Common::Utf16ToUtf8(utf8_, text);
    AppendBytes(utf8_);
  }

  void AppendBytes(std::string_view bytes) {
    AppendVarint(bytes.size());
    buffer_.Bytes() += bytes;
  }

  void AppendVarint(std::uint32_t value) {
    // 300 is 0x12C: its low seven bits go out first with bit 7 set, as 0xAC, and the remaining 2
    // ends the loop and follows as 0x02.
    for (; value > 0x7F; value >>= 7) buffer_.Bytes() += static_cast<char>(value | 0x80);
    buffer_.Bytes() += static_cast<char>(value);
  }

  xml_output_buffer buffer_;
  std::unordered_map<std::string_view, std::uint32_t> names_;  // The keys point into the tree.
  std::string utf8_;
};

}  // namespace

bool WriteBinaryXml(const xml_tag& root, o_file& output) {
  // An error that the output already has is kept. Failed writes do not stop the writer, they only
  // show in the HasError() below.
  if (!BinaryWriter(output).WriteDocument(root) && !output.HasError()) {
    output.SetError(MakeFileError(FileErrors::Write, kSource.At("WriteBinaryXml", __LINE__)));
  }
  return !output.HasError();
}

void binary_reader::BeginDocument() { tag_stack_.clear(); }

void binary_reader::EndDocument() {
  HandOverAttributes();
  if (!tag_stack_.empty()) Common::SafeAssert("!tagStack.size()", kSource, __LINE__);
}

void binary_reader::BeginElement(const std::string& name) {
  HandOverAttributes();
  auto tag = std::make_unique<xml_tag>(name);
  if (tag_stack_.empty()) {
    root_ = std::move(tag);
    tag_stack_.push_back(root_.get());
  } else {
    xml_tag& parent = *tag_stack_.back();
    tag_stack_.push_back(&parent.InsertChild(parent.Text.end(), std::move(tag)));
  }
}

void binary_reader::EndElement() {
  // Must come before the pop, or the waiting attributes would go to the parent.
  HandOverAttributes();
  if (CurrentTag()) tag_stack_.pop_back();
}

void binary_reader::AddAttribute(const std::string& name, const Common::String& value) {
  // Compares with the last name alone; a repetition further back stays in the list for
  // Attributes.Add to settle.
  const bool repeats_last = !attributes_.empty() && attributes_.back().first == name;
  if (CurrentTag() && !repeats_last) attributes_.emplace_back(name, value);
}

// Each child brings the empty text that follows it, so the last one is always the one to fill.
void binary_reader::AddText(const Common::String& text) {
  HandOverAttributes();
  xml_tag* tag = CurrentTag();
  if (!tag) return;
  if (tag->Text.empty()) {
    Common::SafeAssert("tagStack.back()->Text.size()", kSource, __LINE__);
    return;
  }
  tag->Text.back() = text;
}

void binary_reader::HandOverAttributes() {
  if (attributes_.empty() || tag_stack_.empty()) return;
  tag_stack_.back()->Attributes.Add(std::move(attributes_));
  // A moved-from container has no promised contents, so it is emptied before its next use.
  attributes_.clear();
}

xml_tag* binary_reader::CurrentTag() const {
  if (!tag_stack_.empty()) return tag_stack_.back();
  Common::SafeAssert("tagStack.size()", kSource, __LINE__);
  return nullptr;
}

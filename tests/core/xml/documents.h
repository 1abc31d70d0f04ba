#pragma once

#include <algorithm>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <string_view>

#include "core/include/file/file.h"
#include "core/xml/reader.h"
#include "core/xml/writer.h"
#include "core/xml/xml_tag.h"

namespace Testing {

inline constexpr std::size_t kUnlimited = std::numeric_limits<std::size_t>::max();

// Delivers at most `piece` bytes a read.
class MemoryInput : public i_file {
 public:
  explicit MemoryInput(std::string_view bytes, std::size_t piece = kUnlimited)
      : rest(bytes), piece_(piece) {}

  void Read(void* buffer, std::uint64_t size, std::uint64_t& count) override {
    count = HasError() ? 0 : rest.copy(static_cast<char*>(buffer), std::min(size, piece_));
    rest.remove_prefix(count);
    if (count == 0 && error_at_end) SetError(error_at_end);
  }

  std::string_view rest;
  Common::Error error_at_end;

 private:
  const std::size_t piece_;
};

class MemoryOutput : public o_file {
 public:
  explicit MemoryOutput(std::size_t capacity = kUnlimited) : capacity_(capacity) {}

  void Write(const void* data, std::uint64_t size, std::uint64_t& count) override {
    count = std::min(size, capacity_ - bytes.size());
    bytes.append(static_cast<const char*>(data), count);
  }
  void Flush() override { ++flushes; }

  std::string bytes;
  int flushes = 0;

 private:
  const std::size_t capacity_;
};

// A tree on one line, such as `a{k=v}[x|b[]|y]`. Units outside printable ASCII are `\<decimal>;`.
inline std::string Outline(const xml_tag& tag) {
  std::string out = tag.Name;
  const auto append = [&out](Common::StringView text) {
    for (const char16_t unit : text) {
      const bool plain = unit >= ' ' && unit < 0x7F && unit != '\\';
      out += plain ? std::string(1, static_cast<char>(unit)) : '\\' + std::to_string(unit) + ';';
    }
  };
  for (const auto& [name, value] : tag.Attributes) {
    out += '{' + name + '=';
    append(value);
    out += '}';
  }
  out += '[';
  for (std::size_t i = 0; i < tag.Children.size(); ++i) {
    append(tag.Text.at(i));
    out += '|' + (tag.Children[i]->Parent == &tag ? Outline(*tag.Children[i]) : "orphan") + '|';
  }
  append(tag.Text.at(tag.Children.size()));
  return out + ']';
}

// As the reader has it: from such a tag down, every text is kept as it stands.
inline bool PreservesSpace(const xml_tag& tag) {
  const auto found = tag.Attributes.find("xml:space");
  return found != tag.Attributes.end() && found->second == u"preserve";
}

// The one text that the unindented form loses where space is folded.
inline void DropLoneSpaceBeforeFirstChild(xml_tag& tag) {
  if (PreservesSpace(tag)) return;
  if (!tag.Children.empty() && tag.Text.front() == u" ") tag.Text.front().clear();
  for (const auto& child : tag.Children) DropLoneSpaceBeforeFirstChild(*child);
}

// Indentation reads back as one space wherever a child touches a text or another child, unless
// space is preserved there.
inline void AddSpacesOfIndentation(xml_tag& tag) {
  if (PreservesSpace(tag)) return;
  for (std::size_t i = 0; i < tag.Text.size(); ++i) {
    Common::String& text = tag.Text[i];
    const bool after_child = i != 0;
    const bool before_child = i != tag.Children.size();
    if (before_child && text.ends_with(u' ')) text.pop_back();
    if (after_child && text.size() > 1 && text.starts_with(u' ')) text.erase(0, 1);

    if (after_child && !text.empty()) text.insert(0, 1, u' ');
    if (before_child && (after_child || !text.empty())) text += u' ';
    if (before_child) AddSpacesOfIndentation(*tag.Children[i]);
  }
}

// Makes a tree that the text reader built into the one that its text form, written with `flags`,
// reads back as.
inline void ExpectTextReadBack(xml_tag& tag, unsigned flags) {
  DropLoneSpaceBeforeFirstChild(tag);
  if (flags & XmlFlags::Indented) AddSpacesOfIndentation(tag);
}

struct ParsedXml {
  // The outline of a document that was accepted; otherwise where reading stopped, as `line:column`.
  std::string Summary() const {
    if (!accepted) return std::to_string(line) + ':' + std::to_string(column);
    return root ? Outline(*root) : "no root";
  }

  std::unique_ptr<xml_tag> root;
  bool accepted = false;
  int line = 0;
  int column = 0;
};

inline ParsedXml ParseXml(i_file& input) {
  ParsedXml parsed;
  parsed.accepted = ParseXmlDocument(parsed.root, input, parsed.line, parsed.column);
  return parsed;
}

inline ParsedXml ParseXml(std::string_view bytes, std::size_t piece = kUnlimited) {
  MemoryInput input(bytes, piece);
  return ParseXml(input);
}

inline std::string WriteXml(const std::unique_ptr<xml_tag>& root, unsigned flags) {
  MemoryOutput output;
  WriteXmlDocument(root, output, flags);
  return output.bytes;
}

inline xml_tag& AppendChild(xml_tag& parent, const std::string& name) {
  return parent.InsertChild(parent.Text.end(), std::make_unique<xml_tag>(name));
}

inline std::string Repeat(std::string_view text, std::size_t times) {
  std::string repeated;
  while (times-- != 0) repeated += text;
  return repeated;
}

// How many attributes the first child of an accepted document has, and its first and last name.
inline std::string FirstChildAttributes(std::string_view document) {
  const ParsedXml parsed = ParseXml(document);
  if (!parsed.accepted || !parsed.root || parsed.root->Children.empty()) return "no such child";
  const xml_tag::AttributeMap& attributes = parsed.root->Children.front()->Attributes;
  if (attributes.empty()) return "none";
  return std::to_string(attributes.size()) + " from " + attributes.begin()->first + " to " +
         attributes.rbegin()->first;
}

// How many times longer `gathered`, some work on one container of n items, takes than `spread`, the
// same work on many small containers. Sorting once makes the two cost about the same, where placing
// each item into its sorted place as it comes makes `gathered` cost n times more. The quickest of
// three runs of `spread` counts, and `gathered` runs again, up to three times, while it takes more
// than `enough` times that.
inline double CostRatio(const std::function<void()>& gathered, const std::function<void()>& spread,
                        double enough) {
  const auto seconds = [](const std::function<void()>& work) {
    const auto start = std::chrono::steady_clock::now();
    work();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  };
  const double baseline = std::min({seconds(spread), seconds(spread), seconds(spread)});
  double ratio = seconds(gathered) / baseline;
  for (int run = 1; run < 3 && ratio >= enough; ++run) {
    ratio = std::min(ratio, seconds(gathered) / baseline);
  }
  return ratio;
}

}  // namespace Testing

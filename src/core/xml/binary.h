#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "core/common/text.h"
#include "core/xml/simple_reader.h"
#include "core/xml/xml_tag.h"

class o_file;

// Binary XML stores each name once and refers to it by number afterwards. Version 1:
//
//   document = "BXML" 01 01 element
//   element  = name byte(attributes) (name text)* varint(children + 1) text (element text)*
//   name     = varint(index), followed by a text when the index is new
//   text     = varint(size) UTF-8
//
// A varint is 32 bits in groups of seven, lowest first; bit 7 says that another group follows.
inline constexpr std::string_view kBinaryXmlMagic = "BXML";

// Writes version 1, in which a text ends at its first zero and an element has at most 255
// attributes. A failure is also left as the last error of `output`.
bool WriteBinaryXml(const xml_tag& root, o_file& output);

// Builds a tree from the events of ReadBinaryXml.
class binary_reader final : public xml_reader_interface {
 public:
  // `root` receives the tree and must outlive the builder.
  explicit binary_reader(std::unique_ptr<xml_tag>& root) : root_(root) {}

  void BeginDocument() override;
  void EndDocument() override;
  void BeginElement(const std::string& name) override;
  void EndElement() override;
  // Of a repeated attribute, the first value stays. The element has its attributes from its next
  // other event on.
  void AddAttribute(const std::string& name, const Common::String& value) override;
  void AddText(const Common::String& text) override;

 private:
  xml_tag* CurrentTag() const;
  void HandOverAttributes();

  std::unique_ptr<xml_tag>& root_;
  std::vector<xml_tag*> tag_stack_;  // The open elements.
  // Those that came for the top element since its last other event, in their order: sorted once,
  // they cost n log n where inserting each as it comes would cost n squared.
  xml_attributes::sequence_type attributes_;
};

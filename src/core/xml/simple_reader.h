#pragma once

#include <string>

#include "core/common/text.h"

class i_file;

// Receives a binary document as events. Attributes and texts come only inside an element, and every
// element that begins also ends, even in a damaged document.
class xml_reader_interface {
 public:
  virtual ~xml_reader_interface() = default;

  virtual void BeginDocument() {}
  virtual void EndDocument() {}
  virtual void BeginElement(const std::string& /*name*/) {}
  virtual void EndElement() {}
  virtual void AddAttribute(const std::string& /*name*/, const Common::String& /*value*/) {}
  virtual void AddText(const Common::String& /*text*/) {}
  virtual void AddRawText(const std::string& /*bytes*/) {}
};

// Reads a binary document of version 1 or 2, and nothing behind it, from an input that stands right
// behind the magic. Answers false when the document is damaged or `input` is left with an error.
bool ReadBinaryXml(xml_reader_interface& sink, i_file& input);

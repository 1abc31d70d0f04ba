#pragma once

#include <memory>

#include "core/xml/xml_tag.h"

class i_file;

// Reads one document, text or binary, from the current position of `input`.
//
// The text form is a subset of XML 1.0 in UTF-8: names are ASCII, there is no internal DTD subset,
// and comments and processing instructions are skipped. Outside CDATA and xml:space="preserve",
// whitespace next to an element's own tags is dropped and every other run becomes one space.
//
// Answers false for a malformed document and when `input` is left with an error; `root` then holds
// what was built so far. `line` and `column` (in bytes) count from 1 and tell where reading
// stopped. A binary document may be valid and have no root. Throws only for lack of memory.
bool ParseXmlDocument(std::unique_ptr<xml_tag>& root, i_file& input, int& line, int& column);

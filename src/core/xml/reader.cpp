#include "core/xml/reader.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <string>
#include <string_view>
#include <utility>

#include "core/include/file/file.h"
#include "core/xml/binary.h"
#include "core/xml/lexer.h"
#include "core/xml/simple_reader.h"

namespace {

using Token = xml_lexer::Token;

// Builds elements in place as their tokens arrive, so that a failure leaves the part read so far.
class ElementParser {
 public:
  explicit ElementParser(xml_lexer& lexer) : lexer_(lexer) {}

  // Reads from behind the name in the start tag to the element's last '>'.
  bool ParseElement(xml_tag& tag, bool outer_preserve, std::size_t depth) {
    bool preserve = outer_preserve;
    Token token = lexer_.Next();
    while (token == Token::AttributeName) token = ParseAttribute(tag, preserve);
    if (token != Token::StartTagClose) return token == Token::EmptyTagClose;

    lexer_.SetPreserve(preserve);
    const bool parsed = ParseContent(tag, preserve, depth);
    lexer_.SetPreserve(outer_preserve);
    return parsed;
  }

 private:
  // Answers the token that follows the value.
  Token ParseAttribute(xml_tag& tag, bool& preserve) {
    std::string name(lexer_.Name());
    const auto place = tag.Attributes.lower_bound(name);
    if (place != tag.Attributes.end() && place->first == name) return Token::Error;
    if (lexer_.Next() != Token::AttributeValueStart) return Token::Error;

    auto& [key, value] = *tag.Attributes.try_emplace(place, std::move(name));
    const Token next = ParseText(value);
    if (key == std::string_view("xml:space") && value == u"preserve") preserve = true;
    return next;
  }

  bool ParseContent(xml_tag& tag, bool preserve, std::size_t depth) {
    Token token{};
    while ((token = ParseText(tag.Text.back())) == Token::StartTagOpen) {
      if (depth == kMaxXmlDepth) return false;
      xml_tag& child =
          tag.InsertChild(tag.Text.end(), std::make_unique<xml_tag>(std::string(lexer_.Name())));
      if (!ParseElement(child, preserve, depth + 1)) return false;
    }
    return token == Token::EndTagOpen && lexer_.Name() == tag.Name &&
           lexer_.Next() == Token::StartTagClose;
  }

  // Appends the pieces of text that come next, and answers the first token that is none.
  Token ParseText(Common::String& text) {
    Token token{};
    while ((token = lexer_.Next()) == Token::Text) text += lexer_.Text();
    return token;
  }

  xml_lexer& lexer_;
};

bool ParseDocument(std::unique_ptr<xml_tag>& root, i_file& input, xml_lexer& lexer) {
  const Token first = lexer.Next();
  if (first == Token::BinaryMagic) {
    binary_reader builder(root);
    return ReadBinaryXml(builder, input);
  }
  if (first != Token::StartTagOpen) return false;

  root = std::make_unique<xml_tag>(std::string(lexer.Name()));
  return ElementParser(lexer).ParseElement(*root, /*outer_preserve=*/false, /*depth=*/1) &&
         lexer.Next() == Token::EndOfInput && !input.HasError();
}

int Saturate(std::uint64_t value) {
  return static_cast<int>(std::min<std::uint64_t>(value, std::numeric_limits<int>::max()));
}

}  // namespace

bool ParseXmlDocument(std::unique_ptr<xml_tag>& root, i_file& input, int& line, int& column) {
  root.reset();
  xml_lexer lexer(input);
  const bool parsed = ParseDocument(root, input, lexer);
  const xml_lexer::Position position = lexer.GetPosition();
  line = Saturate(position.line);
  column = Saturate(position.column + 1);
  return parsed;
}

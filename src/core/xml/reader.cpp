#include "core/xml/reader.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <set>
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
    if (token == Token::AttributeName) token = ParseAttributes(tag, preserve);
    if (token != Token::StartTagClose) return token == Token::EmptyTagClose;

    lexer_.SetPreserve(preserve);
    const bool parsed = ParseContent(tag, preserve, depth);
    lexer_.SetPreserve(outer_preserve);
    return parsed;
  }

 private:
  using Attributes = xml_tag::AttributeMap::sequence_type;

  // The attributes of one start tag. They are gathered in the order met and sorted once at the
  // end, since inserting each into its sorted place would take time that grows with the square of
  // their number.
  class AttributeList {
   public:
    // False when `name` was met already.
    bool IsNew(const std::string& name) {
      if (!sorted_) return names_.insert(name).second;
      if (attributes_.empty() || attributes_.back().first < name) return true;
      if (attributes_.back().first == name) return false;
      // Out of order: from now on a set of the names tells a repeated one.
      sorted_ = false;
      for (const auto& attribute : attributes_) names_.insert(attribute.first);
      return names_.insert(name).second;
    }

    Common::String& Add(std::string name) {
      return attributes_.emplace_back(std::move(name), Common::String()).second;
    }

    void MoveInto(xml_tag& tag) {
      if (!sorted_) {
        std::sort(attributes_.begin(), attributes_.end(),
                  [](const auto& a, const auto& b) { return a.first < b.first; });
      }
      tag.Attributes.adopt_sequence(boost::container::ordered_unique_range, std::move(attributes_));
    }

   private:
    Attributes attributes_;
    bool sorted_ = true;
    std::set<std::string> names_;  // Only once the names came out of order.
  };

  // Answers the token that follows the last attribute. The tag has the attributes read so far also
  // when that is an error.
  Token ParseAttributes(xml_tag& tag, bool& preserve) {
    AttributeList attributes;
    Token token = Token::AttributeName;
    while (token == Token::AttributeName) token = ParseAttribute(attributes, preserve);
    attributes.MoveInto(tag);
    return token;
  }

  // Answers the token that follows the value.
  Token ParseAttribute(AttributeList& attributes, bool& preserve) {
    std::string name(lexer_.Name());
    if (!attributes.IsNew(name)) return Token::Error;
    if (lexer_.Next() != Token::AttributeValueStart) return Token::Error;

    const bool space = name == std::string_view("xml:space");
    Common::String& value = attributes.Add(std::move(name));
    const Token next = ParseText(value);
    if (space && value == u"preserve") preserve = true;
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

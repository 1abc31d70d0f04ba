#include "core/xml/reader.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/include/file/file.h"
#include "core/xml/binary.h"
#include "core/xml/lexer.h"
#include "core/xml/simple_reader.h"

namespace {

using Token = xml_lexer::Token;
using Position = xml_lexer::Position;

// The attributes of one start tag, gathered in the order met. They are sorted once at the end, and
// a repeated name is told there by its neighbour, since keeping them sorted as they come would take
// time that grows with the square of their number.
class AttributeList {
 public:
  explicit AttributeList(xml_lexer& lexer) : lexer_(lexer) {}

  // Takes the one whose name the lexer holds, still without its value.
  Common::String& Add(std::string name) {
    const bool in_order = attributes_.empty() || attributes_.back().first < name;
    if (!in_order && first_unordered_ == kNone) first_unordered_ = attributes_.size();
    // Only a name out of order can be a repeated one.
    if (first_unordered_ != kNone) positions_.push_back(lexer_.GetPosition());
    return attributes_.emplace_back(std::move(name), Common::String()).second;
  }

  // Whether the last name is that of the one before it. Nothing behind it can then change which
  // name is refused.
  bool EndsInARepetition() const {
    return attributes_.size() > 1 && attributes_.end()[-2].first == attributes_.back().first;
  }

  // Keeps the last one, which has no value, out of the tag but not out of the check for repeated
  // names.
  void LeaveOutLast() { leaves_out_last_ = true; }

  // Gives `tag` the attributes in front of the first repeated name, and answers where that stands.
  std::optional<Position> MoveInto(xml_tag& tag) {
    if (first_unordered_ == kNone) {
      if (leaves_out_last_) attributes_.pop_back();
      tag.Attributes.Add(boost::container::ordered_unique_range, std::move(attributes_));
      return std::nullopt;
    }

    const std::vector<Key> keys = SortedKeys();
    const std::size_t repeated = FirstRepetition(keys);
    xml_attributes::sequence_type ordered;
    const std::size_t kept = std::min(attributes_.size() - (leaves_out_last_ ? 1 : 0), repeated);
    ordered.reserve(kept);
    for (const Key& key : keys) {
      if (key.index < kept) ordered.push_back(std::move(attributes_[key.index]));
    }
    tag.Attributes.Add(boost::container::ordered_unique_range, std::move(ordered));
    if (repeated == kNone) return std::nullopt;
    return positions_[repeated - first_unordered_];
  }

 private:
  static constexpr std::size_t kNone = std::numeric_limits<std::size_t>::max();

  struct Key {
    std::string_view name;
    std::size_t index;
  };

  // The names with their places, in the order of the names and then of the places.
  std::vector<Key> SortedKeys() const {
    std::vector<Key> keys;
    keys.reserve(attributes_.size());
    for (std::size_t i = 0; i < attributes_.size(); ++i) keys.push_back({attributes_[i].first, i});
    std::stable_sort(keys.begin(), keys.end(),
                     [](const Key& a, const Key& b) { return a.name < b.name; });
    return keys;
  }

  // The first place that holds a name met before, or kNone. Of equal names the first comes first,
  // so each other one is a repetition.
  static std::size_t FirstRepetition(const std::vector<Key>& keys) {
    std::size_t first = kNone;
    for (std::size_t i = 1; i < keys.size(); ++i) {
      if (keys[i].name == keys[i - 1].name) first = std::min(first, keys[i].index);
    }
    return first;
  }

  xml_lexer& lexer_;
  xml_attributes::sequence_type attributes_;
  std::size_t first_unordered_ = kNone;
  std::vector<Position> positions_;  // Of the names from first_unordered_ on.
  bool leaves_out_last_ = false;
};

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

  // Where reading stopped: at the name that was refused, if one was.
  Position GetPosition() { return refused_.value_or(lexer_.GetPosition()); }

 private:
  // Answers the token that follows the last attribute, or an error for a repeated name. The tag has
  // the attributes in front of the first error.
  Token ParseAttributes(xml_tag& tag, bool& preserve) {
    AttributeList attributes(lexer_);
    Token token = Token::AttributeName;
    while (token == Token::AttributeName) token = ParseAttribute(attributes, preserve);
    refused_ = attributes.MoveInto(tag);
    return refused_ ? Token::Error : token;
  }

  // Answers the token that follows the value.
  Token ParseAttribute(AttributeList& attributes, bool& preserve) {
    const bool space = lexer_.Name() == std::string_view("xml:space");
    Common::String& value = attributes.Add(std::string(lexer_.Name()));
    if (attributes.EndsInARepetition() || lexer_.Next() != Token::AttributeValueStart) {
      attributes.LeaveOutLast();
      return Token::Error;
    }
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
  std::optional<Position> refused_;
};

bool ParseDocument(std::unique_ptr<xml_tag>& root, i_file& input, xml_lexer& lexer,
                   ElementParser& parser) {
  const Token first = lexer.Next();
  if (first == Token::BinaryMagic) {
    binary_reader builder(root);
    return ReadBinaryXml(builder, input);
  }
  if (first != Token::StartTagOpen) return false;

  root = std::make_unique<xml_tag>(std::string(lexer.Name()));
  return parser.ParseElement(*root, /*outer_preserve=*/false, /*depth=*/1) &&
         lexer.Next() == Token::EndOfInput && !input.HasError();
}

int Saturate(std::uint64_t value) {
  return static_cast<int>(std::min<std::uint64_t>(value, std::numeric_limits<int>::max()));
}

}  // namespace

bool ParseXmlDocument(std::unique_ptr<xml_tag>& root, i_file& input, int& line, int& column) {
  root.reset();
  xml_lexer lexer(input);
  ElementParser parser(lexer);
  const bool parsed = ParseDocument(root, input, lexer, parser);
  const Position position = parser.GetPosition();
  line = Saturate(position.line);
  column = Saturate(position.column + 1);
  return parsed;
}

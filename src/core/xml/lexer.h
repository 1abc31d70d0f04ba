#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "core/common/non_copyable.h"
#include "core/common/text.h"

class i_file;

// Cuts text XML into tokens, folding whitespace and skipping comments, processing instructions and
// the document type on the way. It holds the current token and at most one block of input behind
// it.
class xml_lexer : Common::NonCopyable {
 public:
  enum class Token {
    EndOfInput,
    Error,
    StartTagOpen,   // Has a name.
    StartTagClose,  // Closes an end tag too.
    EmptyTagClose,
    EndTagOpen,     // Has a name.
    AttributeName,  // Has a name.
    AttributeValueStart,
    Text,         // Has a text: one piece of content or of an attribute's value.
    BinaryMagic,  // The input stands right behind the magic.
  };

  struct Position {
    std::uint64_t line = 1;
    std::uint64_t column = 0;  // In bytes, with tab stops every eight.
  };

  // `input` must outlive the lexer. A failed read ends the input.
  explicit xml_lexer(i_file& input);

  Token Next();

  // Of the current token, and valid until the next one is taken.
  std::string_view Name() const { return name_; }
  Common::StringView Text() const { return text_; }

  // Where the current token starts, or the sequence in it that is not UTF-8. Counts the bytes from
  // where the last call stopped.
  Position GetPosition();

  // While on, whitespace between tags is text like any other.
  void SetPreserve(bool preserve) { preserve_ = preserve; }

 private:
  enum class Condition {
    Start,
    Content,
    CData,
    Tag,
    DoubleQuotedValue,
    SingleQuotedValue,
    Comment,
    ProcessingInstruction,
    Doctype,
  };

  enum class Space {
    None,
    Pending,  // Skipped whitespace that the next text gets as one space.
    Dropped,
  };

  // A set of bytes, none of them zero.
  enum class ByteClass : std::uint16_t;

  // The scanners answer nothing when they have only skipped input or changed the condition.
  using Scanned = std::optional<Token>;
  Scanned Scan();
  Scanned ScanStart();
  Scanned ScanContent();
  Scanned ScanMarkup();
  Scanned ScanTag();
  Scanned ScanValue(char quote, ByteClass text);
  Scanned ScanCData();
  Scanned ScanIgnored(std::string_view end, ByteClass ignored);
  Scanned FoldWhitespace();
  Token ScanReference();
  Token ScanName(Token kind, std::size_t offset);
  Token ScanText(ByteClass bytes);

  Token GiveCharacter(char32_t character);
  Token GiveEmptyText();
  Token Fail() const;
  std::size_t BeginText(std::size_t max_units);
  Token EndText(std::size_t size);
  void Enter(Condition condition, Space space);

  static bool Is(char byte, ByteClass bytes);
  char Peek(std::size_t offset = 0);
  bool Sees(std::string_view bytes);
  bool Take(std::string_view bytes);
  void TakeRun(ByteClass bytes);
  void TakeBufferedRun(ByteClass bytes);
  bool Refill();

  i_file& input_;
  bool input_ended_ = false;

  // The input from buffer_.data() to limit_, where a zero byte stops every run.
  std::vector<char> buffer_;
  const char* start_;  // Of the current token.
  const char* cursor_;
  const char* limit_;
  // Lines are counted only when a position is asked for or bytes leave the buffer.
  const char* counted_;  // Of the bytes before it, and never beyond start_.
  Position counted_position_;

  Condition condition_ = Condition::Start;
  Space space_ = Space::Dropped;
  bool preserve_ = false;

  std::string_view name_;
  Common::StringView text_;
  std::vector<char16_t> units_;  // What text_ points into.
};

/*
 * Turns the bytes of an i_file into XML tokens with a state machine: Next() runs the scanner of
 * the current condition until one answers a token, and the scanners switch the condition as they
 * go. They read through Peek, Take and TakeRun, which call Refill when the buffered input runs
 * out. Refill may move or reallocate the buffer, so pointers into it must be taken afresh after
 * such a call, while offsets from start_ hold. Whitespace is carried in space_: folding marks it
 * as pending, and the next text starts with it.
 */
#include "core/xml/lexer.h"

#include <unicode/utf16.h>
#include <unicode/utf8.h>

#include <algorithm>
#include <array>
#include <charconv>
#include <cstring>
#include <system_error>

#include "core/include/file/file.h"
#include "core/xml/binary.h"

// Each value is the number of a bit in the table of Is(), so at most sixteen classes fit.
enum class xml_lexer::ByteClass : std::uint16_t {
  Whitespace,
  NameStart,
  Name,
  HexDigit,
  ContentText,
  DoubleQuotedText,
  SingleQuotedText,
  CDataText,
  CommentText,
  InstructionText,
  DoctypeText,
};

namespace {

constexpr std::size_t kBlockSize = 0x8000;
constexpr char32_t kMaxCodePoint = 0x10FFFF;
constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

constexpr struct {
  std::string_view name;
  char32_t character;
} kEntities[] = {{"&lt;", '<'}, {"&gt;", '>'}, {"&amp;", '&'}, {"&apos;", '\''}, {"&quot;", '"'}};

xml_lexer::Position Advance(xml_lexer::Position position, std::string_view bytes) {
  for (std::size_t end; (end = bytes.find('\n')) != bytes.npos; bytes.remove_prefix(end + 1)) {
    position = {position.line + 1, 0};
  }
  // A tab first fills the low three bits, so that the step lands on the next multiple of eight:
  // column 3 becomes 7 and then 8, column 8 becomes 15 and then 16.
  for (const char byte : bytes) position.column = (position.column | (byte == '\t' ? 7 : 0)) + 1;
  return position;
}

}  // namespace

// The buffer starts as one zero byte with all pointers on it, so the first Peek finds nothing
// buffered and calls Refill.
xml_lexer::xml_lexer(i_file& input)
    : input_(input),
      buffer_(1),
      start_(buffer_.data()),
      cursor_(start_),
      limit_(start_),
      counted_(start_) {}

xml_lexer::Position xml_lexer::GetPosition() {
  counted_position_ = Advance(counted_position_, {counted_, start_});
  counted_ = start_;
  return counted_position_;
}

// The input buffer.

inline bool xml_lexer::Is(char byte, ByteClass bytes) {
  static constexpr auto kClasses = [] {
    std::array<std::uint16_t, 256> classes{};
    for (unsigned c = 0; c < classes.size(); ++c) {
      const auto add = [&](ByteClass to, bool member) {
        classes[c] |= member << static_cast<unsigned>(to);
      };
      const auto within = [c](unsigned first, unsigned last) { return c >= first && c <= last; };
      const bool space = c == ' ' || c == '\t' || c == '\n' || c == '\r';
      const bool name_start = within('A', 'Z') || within('a', 'z') || c == '_' || c == ':';
      // Bytes from 0x80 on belong to the text classes, so a multibyte sequence stays within one
      // run for ScanText to check. Names admit ASCII only.
      const bool text = c > ' ' && c != '&' && c != '<';
      const bool ignorable = c > ' ' || space;
      add(ByteClass::Whitespace, space);
      add(ByteClass::NameStart, name_start);
      add(ByteClass::Name, name_start || within('0', '9') || c == '-' || c == '.');
      add(ByteClass::HexDigit, within('0', '9') || within('A', 'F') || within('a', 'f'));
      add(ByteClass::ContentText, text);
      add(ByteClass::DoubleQuotedText, text && c != '"');
      add(ByteClass::SingleQuotedText, text && c != '\'');
      add(ByteClass::CDataText, c >= ' ' && c != ']');
      add(ByteClass::CommentText, ignorable && c != '-');
      add(ByteClass::InstructionText, ignorable && c != '?');
      add(ByteClass::DoctypeText, ignorable && c != '>' && c != '[');
    }
    return classes;
  }();
  return kClasses[static_cast<unsigned char>(byte)] >> static_cast<unsigned>(bytes) & 1;
}

// Drops what lies before the current token and reads on. Answers false at the end of the input.
bool xml_lexer::Refill() {
  if (input_ended_) return false;

  const std::size_t kept = limit_ - start_;
  const std::size_t scanned = cursor_ - start_;
  // Lines have to be counted now, because the bytes before start_ are about to be lost.
  GetPosition();
  if (start_ != buffer_.data()) std::memmove(buffer_.data(), start_, kept);

  // The binary reader takes over right behind the magic, so nothing more may be read before that.
  const std::size_t wanted =
      condition_ == Condition::Start ? kBinaryXmlMagic.size() - kept : kBlockSize;
  if (buffer_.size() <= kept + wanted) buffer_.resize(kept + wanted + 1);

  std::uint64_t count = 0;
  input_.Read(buffer_.data() + kept, wanted, count);
  input_ended_ = count == 0;
  buffer_[kept + count] = '\0';
  start_ = buffer_.data();
  counted_ = start_;
  cursor_ = start_ + scanned;
  limit_ = start_ + kept + count;
  return !input_ended_;
}

// The byte `offset` bytes behind the cursor, or zero behind the end of the input.
inline char xml_lexer::Peek(std::size_t offset) {
  while (offset >= static_cast<std::size_t>(limit_ - cursor_)) {
    if (!Refill()) return '\0';
  }
  return cursor_[offset];
}

inline bool xml_lexer::Sees(std::string_view bytes) {
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    if (Peek(i) != bytes[i]) return false;
  }
  return true;
}

inline bool xml_lexer::Take(std::string_view bytes) {
  if (!Sees(bytes)) return false;
  cursor_ += bytes.size();
  return true;
}

// For runs that are skipped: taking them piece by piece keeps them from filling the buffer.
inline void xml_lexer::TakeBufferedRun(ByteClass bytes) {
  const char* end = cursor_;
  while (Is(*end, bytes)) ++end;
  cursor_ = end;
}

inline void xml_lexer::TakeRun(ByteClass bytes) {
  // A stop before limit_ is a byte outside the class, perhaps a zero in the input itself; only a
  // stop at limit_ calls for another read. The run stays buffered as a whole, since start_ does
  // not move.
  do {
    TakeBufferedRun(bytes);
  } while (cursor_ == limit_ && Refill());
}

// Making tokens.

void xml_lexer::Enter(Condition condition, Space space) {
  condition_ = condition;
  space_ = space;
}

xml_lexer::Token xml_lexer::Fail() const {
  // With nothing behind the start, the input ended before this step took a byte, which can also
  // happen inside a tag or a comment. Otherwise there is a byte that does not fit.
  return start_ == limit_ ? Token::EndOfInput : Token::Error;
}

// Makes room for a text and starts it with the pending space. Answers its size so far.
inline std::size_t xml_lexer::BeginText(std::size_t max_units) {
  if (units_.size() <= max_units) units_.resize(max_units + 1);
  // Written in either case; when the answer is 0, the first unit appended overwrites it.
  units_[0] = u' ';
  return space_ == Space::Pending ? 1 : 0;
}

inline xml_lexer::Token xml_lexer::EndText(std::size_t size) {
  text_ = {units_.data(), size};
  space_ = Space::None;
  return Token::Text;
}

xml_lexer::Token xml_lexer::GiveEmptyText() { return EndText(BeginText(0)); }

xml_lexer::Token xml_lexer::GiveCharacter(char32_t character) {
  std::size_t size = BeginText(U16_MAX_LENGTH);
  U16_APPEND_UNSAFE(units_, size, character);
  return EndText(size);
}

xml_lexer::Token xml_lexer::ScanText(ByteClass bytes) {
  TakeRun(bytes);
  const std::string_view run(start_, cursor_);
  if (run.empty()) return Fail();

  // UTF-16 never needs more units than UTF-8 has bytes: three bytes give one unit, four give two.
  // The run's size is therefore room enough.
  std::size_t size = BeginText(run.size());
  char16_t* const units = units_.data();
  for (std::size_t next = 0; next < run.size();) {
    // Every ASCII byte of a run is one the run's class admits, and it stands for itself.
    if (static_cast<unsigned char>(run[next]) < 0x80) {
      units[size++] = static_cast<char16_t>(run[next++]);
      continue;
    }
    const std::size_t sequence = next;
    UChar32 character = 0;
    U8_NEXT(run, next, run.size(), character);
    if (character < 0 || character == 0xFFFE || character == 0xFFFF) {
      start_ += sequence;
      return Token::Error;
    }
    U16_APPEND_UNSAFE(units, size, character);
  }
  return EndText(size);
}

xml_lexer::Token xml_lexer::ScanReference() {
  for (const auto& [name, character] : kEntities) {
    if (Take(name)) return GiveCharacter(character);
  }
  if (!Take("&#")) return Token::Error;

  const int base = Take("x") ? 16 : 10;
  const std::size_t prefix = cursor_ - start_;
  TakeRun(ByteClass::HexDigit);
  std::uint32_t value = 0;
  const auto [end, error] = std::from_chars(start_ + prefix, cursor_, value, base);
  // The order counts: `end` points into the buffer and must be compared before Take, which can
  // refill it. Missing digits, an overflow and a value above the last code point are refused, and
  // so is "&#1A;", where the decimal parse stops at the A that the run took in.
  if (error != std::errc() || end != cursor_ || value > kMaxCodePoint || !Take(";")) {
    return Token::Error;
  }
  return GiveCharacter(value);
}

// The name starts `offset` bytes into the token.
inline xml_lexer::Token xml_lexer::ScanName(Token kind, std::size_t offset) {
  cursor_ += offset;
  TakeRun(ByteClass::Name);
  name_ = {start_ + offset, cursor_};
  return kind;
}

// The scanning conditions.

inline xml_lexer::Scanned xml_lexer::FoldWhitespace() {
  TakeBufferedRun(ByteClass::Whitespace);
  // Dropped stays as it is, so whitespace at the start of an element or a value vanishes. Pending
  // stays too, so two runs with a comment between them still make one space.
  if (space_ == Space::None) space_ = Space::Pending;
  return {};
}

xml_lexer::Scanned xml_lexer::ScanStart() {
  if (Take(kBinaryXmlMagic)) return Token::BinaryMagic;
  Take(kByteOrderMark);
  // Leaving Start lets Refill read whole blocks, so the magic has to be ruled out first.
  condition_ = Condition::Content;
  return {};
}

inline xml_lexer::Scanned xml_lexer::ScanContent() {
  const char byte = Peek();
  if (byte == '<') return ScanMarkup();
  if (byte == '&') return ScanReference();
  if (!Is(byte, ByteClass::Whitespace)) return ScanText(ByteClass::ContentText);
  return preserve_ ? ScanText(ByteClass::Whitespace) : FoldWhitespace();
}

inline xml_lexer::Scanned xml_lexer::ScanMarkup() {
  constexpr std::string_view kCData = "<![CDATA[";
  constexpr std::string_view kDoctype = "<!DOCTYPE";

  if (Is(Peek(1), ByteClass::NameStart)) {
    // In "a <b>" the space belongs to the text before the tag and goes out as a text of its own.
    // The cursor has not moved and space_ is None afterwards, so the next call meets the same '<'
    // and opens the tag.
    if (space_ == Space::Pending) return GiveEmptyText();
    Enter(Condition::Tag, Space::Dropped);
    return ScanName(Token::StartTagOpen, 1);
  }
  if (Peek(1) == '/' && Is(Peek(2), ByteClass::NameStart)) {
    // None discards a pending space, which trims the end of an element's content.
    Enter(Condition::Tag, Space::None);
    return ScanName(Token::EndTagOpen, 2);
  }

  if (Sees(kCData)) {
    if (space_ == Space::Pending) return GiveEmptyText();
    cursor_ += kCData.size();
    Enter(Condition::CData, Space::None);
  } else if (Take("<!--")) {
    condition_ = Condition::Comment;
  } else if (Take("<?")) {
    condition_ = Condition::ProcessingInstruction;
  } else if (Take(kDoctype) && Is(Peek(), ByteClass::Whitespace)) {
    condition_ = Condition::Doctype;
  } else {
    return Token::Error;
  }
  return {};
}

inline xml_lexer::Scanned xml_lexer::ScanTag() {
  const char byte = Peek();
  if (Is(byte, ByteClass::NameStart)) return ScanName(Token::AttributeName, 0);
  if (Is(byte, ByteClass::Whitespace)) {
    TakeBufferedRun(ByteClass::Whitespace);
    return {};
  }
  if (Take("=")) {
    TakeRun(ByteClass::Whitespace);
    if (Take("\"")) {
      Enter(Condition::DoubleQuotedValue, Space::Dropped);
    } else if (Take("'")) {
      Enter(Condition::SingleQuotedValue, Space::Dropped);
    } else {
      return Token::Error;
    }
    return Token::AttributeValueStart;
  }
  if (Take(">")) {
    // space_ stays as the tag left it: Dropped behind a start tag, so the content loses its
    // leading whitespace, and None behind an end tag, so whitespace there counts.
    condition_ = Condition::Content;
    return Token::StartTagClose;
  }
  if (Take("/>")) {
    Enter(Condition::Content, Space::None);
    return Token::EmptyTagClose;
  }
  return Fail();
}

inline xml_lexer::Scanned xml_lexer::ScanValue(char quote, ByteClass text) {
  const char byte = Peek();
  if (byte == quote) {
    ++cursor_;
    // A space still pending at the end of the value is discarded here and cannot slip into the
    // element's text.
    Enter(Condition::Tag, Space::Dropped);
    return {};
  }
  if (byte == '&') return ScanReference();
  return Is(byte, ByteClass::Whitespace) ? FoldWhitespace() : ScanText(text);
}

xml_lexer::Scanned xml_lexer::ScanCData() {
  if (Take("]]>")) {
    condition_ = Condition::Content;
    return GiveEmptyText();
  }
  if (Take("\r")) return {};
  const char byte = Peek();
  // Tabs, newlines and a ']' that does not begin the end mark are given singly, as the class lacks
  // them. Other control bytes lead to an empty run and fail.
  if (byte != '\t' && byte != '\n' && byte != ']') return ScanText(ByteClass::CDataText);
  ++cursor_;
  return GiveCharacter(byte);
}

// `ignored` lacks the first byte of `end`.
xml_lexer::Scanned xml_lexer::ScanIgnored(std::string_view end, ByteClass ignored) {
  // In "--->" the end mark does not match at the first '-', so the last branch takes that byte
  // alone and the next step matches. A '[' in a document type suits no branch and fails.
  if (Take(end)) {
    condition_ = Condition::Content;
  } else if (Is(Peek(), ignored)) {
    TakeBufferedRun(ignored);
  } else if (!Take(end.substr(0, 1))) {
    return Fail();
  }
  return {};
}

inline xml_lexer::Scanned xml_lexer::Scan() {
  switch (condition_) {
    case Condition::Start:
      return ScanStart();
    case Condition::Content:
      return ScanContent();
    case Condition::CData:
      return ScanCData();
    case Condition::Tag:
      return ScanTag();
    case Condition::DoubleQuotedValue:
      return ScanValue('"', ByteClass::DoubleQuotedText);
    case Condition::SingleQuotedValue:
      return ScanValue('\'', ByteClass::SingleQuotedText);
    case Condition::Comment:
      return ScanIgnored("-->", ByteClass::CommentText);
    case Condition::ProcessingInstruction:
      return ScanIgnored("?>", ByteClass::InstructionText);
    case Condition::Doctype:
      return ScanIgnored(">", ByteClass::DoctypeText);
  }
  return Token::Error;
}

xml_lexer::Token xml_lexer::Next() {
  for (;;) {
    // Lets Refill discard what earlier steps skipped, and makes a reported position refer to this
    // step.
    start_ = cursor_;
    if (const Scanned token = Scan()) return *token;
  }
}

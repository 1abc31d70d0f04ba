#include "core/file/glob.h"

#include <unicode/ustring.h>

#include <algorithm>
#include <cstddef>
#include <optional>
#include <vector>

namespace Common {
namespace {

constexpr std::size_t kNone = StringView::npos;

bool SeparatesAlternatives(char16_t c) { return c == u',' || c == u'|'; }

// Reads the path once and keeps every place in the pattern that what it has read can lead to. No
// place is tried twice at one position, which is what makes plain backtracking exponential.
class Matcher {
 public:
  Matcher(StringView pattern, StringView path, std::uint32_t flags, const i_dir* dir)
      : pattern_(pattern), path_(path), flags_(flags), dir_(dir) {
    FindGroups();
  }

  // Whether the pattern matches from any of `starts`.
  bool Matches(const std::vector<std::size_t>& starts) {
    for (const std::size_t start : starts) here_.push_back({start, Has(GlobFlags::LeadingPeriod)});

    std::vector<std::size_t> tried_at(2 * (pattern_.size() + 1), kNone);
    for (; !here_.empty(); here_.swap(next_), ++position_) {
      while (!here_.empty()) {
        const State state = here_.back();
        here_.pop_back();
        std::size_t& tried = tried_at[2 * state.place + state.guards_period];
        if (tried == position_) continue;
        tried = position_;
        if (Step(state)) return true;
      }
    }
    return false;
  }

 private:
  struct State {
    std::size_t place;
    bool guards_period;
  };

  // What lies ahead of a place in the pattern, within the innermost group around it.
  struct Ahead {
    std::size_t next_alternative;  // Or kNone.
    std::size_t group_end;         // Behind its parenthesis, or the end of the pattern.
  };

  bool Has(std::uint32_t flag) const { return (flags_ & flag) != 0; }
  bool IsSeparator(char16_t c) const { return dir_ && dir_->IsPathSeparator(c); }
  bool Opens(char16_t c) const { return c == u'(' && !Has(GlobFlags::NoGroups); }
  bool Closes(char16_t c) const { return c == u')' && !Has(GlobFlags::NoGroups); }
  bool Escapes(char16_t c) const {
    return c == u'\\' && !Has(GlobFlags::NoEscape) && !IsSeparator(c);
  }

  bool AtEnd() const { return position_ == path_.size(); }
  bool At(char16_t c) const { return !AtEnd() && path_[position_] == c; }
  bool AtSeparator() const { return !AtEnd() && IsSeparator(path_[position_]); }
  bool AtGuardedPeriod(State state) const {
    return state.guards_period && At(u'.') && (position_ == 0 || IsSeparator(path_[position_ - 1]));
  }

  // Go on at `place`, with the same character of the path or with the following one.
  void Jump(State state, std::size_t place) { here_.push_back({place, state.guards_period}); }
  void Consume(State state, std::size_t place) { next_.push_back({place, state.guards_period}); }

  void FindGroups() {
    ahead_.assign(pattern_.size() + 2, {kNone, pattern_.size()});
    for (std::size_t place = pattern_.size(); place-- > 0;) {
      const char16_t c = pattern_[place];
      const Ahead following = ahead_[place + 1];
      if (Escapes(c)) {
        ahead_[place] = ahead_[place + 2];
      } else if (Opens(c)) {
        ahead_[place] = ahead_[following.group_end];
      } else if (Closes(c)) {
        ahead_[place] = {kNone, place + 1};
      } else if (SeparatesAlternatives(c)) {
        ahead_[place] = {place + 1, following.group_end};
      } else {
        ahead_[place] = following;
      }
    }
  }

  // Adds the states that follow from `state`. True when it completes a match.
  bool Step(State state) {
    if (state.place == pattern_.size()) {
      return AtEnd() || (AtSeparator() && Has(GlobFlags::LeadingDirectory));
    }

    const char16_t c = pattern_[state.place];
    const std::size_t next = state.place + 1;
    if (c == u'*') return StepStar(state);

    if (c == u'?') {
      if (!AtEnd() && !AtSeparator() && !AtGuardedPeriod(state)) Consume(state, next);
    } else if (c == u'[') {
      if (AtEnd() || AtGuardedPeriod(state)) return false;
      if (const auto end = MatchClass(next, path_[position_])) Consume(state, *end);
    } else if (Opens(c)) {
      for (std::size_t at = next; at != kNone; at = ahead_[at].next_alternative) Jump(state, at);
    } else if (Closes(c) || SeparatesAlternatives(c)) {
      Jump(state, ahead_[state.place].group_end);
    } else if (Escapes(c)) {
      if (next < pattern_.size() && At(pattern_[next])) Consume(state, next + 1);
    } else if (At(c)) {
      Consume(state, next);
    } else {
      return AtEnd() && IsSeparator(c) && Has(GlobFlags::ParentDirectory);
    }
    return false;
  }

  bool StepStar(State state) {
    if (AtGuardedPeriod(state)) return false;
    state.guards_period = false;

    if (!AtEnd() && !AtSeparator()) Consume(state, state.place);
    // A final star must take the whole rest of the path: it is no leading directory.
    if (state.place + 1 == pattern_.size()) return AtEnd();
    Jump(state, state.place + 1);
    return false;
  }

  // The place behind the class that starts at `place`, when it is well formed and admits `c`.
  std::optional<std::size_t> MatchClass(std::size_t place, char16_t c) const {
    const auto is = [this](std::size_t at, char16_t expected) {
      return at < pattern_.size() && pattern_[at] == expected;
    };
    const bool negated = is(place, u'!') || is(place, u'^');
    if (negated) ++place;

    bool found = false;
    do {
      const auto low = ReadMember(place);
      const bool range = is(place, u'-') && !is(place + 1, u']');
      const auto high = range ? ReadMember(++place) : low;
      if (!low || !high) return std::nullopt;
      found = found || (*low <= c && c <= *high);
    } while (!is(place, u']'));

    if (found == negated) return std::nullopt;
    return place + 1;
  }

  std::optional<char16_t> ReadMember(std::size_t& place) const {
    if (place < pattern_.size() && pattern_[place] == u'\\' && !Has(GlobFlags::NoEscape)) ++place;
    if (place >= pattern_.size() || IsSeparator(pattern_[place])) return std::nullopt;
    return pattern_[place++];
  }

  const StringView pattern_;
  const StringView path_;
  const std::uint32_t flags_;
  const i_dir* const dir_;
  std::vector<Ahead> ahead_;
  std::size_t position_ = 0;
  std::vector<State> here_;  // To be tried at position_.
  std::vector<State> next_;  // To be tried at the position after it.
};

// Where the pattern's whole alternatives start. The flags have no say in this.
std::vector<std::size_t> FindAlternatives(StringView pattern) {
  std::vector<std::size_t> starts{0};
  std::ptrdiff_t depth = 0;
  for (std::size_t place = 0; place < pattern.size() && depth >= 0; ++place) {
    const char16_t c = pattern[place];
    if (c == u'\\') ++place;
    if (c == u'(') ++depth;
    if (c == u')') --depth;
    if (depth == 0 && SeparatesAlternatives(c)) starts.push_back(place + 1);
  }
  return starts;
}

// In the root locale, for which ICU allocates nothing. Short of memory, it can deadlock while it
// looks for the process's own.
String ToLower(StringView text) {
  String lower(text.size(), u'\0');
  for (;;) {
    UErrorCode status = U_ZERO_ERROR;
    lower.resize(u_strToLower(lower.data(), static_cast<std::int32_t>(lower.size()), text.data(),
                              static_cast<std::int32_t>(text.size()), "", &status));
    if (status != U_BUFFER_OVERFLOW_ERROR) return lower;
  }
}

void TrimSeparators(String& text, const i_dir& dir) {
  while (!text.empty() && dir.IsPathSeparator(text.back())) text.pop_back();
}

}  // namespace

bool GlobMatchPath(const char16_t* path, const char16_t* pattern, std::uint32_t flags,
                   const i_dir* dir) {
  String text = path;
  String mask = pattern;
  std::replace(text.begin(), text.end(), u'\\', u'/');
  if (flags & GlobFlags::FoldCase) {
    text = ToLower(text);
    mask = ToLower(mask);
  }
  if (dir) {
    TrimSeparators(text, *dir);
    TrimSeparators(mask, *dir);
  }
  return Matcher(mask, text, flags, dir).Matches(FindAlternatives(mask));
}

bool GlobMatchInner(StringView pattern, StringView path, std::uint32_t flags, const i_dir* dir) {
  return Matcher(pattern, path, flags, dir).Matches({0});
}

}  // namespace Common

#include "enterprise/common/por/unit_hash.h"

#include <algorithm>
#include <array>
#include <bit>
#include <boost/container/small_vector.hpp>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <span>
#include <string>
#include <string_view>
#include <utility>

#include "core/common/error.h"
#include "core/common/random.h"
#include "core/common/tokens.h"
#include "enterprise/common/por/composite_value_holder.h"
#include "enterprise/common/por/item_processor.h"
#include "enterprise/common/por/named_unit_holder.h"
#include "enterprise/common/por/ours.h"
#include "enterprise/common/por/unit_depth.h"
#include "enterprise/common/por/utils.h"
#include "enterprise/common/por/visitors.h"

namespace Por::Util {
namespace {

constexpr Common::SourceFile kSource{"enterprise/common/por/unit_hash"};

// Spreads every bit of `x` over the whole word.
constexpr std::uint64_t Mix(std::uint64_t x) {
  x ^= x >> 30;
  x *= 0xBF58476D1CE4E5B9;
  x ^= x >> 27;
  x *= 0x94D049BB133111EB;
  return x ^ (x >> 31);
}

// The order word: a chain of Mix(), which anyone can invert.
class OrderDigest {
 public:
  void Add(std::uint64_t word) { value_ = Mix(value_ + 0x9E3779B97F4A7C15 + word); }
  std::uint64_t Value() const { return value_; }

 private:
  std::uint64_t value_ = 0;
};

// The key word: SipHash-1-3 of the words, with a key that the process draws when it first hashes.
class KeyedDigest {
 public:
  KeyedDigest() {
    const Key& key = ProcessKey();
    v0_ = key[0] ^ 0x736F6D6570736575;
    v1_ = key[1] ^ 0x646F72616E646F6D;
    v2_ = key[0] ^ 0x6C7967656E657261;
    v3_ = key[1] ^ 0x7465646279746573;
  }

  void Add(std::uint64_t word) {
    v3_ ^= word;
    Round();
    v0_ ^= word;
    ++words_;
  }

  std::uint64_t Value() const {
    KeyedDigest last = *this;
    const std::uint64_t length = words_ << 59;  // The low byte of the byte count, on top.
    last.v3_ ^= length;
    last.Round();
    last.v0_ ^= length;
    last.v2_ ^= 0xFF;
    for (int round = 0; round < 3; ++round) last.Round();
    return last.v0_ ^ last.v1_ ^ last.v2_ ^ last.v3_;
  }

 private:
  using Key = std::array<std::uint64_t, 2>;

  // Should the kernel give nothing, the C library's generator serves: the key is no secret that
  // must last, only one that another module cannot know in advance.
  static const Key& ProcessKey() {
    static const Key key = [] {
      Key drawn{};
      Common::ReadRandomBytes(drawn.data(), sizeof drawn, false);
      return drawn;
    }();
    return key;
  }

  void Round() {
    v0_ += v1_;
    v1_ = std::rotl(v1_, 13) ^ v0_;
    v0_ = std::rotl(v0_, 32);
    v2_ += v3_;
    v3_ = std::rotl(v3_, 16) ^ v2_;
    v0_ += v3_;
    v3_ = std::rotl(v3_, 21) ^ v0_;
    v2_ += v1_;
    v1_ = std::rotl(v1_, 17) ^ v2_;
    v2_ = std::rotl(v2_, 32);
  }

  std::uint64_t v0_, v1_, v2_, v3_;
  std::uint64_t words_ = 0;
};

// Both words of a hash.
struct Words {
  std::uint64_t order = 0;
  std::uint64_t key = 0;
};

class Digest {
 public:
  void Add(std::uint64_t word) { Add({word, word}); }

  void Add(Words words) {
    order_.Add(words.order);
    key_.Add(words.key);
  }

  void Add(const void* data, std::size_t size) {
    Add(size);
    const auto* bytes = static_cast<const unsigned char*>(data);
    for (; size >= sizeof(std::uint64_t); size -= sizeof(std::uint64_t)) {
      std::uint64_t word;
      std::memcpy(&word, bytes, sizeof word);
      Add(word);
      bytes += sizeof word;
    }
    std::uint64_t rest = 0;
    if (size != 0) std::memcpy(&rest, bytes, size);  // An empty value may have no bytes at all.
    Add(rest);
  }

  void Add(std::string_view text) { Add(text.data(), text.size()); }

  // An absent text is not an empty one.
  template <class Char>
  void AddOptional(const Char* text) {
    Add(text != nullptr);
    if (text) Add(text, std::char_traits<Char>::length(text) * sizeof(Char));
  }

  Words Value() const { return {order_.Value(), key_.Value()}; }

 private:
  OrderDigest order_;
  KeyedDigest key_;
};

// The members of a set, of which each distinct one counts once, in an order that does not depend
// on the order in which they came.
using Members = std::span<const Words>;

// The distinct words of the members, sorted, each word apart: `of_orders(words)` and
// `of_keys(words)`.
using WordList = boost::container::small_vector<std::uint64_t, 4>;

template <class OfOrders, class OfKeys>
Words OfSet(Members members, OfOrders of_orders, OfKeys of_keys) {
  WordList words(members.size());
  const auto distinct = [&](std::uint64_t Words::*word) -> const auto& {
    std::ranges::transform(members, words.begin(),
                           [&](const Words& member) { return member.*word; });
    std::ranges::sort(words);
    words.erase(std::unique(words.begin(), words.end()), words.end());
    return words;
  };
  const std::uint64_t order = of_orders(distinct(&Words::order));
  words.resize(members.size());
  return {order, of_keys(distinct(&Words::key))};
}

std::uint64_t SumOf(const WordList& words) {
  std::uint64_t sum = 0;
  for (const std::uint64_t word : words) sum += word;
  return sum;
}

template <class Digest>
std::uint64_t DigestOf(const WordList& words) {
  Digest digest;
  for (const std::uint64_t word : words) digest.Add(word);
  return digest.Value();
}

// What CompareErrors() looks at: the codes down to the first 0, and at each level the field names
// with their texts and numbers. Messages and locations do not count.
Words HashError(const Common::Error& error) {
  Digest digest;
  for (const Common::ErrorRecord* record = error.Head(); record && record->Code != 0;
       record = record->SubError) {
    digest.Add(record->Code);
    const char* const list = record->GetFieldNames();
    digest.Add(list != nullptr);
    for (std::string_view names = list ? list : ""; !names.empty();) {
      const std::string name(Common::TakeToken(names, ','));
      digest.Add(name);
      digest.AddOptional(record->GetWideField(name.c_str()));
      digest.AddOptional(record->GetNarrowField(name.c_str()));
      digest.Add(record->GetNumberField(name.c_str()));
    }
  }
  return digest.Value();
}

// One property or trait, for a sum that does not depend on their order.
Words Entry(const Name& name, Words unit) {
  Digest digest;
  digest.Add(std::string_view(name.Text()));
  digest.Add(unit);
  return digest.Value();
}

// The low bits of the hashes that a trait keeps say that they are known, and whether its unit
// equals only itself, so a trait's hashes have them clear wherever they come from.
constexpr std::uint64_t kKnown = 1;
constexpr std::uint64_t kAlone = 2;
constexpr std::uint64_t kFlags = kKnown | kAlone;

enum Word : std::size_t { kOrderWord, kKeyWord };

// Without a cache, the hashes of units within kMaxUnitDepth, throwing below the limit. With one,
// the key alone, of a unit of any depth: below the limit a unit counts as one constant, a hash from
// the cache is taken only where it is sure to be what the unit counts as there, and the hashes that
// traits keep are not read, since nothing says how deep their units reach.
class Hashing {
 public:
  explicit Hashing(UnitHashCache* cache) : cache_(cache) {}

  // This recursion takes each level of the tree, so what lives across it is kept small. The cache
  // keeps the unit of a trait, or the root, that took more than a few steps and reached nowhere
  // below the limit, and any unit that reached below it.
  UnitHash Unit(const View::Unit& unit, bool kept = false) {
    ++steps_;
    if (cache_) {
      if (const CachedHash* known = (kept || cache_->any_below) ? Fitting(unit) : nullptr) {
        return Met(*known);
      }
      if (depth_ >= kMaxUnitDepth) return BelowTheLimit();
      Enter();
    }
    const DepthGuard level(depth_, kSource, "HashUnit", __LINE__);
    deepest_ = std::max(deepest_, depth_);
    bool alone = false;
    Words value;
    View::Visit(unit, [&](const auto& held) { value = Value(held, unit, alone); });
    const Words traits = Traits(unit.Traits(), alone);
    const UnitHash hash = Combined(value, traits, alone);
    if (cache_) Leave(unit, hash, kept);
    return hash;
  }

  UnitHash Trait(const View::Trait& trait) {
    bool alone = false;
    const Words words = TraitWords(trait, alone);
    return {words.order, words.key, alone};
  }

 private:
  // What the cache has for `unit` below the current level: its hash where it fits above the limit,
  // or what it counts as on this level.
  [[gnu::noinline]] const CachedHash* Fitting(const View::Unit& unit) const {
    const auto known = cache_->units.find(&unit);
    if (known == cache_->units.end()) return nullptr;
    const CachedHash& hash = known->second;
    const bool fits = hash.above == CachedHash::kAnyLevel ? depth_ + hash.levels <= kMaxUnitDepth
                                                          : hash.above == depth_;
    return fits ? &hash : nullptr;
  }

  [[gnu::noinline]] UnitHash Met(const CachedHash& known) {
    if (known.above != CachedHash::kAnyLevel) return BelowTheLimit(known.hash);
    deepest_ = std::max(deepest_, depth_ + known.levels);
    whole_ = true;
    return known.hash;
  }

  [[gnu::noinline]] UnitHash BelowTheLimit(UnitHash hash = {}) {
    deepest_ = kMaxUnitDepth + 1;
    ++below_;
    whole_ = false;
    return hash;
  }

  [[gnu::noinline]] void Enter() {
    marks_.push_back({steps_, below_, deepest_});
    deepest_ = depth_;
  }

  // A unit that reached below the limit counts so only on its level, and whatever holds it too. It
  // is kept whatever its size, so that a subtree that many units share is worked out once.
  [[gnu::noinline]] void Leave(const View::Unit& unit, const UnitHash& hash, bool kept) {
    const Mark mark = marks_.back();
    marks_.pop_back();
    const std::size_t above = depth_ - 1;
    whole_ = below_ == mark.below;
    if (!whole_) {
      cache_->units.insert_or_assign(&unit, CachedHash{hash, 0, above});
      cache_->any_below = true;
    } else if (kept && steps_ - mark.steps > kCheapSteps) {
      cache_->units.insert_or_assign(&unit, CachedHash{hash, deepest_ - above});
    }
    deepest_ = std::max(mark.deepest, deepest_);
  }

  [[gnu::noinline]] static UnitHash Combined(Words value, Words traits, bool alone) {
    Digest digest;
    digest.Add(value);
    digest.Add(traits);
    const Words words = digest.Value();
    return {words.order, words.key, alone};
  }

  // The entries of the composites and trait collections that are being hashed, on top those of
  // the innermost: kept here rather than on the stack of each level.
  Members EntriesSince(std::size_t start) const {
    return Members(entries_.data(), entries_.size()).subspan(start);
  }

  Words Value(const View::NilValue&, const View::Unit&, bool&) { return {}; }

  template <DataType T>
  Words Value(const View::Value<T>& value, const View::Unit& unit, bool& alone) {
    Digest digest;
    digest.Add(static_cast<std::uint64_t>(kKindOf<T>));
    Add(digest, value.Get(), unit, alone);
    return digest.Value();
  }

  Words Value(const View::ArrayValue& array, const View::Unit&, bool& alone) {
    Digest digest;
    digest.Add(static_cast<std::uint64_t>(ValueKind::Array));
    digest.Add(array.Size());
    ForEach(array, [&](const View::Unit& element) { digest.Add(Hash(element, alone)); });
    return digest.Value();
  }

  // Equality pairs each property with the one that the other side finds under its name, so where
  // another module's composite repeats a name, the name counts once, with the unit that the
  // composite finds under it: {a: 1, a: 2} equals {a: 1}. Ours hold one property of each name, and
  // their entries go straight into the sum.
  Words Value(const View::CompositeValue& composite, const View::Unit&, bool& alone) {
    Words sum;
    if (Por::Detail::AsOurs<const CompositeValueHolder>(composite)) {
      ForEach(composite, [&](const View::Property& property) {
        const Words entry = Entry(property.Name(), Hash(property.Unit(), alone));
        sum.order += entry.order;
        sum.key += entry.key;
      });
    } else {
      const std::size_t start = entries_.size();
      ForEach(composite, [&](const View::Property& property) {
        const View::Property* const found = FindProperty(composite, property.Name());
        const Words entry = Entry(property.Name(), found ? Hash(found->Unit(), alone) : Words{});
        entries_.push_back(entry);
      });
      sum = OfSet(EntriesSince(start), SumOf, SumOf);
      entries_.resize(start);
    }
    Digest digest;
    digest.Add(static_cast<std::uint64_t>(ValueKind::Composite));
    digest.Add(sum);
    return digest.Value();
  }

  // How often an equal trait occurs does not count.
  Words Traits(const View::Traits& traits, bool& alone) {
    const std::size_t start = entries_.size();
    ForEach(traits, [&](const View::Trait& trait) {
      const Words entry = Entry(trait.Name(), TraitWords(trait, alone));
      entries_.push_back(entry);
    });
    const Words set = OfSet(EntriesSince(start), DigestOf<OrderDigest>, DigestOf<KeyedDigest>);
    entries_.resize(start);
    return set;
  }

  Words TraitWords(const View::Trait& trait, bool& alone) {
    const Por::Detail::KnownHash* const known = KnownHashOf(trait);
    std::uint64_t order = known && !cache_ ? known->Get(kOrderWord) : 0;
    std::uint64_t key = known && !cache_ ? known->Get(kKeyWord) : 0;
    if (order == 0 || key == 0) {
      const UnitHash hash = Unit(trait.Unit(), true);
      const std::uint64_t flags = kKnown | (hash.equals_only_itself ? kAlone : 0);
      order = (hash.order & ~kFlags) | flags;
      key = (hash.key & ~kFlags) | flags;
      if (known && (!cache_ || whole_)) {
        known->Set(kOrderWord, order);
        known->Set(kKeyWord, key);
      }
    }
    alone |= (order & kAlone) != 0;
    return {order & ~kFlags, key & ~kFlags};
  }

  Words Hash(const View::Unit& unit, bool& alone) {
    const UnitHash hash = Unit(unit);
    alone |= hash.equals_only_itself;
    return {hash.order, hash.key};
  }

  static void Add(Digest& digest, ScalarType auto value, const View::Unit&, bool&) {
    digest.Add(static_cast<std::uint64_t>(value));
  }

  // A NaN equals only the unit that holds it, so that unit stands for it in the key. The order
  // takes its bits, which are the same in every process.
  static void Add(Digest& digest, double value, const View::Unit& unit, bool& alone) {
    if (!std::isnan(value)) return digest.Add(value == 0 ? 0 : std::bit_cast<std::uint64_t>(value));
    alone = true;
    digest.Add(Words{std::bit_cast<std::uint64_t>(value), reinterpret_cast<std::uintptr_t>(&unit)});
  }

  static void Add(Digest& digest, const Bytes& value, const View::Unit&, bool&) {
    digest.Add(value.data(), value.size());
  }

  static void Add(Digest& digest, const Common::Guid& value, const View::Unit&, bool&) {
    digest.Add(value.Data1);
    digest.Add(value.Data2);
    digest.Add(value.Data3);
    digest.Add(value.Data4.data(), value.Data4.size());
  }

  static void Add(Digest& digest, const Common::String& value, const View::Unit&, bool&) {
    digest.Add(value.data(), value.size() * sizeof(char16_t));
  }

  static void Add(Digest& digest, const Common::Error& value, const View::Unit&, bool&) {
    digest.Add(HashError(value));
  }

  static constexpr std::uint64_t kCheapSteps = 32;

  UnitHashCache* cache_;
  boost::container::small_vector<Words, 8> entries_;
  std::uint64_t steps_ = 0;
  std::size_t depth_ = 0;
  // The deepest level reached since the unit being hashed was entered; past kMaxUnitDepth once a
  // unit counted as below the limit.
  std::size_t deepest_ = 0;
  // How often a unit counted as below the limit.
  std::uint64_t below_ = 0;
  // Whether the unit last hashed reached nowhere below the limit.
  bool whole_ = true;
  // What was so when each unit being hashed was entered, the innermost on top.
  struct Mark {
    std::uint64_t steps;
    std::uint64_t below;
    std::size_t deepest;
  };
  boost::container::small_vector<Mark, 4> marks_;
};

}  // namespace

UnitHash HashUnit(const View::Unit& unit) { return Hashing(nullptr).Unit(unit); }

UnitHash HashTrait(const View::Trait& trait) { return Hashing(nullptr).Trait(trait); }

std::uint64_t TraitKey(const View::Trait& trait, UnitHashCache& cache) {
  return Hashing(&cache).Trait(trait).key;
}

void KeepHashes(const View::Trait& source, const Por::Detail::KnownHash& copy) {
  const Por::Detail::KnownHash* const known = KnownHashOf(source);
  if (!known) return;
  const std::uint64_t order = known->Get(kOrderWord);
  const std::uint64_t key = known->Get(kKeyWord);
  if (order == 0 || key == 0 || (order & kAlone) != 0) return;
  copy.Set(kOrderWord, order);
  copy.Set(kKeyWord, key);
}

}  // namespace Por::Util

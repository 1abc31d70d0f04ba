#include "enterprise/common/por/unit_hash.h"

#include <algorithm>
#include <bit>
#include <boost/container/small_vector.hpp>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <string>
#include <string_view>
#include <typeinfo>

#include "core/common/error.h"
#include "core/common/tokens.h"
#include "enterprise/common/por/composite_value_holder.h"
#include "enterprise/common/por/item_processor.h"
#include "enterprise/common/por/named_unit_holder.h"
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

class Digest {
 public:
  void Add(std::uint64_t word) { value_ = Mix(value_ + 0x9E3779B97F4A7C15 + word); }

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

  std::uint64_t Value() const { return value_; }

 private:
  std::uint64_t value_ = 0;
};

// What CompareErrors() looks at: the codes down to the first 0, and at each level the field names
// with their texts and numbers. Messages and locations do not count.
std::uint64_t HashError(const Common::Error& error) {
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
std::uint64_t Entry(const Name& name, std::uint64_t unit) {
  Digest digest;
  digest.Add(std::string_view(name.Text()));
  digest.Add(unit);
  return digest.Value();
}

class Hashing {
 public:
  explicit Hashing(UnitHashCache* cache) : cache_(cache) {}

  // Kept in the cache when it took more than a few steps.
  UnitHash Cached(const View::Unit& unit) {
    if (!cache_) return Unit(unit);
    if (const auto known = cache_->find(&unit); known != cache_->end()) return known->second;
    const std::uint64_t start = steps_;
    const UnitHash hash = Unit(unit);
    if (steps_ - start > kCheapSteps) cache_->emplace(&unit, hash);
    return hash;
  }

  UnitHash Unit(const View::Unit& unit) {
    ++steps_;
    const DepthGuard level(depth_, kSource, "HashUnit", __LINE__);
    Digest digest;
    bool alone = false;
    View::Visit(unit, [&](const auto& value) { digest.Add(Value(value, alone)); });
    digest.Add(Traits(unit.Traits(), alone));
    return {digest.Value(), alone};
  }

 private:
  std::uint64_t Value(const View::NilValue&, bool&) { return 0; }

  template <DataType T>
  std::uint64_t Value(const View::Value<T>& value, bool& alone) {
    Digest digest;
    digest.Add(static_cast<std::uint64_t>(kKindOf<T>));
    Add(digest, value.Get(), alone);
    return digest.Value();
  }

  std::uint64_t Value(const View::ArrayValue& array, bool& alone) {
    Digest digest;
    digest.Add(static_cast<std::uint64_t>(ValueKind::Array));
    digest.Add(array.Size());
    ForEach(array, [&](const View::Unit& element) { digest.Add(Hash(element, alone)); });
    return digest.Value();
  }

  // Equality pairs each property with the first of its name on the other side, so of equal
  // composites all properties of one name are equal: the first of each name stands for them.
  std::uint64_t Value(const View::CompositeValue& composite, bool& alone) {
    const bool unique_names = &typeid(composite) == &typeid(CompositeValueHolder);
    std::uint64_t sum = 0;
    ForEach(composite, [&](const View::Property& property) {
      const std::uint64_t unit = Hash(property.Unit(), alone);
      if (unique_names || FindProperty(composite, property.Name()) == &property) {
        sum += Entry(property.Name(), unit);
      }
    });
    Digest digest;
    digest.Add(static_cast<std::uint64_t>(ValueKind::Composite));
    digest.Add(sum);
    return digest.Value();
  }

  // How often an equal trait occurs does not count, so each hash counts once.
  std::uint64_t Traits(const View::Traits& traits, bool& alone) {
    boost::container::small_vector<std::uint64_t, 8> members;
    ForEach(traits, [&](const View::Trait& trait) {
      members.push_back(Entry(trait.Name(), Trait(trait, alone)));
    });
    std::ranges::sort(members);
    Digest digest;
    for (auto member = members.begin(); member != members.end();) {
      digest.Add(*member);
      member = std::ranges::upper_bound(member, members.end(), *member);
    }
    return digest.Value();
  }

  // The low bits of a hash that a trait keeps say that it is known and whether its unit equals only
  // itself, so a trait's hash has them clear wherever it comes from.
  static constexpr std::uint64_t kKnown = 1;
  static constexpr std::uint64_t kAlone = 2;

  std::uint64_t Trait(const View::Trait& trait, bool& alone) {
    const auto* const known = dynamic_cast<const Por::Detail::KnownHash*>(&trait);
    std::uint64_t word = known ? known->Get() : 0;
    if (word == 0) {
      const UnitHash hash = Cached(trait.Unit());
      word = (hash.value & ~(kKnown | kAlone)) | (hash.equals_only_itself ? kAlone : 0) | kKnown;
      if (known) known->Set(word);
    }
    alone |= (word & kAlone) != 0;
    return word & ~(kKnown | kAlone);
  }

 public:
  UnitHash Trait(const View::Trait& trait) {
    bool alone = false;
    const std::uint64_t value = Trait(trait, alone);
    return {value, alone};
  }

 private:
  std::uint64_t Hash(const View::Unit& unit, bool& alone) {
    const UnitHash hash = Unit(unit);
    alone |= hash.equals_only_itself;
    return hash.value;
  }

  static void Add(Digest& digest, ScalarType auto value, bool&) {
    digest.Add(static_cast<std::uint64_t>(value));
  }

  static void Add(Digest& digest, double value, bool& alone) {
    alone |= std::isnan(value);
    digest.Add(value == 0 ? 0 : std::bit_cast<std::uint64_t>(value));
  }

  static void Add(Digest& digest, const Bytes& value, bool&) {
    digest.Add(value.data(), value.size());
  }

  static void Add(Digest& digest, const Common::Guid& value, bool&) {
    digest.Add(value.Data1);
    digest.Add(value.Data2);
    digest.Add(value.Data3);
    digest.Add(value.Data4.data(), value.Data4.size());
  }

  static void Add(Digest& digest, const Common::String& value, bool&) {
    digest.Add(value.data(), value.size() * sizeof(char16_t));
  }

  static void Add(Digest& digest, const Common::Error& value, bool&) {
    digest.Add(HashError(value));
  }

  static constexpr std::uint64_t kCheapSteps = 32;

  UnitHashCache* cache_;
  std::uint64_t steps_ = 0;
  std::size_t depth_ = 0;
};

}  // namespace

UnitHash HashUnit(const View::Unit& unit, UnitHashCache* cache) {
  return Hashing(cache).Cached(unit);
}

UnitHash HashTrait(const View::Trait& trait) { return Hashing(nullptr).Trait(trait); }

}  // namespace Por::Util

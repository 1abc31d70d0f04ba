#include "enterprise/common/por/map_element.h"

#include <string_view>

#include "enterprise/common/por/utils.h"
#include "enterprise/common/por/value_access.h"
#include "enterprise/common/por/visitors.h"

namespace Por {
namespace {

const View::Unit* FindPropertyUnit(const View::CompositeValue& composite, const Name& name) {
  const View::Property* property = Util::FindProperty(composite, name);
  return property ? &property->Unit() : nullptr;
}

// Whether `text` is `key` in UTF-8, both read up to their first zero as C strings are. ASCII, the
// usual case, is compared without converting.
bool IsKey(Common::StringView text, std::string_view key) {
  text = text.substr(0, text.find(u'\0'));
  for (; !text.empty(); text.remove_prefix(1), key.remove_prefix(1)) {
    if (text.front() >= 0x80) return Common::ToUtf8(text) == key;
    if (!key.starts_with(static_cast<char>(text.front()))) return false;
  }
  return key.empty();
}

// Stops at the first pair with the key, even when that has no value.
struct ArrayItemsProcessor {
  bool operator()(const View::Unit& element) const {
    const View::CompositeValue* pair = Util::AsComposite(element);
    const View::Unit* first = pair ? FindPropertyUnit(*pair, "first") : nullptr;
    if (!first || !IsKey(Util::GetValueOr<Common::String>(*first, {}), key.Text())) return false;
    result = FindPropertyUnit(*pair, "second");
    return true;
  }

  const Name& key;
  const View::Unit*& result;
};

struct MapElementFinder final : View::NullVisitor {
  explicit MapElementFinder(const Name& key) : key(key) {}

  void Visit(const View::CompositeValue& composite) override {
    result = FindPropertyUnit(composite, key);
  }

  void Visit(const View::ArrayValue& array) override {
    AnyOf(array, ArrayItemsProcessor{key, result});
  }

  const Name& key;
  const View::Unit* result = nullptr;
};

}  // namespace

const View::Unit* FindMapElement(const View::Unit* unit, const Name& key) {
  MapElementFinder finder(key);
  if (unit) unit->Accept(finder);
  return finder.result;
}

}  // namespace Por

#pragma once

#include <functional>
#include <optional>
#include <type_traits>

#include "enterprise/common/por/error_handler.h"
#include "enterprise/common/por/types_mismatch.h"
#include "enterprise/common/por/unit.h"
#include "enterprise/common/por/visitors.h"

// Reads and writes the value of a unit whose kind the caller expects; the functions are at the end.
// Nothing here allocates, and no value is converted: a word is not a dword.
namespace Por {
namespace Util {

// What a getter does about a unit of another kind. A complex fallback is referred to, not copied.
namespace TypeMismatchHandlers {

template <DataType T>
struct Throw {
  [[noreturn]] Passed<T> operator()(ValueKind actual) const {
    Detail::ThrowTypeMismatch(kKindOf<T>, actual);
  }
};

template <DataType T>
struct ReturnFailSafeValue {
  Passed<T> operator()(ValueKind) const { return fallback; }

  Passed<T> fallback;
};

}  // namespace TypeMismatchHandlers

namespace Detail {

// How a getter keeps its result: as a copy, or by address.
struct ScalarValueTag {
  template <class T>
  using Kept = T;
};
struct ComplexValueTag {
  template <class T>
  using Kept = std::reference_wrapper<const T>;
};

template <DataType T>
using TagOf = std::conditional_t<ScalarType<T>, ScalarValueTag, ComplexValueTag>;

namespace TypeMismatchHandlers {

template <DataType T>
struct ReportError {
  Passed<T> operator()(ValueKind actual) const {
    handler.PropertyTypeMismatch(name, kKindOf<T>, actual);
    return fallback;
  }

  ErrorHandler& handler;
  const Name& name;
  Passed<T> fallback;
};

}  // namespace TypeMismatchHandlers

template <DataType T, class Tag, class Handler>
class UnitValueGetter {
 public:
  explicit UnitValueGetter(const Handler& handler) : handler_(handler) {}

  void operator()(const View::Value<T>& value) { result_ = value.Get(); }
  void operator()(const auto& other) { result_ = handler_(other.kKind); }

  // A unit that visited nothing is a mismatch too.
  Passed<T> Result() const {
    if (result_) return *result_;
    return handler_(ValueKind::None);
  }

 private:
  std::optional<typename Tag::template Kept<T>> result_;
  const Handler& handler_;
};

template <DataType T, class Handler>
Passed<T> ReadValue(const View::Unit& unit, const Handler& handler) {
  UnitValueGetter<T, TagOf<T>, Handler> getter(handler);
  View::Visit(unit, getter);
  return getter.Result();
}

template <DataType T, class ValueRef = Modification::Value<T>>
struct ValueSetter {
  void operator()(ValueRef& target) const { target.Set(value); }
  [[noreturn]] void operator()(auto&) const { ThrowStructureMismatch(); }

  Passed<T> value;
};

}  // namespace Detail
}  // namespace Util

namespace Serialization::Helpers {

// Points `result` at the visited value when it has the wanted interface, else at nothing.
template <class Interface>
struct InterfaceCaster {
  void operator()(Interface& value) const { result = &value; }
  void operator()(const auto&) const { result = nullptr; }

  Interface*& result;
};

}  // namespace Serialization::Helpers

namespace Util {

ValueKind GetValueKind(const View::Unit& unit);

// Null for a unit of another kind.
const View::ArrayValue* AsArray(const View::Unit& unit);
const View::CompositeValue* AsComposite(const View::Unit& unit);

// The getters differ in what a unit of another kind makes them do. A complex result refers to the
// value inside the unit, or to `fallback`.

// Throws Errors::TypeMismatch.
template <DataType T>
Passed<T> GetValue(const View::Unit& unit) {
  return Detail::ReadValue<T>(unit, TypeMismatchHandlers::Throw<T>());
}

// Falls back silently.
template <DataType T>
Passed<T> GetValueOr(const View::Unit& unit, Passed<T> fallback) {
  return Detail::ReadValue<T>(unit, TypeMismatchHandlers::ReturnFailSafeValue<T>{fallback});
}

// Tells `handler` about the property `name`, and falls back if that returns.
template <DataType T>
Passed<T> GetValueOrReport(const View::Unit& unit, ErrorHandler& handler, const Name& name,
                           Passed<T> fallback) {
  return Detail::ReadValue<T>(
      unit, Detail::TypeMismatchHandlers::ReportError<T>{handler, name, fallback});
}

// A unit of another kind is left as it is, and Errors::TypeMismatch is thrown.
template <DataType T>
void SetValue(Modification::Unit& unit, const T& value) {
  Modification::Visit(unit, Detail::ValueSetter<T>{value});
}

}  // namespace Util
}  // namespace Por

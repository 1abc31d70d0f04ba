#pragma once

#include <cstdint>

#include "enterprise/common/por/unit.h"

// The elements of an array unit. Unless said otherwise, a unit of another kind is no error.
namespace Por {

// 0 for a unit that is no array.
std::uint64_t GetArraySize(const View::Unit& array);

// Null for a unit that is no array; an index beyond an array's end throws Errors::OutOfRange.
const View::Unit* GetArrayElement(const View::Unit& array, std::uint64_t index);
Construction::Unit* GetArrayElement(Construction::Unit& array, std::uint64_t index);

// For a unit that is no array the element is destroyed.
void AppendArrayElement(Construction::Unit& array, UnitPtr element);

// Whether some element equals `value`: as a unit, traits included, or by its value alone.
bool ArrayContainsUnit(const View::Unit& array, const View::Unit& value);
bool ArrayContainsValue(const View::Unit& array, const View::Unit& value);

// A unit that is no array throws Errors::TypeMismatch.
void ForEachArrayElement(const View::Unit& array, ItemProcessor<const View::Unit>& processor);

}  // namespace Por

// Stands in for the agent's unit-factory library, with its own copy of the in-memory units. To the
// add-on they are as foreign as the real agent's.

#include "enterprise/common/por/unit_factory.h"

#include "ext/include/unit_factory/view_unit_factory.h"

void GetPorViewUnitFactory(Por::Construction::UnitFactory** factory) {
  *factory = &Por::GetDefaultUnitFactory();
}

// Apart from the in-memory factory, so that only the callers of this import the agent's library.

#include "ext/include/unit_factory/view_unit_factory.h"

#include "enterprise/common/por/unit_factory.h"

namespace Por {

Construction::UnitFactory* GetViewUnitFactory() {
  Construction::UnitFactory* factory = nullptr;
  GetPorViewUnitFactory(&factory);
  return factory;
}

}  // namespace Por

#pragma once

#include "ext/include/agent_api.h"

namespace Por::Construction {
class UnitFactory;
}

// The agent's unit-factory library. The factory belongs to that library and serves any thread.
extern "C" AGENT_API void GetPorViewUnitFactory(Por::Construction::UnitFactory** factory);

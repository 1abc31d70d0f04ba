#pragma once

#include <cstdint>
#include <string>

#include "ext/include/agent_api.h"

namespace Common {
class Error;
}

// What the stand-in libraries offer their host beyond what an add-on imports from them.
namespace Host {

// Agent::resources. Sets the language, such as "de", and tells the subscribers. It starts as "en".
AGENT_API void SetLanguage(const std::string& code);

// Agent::logging. Sets the lowest level that is written to standard error. It starts at 3.
AGENT_API void SetLogThreshold(std::uint32_t level);

// Agent::logging. The whole chain: each record's hexadecimal code, text, fields and location.
AGENT_API std::string DescribeError(const Common::Error& error);

}  // namespace Host

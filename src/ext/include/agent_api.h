#pragma once

// Marks a function that one of the agent's libraries exports.
#define AGENT_API __attribute__((visibility("default")))

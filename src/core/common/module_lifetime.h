#pragma once

// Marks a namespace-scope object that is built before, and destroyed after, every ordinary static
// of the module, whatever the link order. For state that other statics use when they come and go.
#define COMMON_MODULE_LIFETIME __attribute__((init_priority(101)))

#pragma once

#include <dlfcn.h>

// Marks a program's own definition of a function of the C library, which every module then calls.
#define INTERPOSED extern "C" __attribute__((visibility("default")))

// The definition that such a function hides.
#define ORIGINAL(function) reinterpret_cast<decltype(&function)>(dlsym(RTLD_NEXT, #function))

#pragma once

// Thread-local slots. Unlike a thread_local object with a destructor, a slot does not keep the
// module from being unloaded.
namespace Common::Tls {

using Key = int;

// What Alloc answers when the system has no key left. Using it raises an assertion.
inline constexpr Key OUT_OF_INDEXES = -1;

// `destructor`, when given, is called with a thread's value when that thread ends.
Key Alloc(void (*destructor)(void*) = nullptr);
bool Free(Key key);

void* GetValue(Key key);
bool SetValue(Key key, void* value);

}  // namespace Common::Tls

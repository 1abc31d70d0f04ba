#include "core/common/tls.h"

#include <pthread.h>

#include "core/common/safe_assert.h"

namespace Common::Tls {
namespace {

constexpr SourceFile kSource{"core/common/unix/tls"};

pthread_key_t SystemKey(Key key) {
  if (key == OUT_OF_INDEXES) SafeAssert("key != Common::Tls::OUT_OF_INDEXES", kSource, __LINE__);
  return static_cast<pthread_key_t>(key);
}

}  // namespace

Key Alloc(void (*destructor)(void*)) {
  pthread_key_t key = 0;
  return pthread_key_create(&key, destructor) == 0 ? static_cast<Key>(key) : OUT_OF_INDEXES;
}

bool Free(Key key) { return pthread_key_delete(SystemKey(key)) == 0; }

void* GetValue(Key key) { return pthread_getspecific(SystemKey(key)); }

bool SetValue(Key key, void* value) { return pthread_setspecific(SystemKey(key), value) == 0; }

}  // namespace Common::Tls

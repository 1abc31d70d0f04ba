#include "core/common/random.h"

#include <fcntl.h>
#include <sys/random.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <ctime>
#include <mutex>
#include <span>

#include "core/common/module_lifetime.h"
#include "core/common/non_copyable.h"
#include "core/common/safe_assert.h"
#include "core/common/safe_close.h"

namespace Common {
namespace {

constexpr SourceFile kSource{"core/common/unix/random"};

// Opened by its first reader; a failure to open is final.
class RandomDevice : NonCopyable {
 public:
  explicit RandomDevice(const char* path) : path_(path) {}

  ~RandomDevice() {
    if (descriptor_ >= 0) SafeClose(descriptor_);
  }

  // Returns the end of `buffer` that could not be filled.
  std::span<unsigned char> Read(std::span<unsigned char> buffer) {
    std::call_once(opened_, [this] { descriptor_ = open(path_, O_RDONLY | O_CLOEXEC); });
    if (descriptor_ < 0) {
      SafeAssert("!\"Can't open random device\"", kSource, __LINE__);
      return buffer;
    }
    while (!buffer.empty()) {
      const ssize_t count = read(descriptor_, buffer.data(), buffer.size());
      if (count > 0) {
        buffer = buffer.subspan(count);
      } else if (count == 0 || errno != EINTR) {
        SafeAssert("!\"Can't read from random device\"", kSource, __LINE__);
        break;
      }
    }
    return buffer;
  }

 private:
  const char* const path_;
  std::once_flag opened_;
  int descriptor_ = -1;
};

// The kernel's generator needs no descriptor, so it works where the devices are missing, as in a
// chroot. Early at boot it is not ready yet; the ordinary mode must not wait for it then, as the
// device does not. Returns the end of `buffer` that it could not fill.
std::span<unsigned char> ReadFromKernel(std::span<unsigned char> buffer, bool blocking) {
  while (!buffer.empty()) {
    const ssize_t count =
        getrandom(buffer.data(), buffer.size(), blocking ? GRND_RANDOM : GRND_NONBLOCK);
    if (count > 0) {
      buffer = buffer.subspan(count);
    } else if (count == 0 || errno != EINTR) {
      break;
    }
  }
  return buffer;
}

COMMON_MODULE_LIFETIME RandomDevice ordinary_device("/dev/urandom");
COMMON_MODULE_LIFETIME RandomDevice blocking_device("/dev/random");

}  // namespace

bool ReadRandomBytes(void* buffer, std::uint32_t size, bool blocking) {
  auto unfilled = ReadFromKernel({static_cast<unsigned char*>(buffer), size}, blocking);
  if (unfilled.empty()) return true;
  RandomDevice& device = blocking ? blocking_device : ordinary_device;
  unfilled = device.Read(unfilled);
  if (unfilled.empty()) return true;
  if (blocking) return false;

  static std::once_flag seeded;
  std::call_once(seeded, [] { std::srand(static_cast<unsigned>(std::time(nullptr))); });
  for (unsigned char& byte : unfilled) byte = static_cast<unsigned char>(std::rand());
  return true;
}

}  // namespace Common

#include "core/file/unix/descriptor_changes.h"

#include <fcntl.h>
#include <linux/magic.h>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <charconv>

#include "core/common/safe_close.h"
#include "core/file/unix/native.h"

namespace {

// The C library may not know it yet; the number is the same on every architecture.
#ifdef SYS_fchmodat2
constexpr long kFchmodat2 = SYS_fchmodat2;
#else
constexpr long kFchmodat2 = 452;
#endif

bool IsPathOnly(int descriptor) {
  const int flags = fcntl(descriptor, F_GETFL);
  return flags != -1 && (flags & O_PATH) != 0;
}

// How a kernel refuses a call on the descriptor that it does not have: fchmodat2 came with Linux
// 6.6, and older kernels' utimensat refuse AT_EMPTY_PATH. A filter of system calls may answer
// EPERM.
bool IsMissing(int number) { return number == ENOSYS || number == EINVAL || number == EPERM; }

// Makes `change` through the link that the kernel's /proc keeps for the descriptor. A /proc of
// another kind, such as a plain directory in a chroot, may hold links that lead anywhere, so it
// fails then with `number`, the answer of the call on the descriptor.
template <class Change>
int ThroughProc(int descriptor, int number, Change change) {
  int links = -1;
  const int proc = open("/proc", O_PATH | O_DIRECTORY | O_CLOEXEC);
  if (proc != -1) {
    struct statfs status;
    if (fstatfs(proc, &status) == 0 && status.f_type == PROC_SUPER_MAGIC) {
      links = openat(proc, "self/fd", O_PATH | O_DIRECTORY | O_CLOEXEC);
    }
    SafeClose(proc);
  }
  if (links == -1) {
    errno = number;
    return -1;
  }
  std::array<char, 16> name{};
  std::to_chars(name.data(), name.data() + name.size() - 1, descriptor);
  const int result = change(links, name.data());
  number = errno;
  SafeClose(links);
  errno = number;
  return result;
}

}  // namespace

int ChangeModeOf(int descriptor, mode_t mode) {
  if (!IsPathOnly(descriptor)) return fchmod(descriptor, mode);
  if (syscall(kFchmodat2, descriptor, "", mode, AT_EMPTY_PATH) == 0) return 0;
  if (!IsMissing(errno)) return -1;
  return ThroughProc(descriptor, errno, [mode](int links, const char* name) {
    return fchmodat(links, name, mode, 0);
  });
}

int ChangeTimesOf(int descriptor, const FileTimes& times) {
  const auto values = ToTimespecs(times);
  if (!IsPathOnly(descriptor)) return futimens(descriptor, values.data());
  if (utimensat(descriptor, "", values.data(), AT_EMPTY_PATH) == 0) return 0;
  if (!IsMissing(errno)) return -1;
  return ThroughProc(descriptor, errno, [&values](int links, const char* name) {
    return utimensat(links, name, values.data(), 0);
  });
}

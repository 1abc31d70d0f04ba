// Stands in for the agent's Linux file-support library with the plain system calls.

#include "ext/include/linux_ex/linux_ex.h"

#include <fcntl.h>
#include <unistd.h>

int LinuxExOpen(const char* path, int flags, mode_t mode) { return open(path, flags, mode); }

int LinuxExClose(int descriptor) { return close(descriptor); }

int LinuxExRangeLock(int descriptor, int command, struct flock* request) {
  return fcntl(descriptor, command, request);
}

#pragma once

#include <fcntl.h>
#include <sys/types.h>

#include "ext/include/agent_api.h"

// The agent's Linux file-support library. A call that fails sets errno.
extern "C" {

// As open: a descriptor, or -1.
AGENT_API int LinuxExOpen(const char* path, int flags, mode_t mode);
AGENT_API int LinuxExClose(int descriptor);

// As fcntl with F_SETLK or F_SETLKW: 0 on success.
AGENT_API int LinuxExRangeLock(int descriptor, int command, struct flock* request);
}

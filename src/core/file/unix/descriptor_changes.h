#pragma once

#include <sys/types.h>

#include "core/include/file/ioctl.h"

// Changes to the entry that a descriptor holds, which never go through a name that someone could
// swap meanwhile.
//
// An O_PATH descriptor holds a FIFO or a device without opening it, and a directory that may not be
// read, but the calls made for open files refuse it. For such a descriptor these take the kernel's
// calls on the descriptor itself, and where the kernel has none, the descriptor's link in /proc as
// long as /proc is the kernel's own. Each answers 0, or -1 with errno set.
int ChangeModeOf(int descriptor, mode_t mode);
int ChangeTimesOf(int descriptor, const FileTimes& times);

#pragma once

// Ends the thread that polls directories for changes, for good. It runs by itself at unload, when
// no notification may be armed any more.
void StopNotificationThread();

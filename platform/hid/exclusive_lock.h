// The keyboard's exclusive lock as the HID backends take it: flock() on a
// descriptor that every program which can use the keyboard is able to open.
//
// flock() has no timeout, so the wait tries again every few milliseconds until
// the lock is free, the time is up or `cancel` is raised. The lock belongs to
// the open file description: a second descriptor of the same file, even in the
// same process, is refused while the first holds it.
#pragma once

#include "device/hid_backend.h"
#include "platform/hid/fd_wait.h"

namespace qv71t::platform {

device::LockResult lockDescriptor(int fd, const Signal& cancel, int timeoutMs);
void unlockDescriptor(int fd);

} // namespace qv71t::platform

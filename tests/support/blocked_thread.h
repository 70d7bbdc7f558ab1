// Lets a test act only once another thread sits in a blocking call (a read
// without data, a poll, a condition wait), instead of sleeping and hoping it
// got there. The thread calls enter() right before the call; the test waits
// until the kernel shows that thread asleep.
//
// A thread may also sleep for a moment on the way (a lock inside the library);
// then the test acts a little early, which the code under test must handle as
// well (cancel and unplug stay in force for later calls).
#pragma once

#include "support/wait_until.h"

#include <atomic>
#include <fstream>
#include <string>
#include <sys/syscall.h>
#include <sys/types.h>
#include <unistd.h>

namespace qv71t::test_support {

class BlockedThread {
public:
    // On the thread that is about to block.
    void enter() { tid_ = static_cast<pid_t>(::syscall(SYS_gettid)); }

    // On the test's thread: true once that thread has entered and sleeps.
    bool waitUntilBlocked(std::chrono::milliseconds limit = kSafetyTimeout) const {
        return waitUntil([this] { return tid_.load() != 0 && sleeps(tid_.load()); }, limit);
    }

    // The state letter of /proc/self/task/<tid>/stat: 'S' (interruptible
    // sleep) or 'D' (uninterruptible) mean the thread waits in the kernel.
    static bool sleeps(pid_t tid) {
        std::ifstream stat("/proc/self/task/" + std::to_string(tid) + "/stat");
        std::string line;
        if (!std::getline(stat, line)) {
            return false;
        }
        const auto close = line.rfind(')'); // the name may hold spaces and ')'
        if (close == std::string::npos || close + 2 >= line.size()) {
            return false;
        }
        const char state = line[close + 2];
        return state == 'S' || state == 'D';
    }

private:
    std::atomic<pid_t> tid_{0};
};

} // namespace qv71t::test_support

/*
 * A signal handler writes a byte into a process-wide socket pair, and a notifier on the other end
 * drains it in the event loop and emits the Qt signal there.
 */
#include "app/termination_signal.h"

#include <QSocketNotifier>
#include <csignal>
#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

namespace qv71t::app {

namespace {

// The handler may only write to a file descriptor; the notifier reads it.
int wakeFds[2] = {-1, -1};

void onTerminate(int) {
    const char byte = 1;
    [[maybe_unused]] const ssize_t written = ::write(wakeFds[0], &byte, 1);
}

} // namespace

TerminationSignal::TerminationSignal(QObject* parent) : QObject(parent) {
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0, wakeFds) != 0) {
        return; // SIGTERM keeps its default action
    }
    notifier_ = new QSocketNotifier(wakeFds[1], QSocketNotifier::Read, this);
    connect(notifier_, &QSocketNotifier::activated, this, [this] {
        char buffer[16];
        // Non-blocking reads end the loop once the socket is empty: 20 queued bytes take reads of
        // 16 and 4, then one emission.
        while (::read(wakeFds[1], buffer, sizeof buffer) > 0) {
        }
        emit terminationRequested();
    });
    // Installed last, so the handler finds valid descriptors.
    struct sigaction action {};
    action.sa_handler = onTerminate;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    ::sigaction(SIGTERM, &action, nullptr);
}

TerminationSignal::~TerminationSignal() {
    // Comes before the closes, so a late SIGTERM cannot write to a closed descriptor.
    std::signal(SIGTERM, SIG_DFL);
    if (notifier_ != nullptr) {
        delete notifier_;
        notifier_ = nullptr;
        ::close(wakeFds[0]);
        ::close(wakeFds[1]);
        wakeFds[0] = wakeFds[1] = -1;
    }
}

} // namespace qv71t::app

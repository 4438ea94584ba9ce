// End signals reach the event loop through a pipe: a handler may only write to it.
#include "EndSignals.h"

#include <fcntl.h>
#include <time.h>
#include <unistd.h>

#include <QSocketNotifier>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdint>

namespace {

int g_pipe[2] = {-1, -1};
// When the oldest signal not yet taken by the event loop came (monotonic ms, 0: none).
std::atomic<std::int64_t> g_pendingSince{0};
static_assert(std::atomic<std::int64_t>::is_always_lock_free, "used in a signal handler");

std::int64_t MonotonicMs() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);  // async-signal-safe
    return static_cast<std::int64_t>(now.tv_sec) * 1000 + now.tv_nsec / 1000000 + 1;  // never 0
}

void OnEndSignal(int signal) {
    const int savedErrno = errno;
    const std::int64_t now = MonotonicMs();
    std::int64_t since = 0;
    if (!g_pendingSince.compare_exchange_strong(since, now) &&
        now - since >= std::int64_t{kEndSignalStuckSeconds} * 1000) {
        // The loop has not taken the earlier one: it is stuck and will take none.
        struct sigaction fallback {};
        fallback.sa_handler = SIG_DFL;
        sigaction(signal, &fallback, nullptr);
        raise(signal);  // delivered as the handler returns
    }
    const char byte = static_cast<char>(signal);
    // Nothing to do when the pipe is full: an end is already on its way.
    [[maybe_unused]] const ssize_t written = write(g_pipe[1], &byte, 1);
    errno = savedErrno;
}

}  // namespace

void HandleEndSignals(QObject* context, std::function<void()> onEnd) {
    if (g_pipe[0] >= 0 || pipe2(g_pipe, O_CLOEXEC | O_NONBLOCK) != 0) {
        return;
    }
    auto* notifier = new QSocketNotifier(g_pipe[0], QSocketNotifier::Read, context);
    QObject::connect(notifier, &QSocketNotifier::activated, notifier, [onEnd = std::move(onEnd)] {
        char bytes[16];
        while (read(g_pipe[0], bytes, sizeof bytes) > 0) {
        }
        g_pendingSince = 0;
        onEnd();
    });
    struct sigaction action {};
    action.sa_handler = OnEndSignal;
    sigemptyset(&action.sa_mask);
    for (const int signal : {SIGTERM, SIGINT, SIGHUP}) {
        sigaddset(&action.sa_mask, signal);  // one handler at a time
    }
    action.sa_flags = SA_RESTART;
    for (const int signal : {SIGTERM, SIGINT, SIGHUP}) {
        // A signal ignored from the start stays ignored (nohup, a job started in the background).
        struct sigaction previous {};
        if (sigaction(signal, nullptr, &previous) == 0 && previous.sa_handler != SIG_IGN) {
            sigaction(signal, &action, nullptr);
        }
    }
}

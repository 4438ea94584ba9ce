// End signals reach the event loop through a pipe: a handler may only write to it.
#include "EndSignals.h"

#include <fcntl.h>
#include <unistd.h>

#include <QSocketNotifier>
#include <csignal>

namespace {

int g_pipe[2] = {-1, -1};

void OnEndSignal(int signal) {
    const char byte = static_cast<char>(signal);
    // Nothing to do when the pipe is full: an end is already on its way.
    [[maybe_unused]] const ssize_t written = write(g_pipe[1], &byte, 1);
}

}  // namespace

void HandleEndSignals(QObject* context, std::function<void()> onEnd) {
    if (g_pipe[0] >= 0 || pipe2(g_pipe, O_CLOEXEC | O_NONBLOCK) != 0) {
        return;
    }
    auto* notifier = new QSocketNotifier(g_pipe[0], QSocketNotifier::Read, context);
    QObject::connect(notifier, &QSocketNotifier::activated, notifier,
                     [onEnd = std::move(onEnd)] {
                         char bytes[16];
                         while (read(g_pipe[0], bytes, sizeof bytes) > 0) {
                         }
                         onEnd();
                     });
    struct sigaction action {};
    action.sa_handler = OnEndSignal;
    sigemptyset(&action.sa_mask);
    // The first signal asks; the default comes back for a second one, should the end hang.
    action.sa_flags = SA_RESTART | SA_RESETHAND;
    for (const int signal : {SIGTERM, SIGINT, SIGHUP}) {
        // A signal ignored from the start stays ignored (nohup, a job started in the background).
        struct sigaction previous {};
        if (sigaction(signal, nullptr, &previous) == 0 && previous.sa_handler != SIG_IGN) {
            sigaction(signal, &action, nullptr);
        }
    }
}

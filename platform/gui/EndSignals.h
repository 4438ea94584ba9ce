// The signals that ask a program to end: SIGTERM (logout, `kill`), SIGINT and SIGHUP.
#pragma once

#include <functional>

class QObject;

// From now on each of them calls `onEnd` on the event loop's thread, the way Quit ends the
// program, so what a normal end saves is saved. A second signal of the same kind ends the
// process at once; a signal the process was started ignoring stays ignored. Once per process,
// after the QCoreApplication exists; `context` owns the listener.
void HandleEndSignals(QObject* context, std::function<void()> onEnd);

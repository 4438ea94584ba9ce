// The signals that ask a program to end: SIGTERM (logout, `kill`), SIGINT and SIGHUP.
#pragma once

#include <functional>

class QObject;

// From now on each of them calls `onEnd` on the event loop's thread, the way Quit ends the
// program, so what a normal end saves is saved; this also from inside a nested loop (a menu, a
// message box), since the listener is an ordinary socket notifier. The handler stays: a further
// signal takes the same way (`onEnd` again), so one that comes while the end is still on its
// way cannot kill the program before it has saved. Only when the event loop has not taken a
// signal for kStuckSeconds (the thread is stuck, nothing would be saved anyway) does a further
// one end the process at once by the signal's default action. A signal the process was started
// ignoring stays ignored. Once per process, after the QCoreApplication exists; `context` owns
// the listener.
void HandleEndSignals(QObject* context, std::function<void()> onEnd);

inline constexpr int kEndSignalStuckSeconds = 2;

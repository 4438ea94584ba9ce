// The signals that ask a program to end (SIGTERM at logout or from `kill`, SIGINT, SIGHUP).
#pragma once

// From now on SIGTERM, SIGINT and SIGHUP end the program the way the application's Quit
// command does (ID_APP_EXIT, or PostQuitMessage without an application object), so what a
// normal end saves is saved. A second signal of the same kind ends the process at once; a
// signal the process was started ignoring stays ignored.
// Call once the message loop exists.
void AfxHandleEndSignals();

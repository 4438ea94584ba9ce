// RunControlCommand: a command of the command line, sent to the running copy over the bus.
#pragma once

#include <QVariantMap>
#include <string>

class QDBusConnection;
struct CCommandLine;

struct CControlOutcome {
    int nExitCode = 0;  // 0, or 1 when no copy answered or the command failed
    std::string strOut;
    std::string strErr;
};

// Needs a QCoreApplication and nothing of the desktop. Blocks until the answer or a time-out.
CControlOutcome RunControlCommand(const CCommandLine& line, const QDBusConnection& bus,
                                  int nTimeoutMs = 10000);

// Status's answer as lines of text, or as one JSON object (pausedUntil null when not paused).
std::string FormatStatus(const QVariantMap& status, bool bJson);

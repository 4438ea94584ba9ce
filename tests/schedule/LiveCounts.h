// What a long run must not pile up: widgets, windows, timers, open files, and the resident
// memory beside them. Counted only when sampled; nothing is kept in between.
#pragma once

#include <QApplication>
#include <cstddef>
#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>

#include "ProcessStatus.h"

struct LiveCounts {
    std::size_t widgets = 0;    // QApplication::allWidgets()
    std::size_t topLevels = 0;  // QApplication::topLevelWidgets()
    std::size_t timers = 0;     // active on the clock in use (the caller's count)
    std::size_t fds = 0;        // open file descriptors
    long rssKb = 0;             // VmRSS; expected to move a little, so not compared

    // Every count but the memory the same.
    bool SameAs(const LiveCounts& other) const {
        return widgets == other.widgets && topLevels == other.topLevels && timers == other.timers &&
               fds == other.fds;
    }
};

inline std::size_t OpenFileDescriptors() {
    std::error_code error;
    std::size_t count = 0;
    // The iterator's own descriptor is among them, the same at every sample.
    for (std::filesystem::directory_iterator it("/proc/self/fd", error), end; !error && it != end;
         it.increment(error)) {
        ++count;
    }
    return count;
}

inline LiveCounts SampleLiveCounts(std::size_t activeTimers) {
    LiveCounts counts;
    counts.widgets = static_cast<std::size_t>(QApplication::allWidgets().size());
    counts.topLevels = static_cast<std::size_t>(QApplication::topLevelWidgets().size());
    counts.timers = activeTimers;
    counts.fds = OpenFileDescriptors();
    counts.rssKb = ProcessStatusKb("VmRSS:");
    return counts;
}

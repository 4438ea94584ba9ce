// Test support: a memory figure of this process, as /proc/self/status gives it.
#pragma once

#include <fstream>
#include <string>

// The figure in kB of `field`, e.g. "VmRSS:" or "VmHWM:"; -1 without it.
inline long ProcessStatusKb(const std::string& field) {
    std::ifstream status("/proc/self/status");
    std::string key;
    while (status >> key) {
        if (key == field) {
            long kb = 0;
            status >> kb;
            return kb;
        }
        status.ignore(1 << 16, '\n');
    }
    return -1;
}

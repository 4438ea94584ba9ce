// Every test process gets settings and temporary folders of its own: ctest runs the cases of
// one test program in parallel, and they must never see each other's files.
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

namespace {

struct PrivateFolders {
    PrivateFolders() {
        for (const char* variable : {"XDG_CONFIG_HOME", "TMPDIR"}) {
            const char* base = std::getenv(variable);
            if (base == nullptr || *base == '\0') continue;
            const std::string folder = std::string(base) + "/p" + std::to_string(getpid());
            if (mkdir(folder.c_str(), 0700) == 0 || access(folder.c_str(), W_OK) == 0)
                setenv(variable, folder.c_str(), 1);
        }
    }
};

// Before main, so that nothing has read the variables yet.
const PrivateFolders g_privateFolders;

}  // namespace

// Entry point of tavolix-pack.
#include <unistd.h>

#include <csignal>
#include <iostream>

#include "PackTool.h"

int main(int argc, char** argv) {
    std::ios::sync_with_stdio(false);
    // Past a file size limit a write then fails with its reason instead of ending the process
    // with a half-written file left behind.
    std::signal(SIGXFSZ, SIG_IGN);
    CFdOutputBuffer buffer(STDOUT_FILENO);
    std::ostream out(&buffer);
    return RunPackTool(std::vector<std::string>(argv + 1, argv + argc), std::cin, out, std::cerr);
}

// Entry point of tavolix-pack.
#include <iostream>

#include "PackTool.h"

int main(int argc, char** argv) {
    std::ios::sync_with_stdio(false);
    return RunPackTool(std::vector<std::string>(argv + 1, argv + argc), std::cout, std::cerr);
}

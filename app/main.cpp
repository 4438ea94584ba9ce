// Entry point of the desktop program.
#include <cstdio>

int main() {
    std::fputs("tavolix: the desktop program is not built yet; tavolix-pack makes and reads "
               "packages.\n", stderr);
    return 0;
}

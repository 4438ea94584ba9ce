// Loading libzip by its SONAME while someone holds it, and the table of its functions.
#include "LibZip.h"

#include "SharedLibrary.h"

#ifndef TAVOLIX_LIBZIP_SONAME
#error "TAVOLIX_LIBZIP_SONAME: the SONAME of the libzip the reader was compiled against"
#endif

std::shared_ptr<const LibZip> HoldLibZip(std::string& error) {
    return shared_library::Hold<LibZip>(
        TAVOLIX_LIBZIP_SONAME,
        [](void* handle, LibZip& table, std::string& reason) {
            bool ok = true;
#define TAVOLIX_LIBZIP_BIND(name) \
    ok = ok && shared_library::Bind(handle, TAVOLIX_LIBZIP_SONAME, #name, table.name, reason);
            TAVOLIX_LIBZIP_FUNCTIONS(TAVOLIX_LIBZIP_BIND)
#undef TAVOLIX_LIBZIP_BIND
            return ok;
        },
        error);
}

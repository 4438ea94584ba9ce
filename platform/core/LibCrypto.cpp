// Loading libcrypto by its SONAME, and the table of its functions.
#include "LibCrypto.h"

#include "SharedLibrary.h"

#ifndef TAVOLIX_LIBCRYPTO_SONAME
#error "TAVOLIX_LIBCRYPTO_SONAME: the SONAME of the libcrypto the reader was compiled against"
#endif

std::shared_ptr<const LibCrypto> HoldLibCrypto(std::string& error) {
    return shared_library::Hold<LibCrypto>(
        TAVOLIX_LIBCRYPTO_SONAME,
        [](void* handle, LibCrypto& table, std::string& reason) {
            bool ok = true;
#define TAVOLIX_LIBCRYPTO_BIND(name) \
    ok = ok && shared_library::Bind(handle, TAVOLIX_LIBCRYPTO_SONAME, #name, table.name, reason);
            TAVOLIX_LIBCRYPTO_FUNCTIONS(TAVOLIX_LIBCRYPTO_BIND)
#undef TAVOLIX_LIBCRYPTO_BIND
            return ok;
        },
        error);
}

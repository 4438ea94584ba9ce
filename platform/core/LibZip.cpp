// Loading libzip by its SONAME while someone holds it, and the table of its functions.
#include "LibZip.h"

#include <dlfcn.h>

#include <mutex>

#ifndef TAVOLIX_LIBZIP_SONAME
#error "TAVOLIX_LIBZIP_SONAME: the SONAME of the libzip the reader was compiled against"
#endif

namespace {

// The table and the library it points into, unloaded with the last hold. libcrypto marks itself
// not to be unloaded; libzip and bz2 go.
struct CLoaded final : LibZip {
    explicit CLoaded(void* library) : handle(library) {}
    CLoaded(const CLoaded&) = delete;
    CLoaded& operator=(const CLoaded&) = delete;
    ~CLoaded() { ::dlclose(handle); }
    void* handle;
};

// A symbol of `handle` into `slot`, typed as the slot is; false when it is missing.
template <typename Function>
bool Bind(void* handle, const char* name, Function& slot, std::string& error) {
    void* symbol = ::dlsym(handle, name);
    if (symbol == nullptr) {
        error = std::string(TAVOLIX_LIBZIP_SONAME) + " has no " + name;
        return false;
    }
    // POSIX guarantees that a function's address survives the trip through void*.
    slot = reinterpret_cast<Function>(symbol);
    return true;
}

std::shared_ptr<const LibZip> Load(std::string& error) {
    void* handle = ::dlopen(TAVOLIX_LIBZIP_SONAME, RTLD_NOW | RTLD_LOCAL);
    if (handle == nullptr) {
        const char* reason = ::dlerror();
        error = reason != nullptr ? reason : TAVOLIX_LIBZIP_SONAME " cannot be loaded";
        return nullptr;
    }
    auto loaded = std::make_shared<CLoaded>(handle);
    bool ok = true;
#define TAVOLIX_LIBZIP_BIND(name) ok = ok && Bind(handle, #name, loaded->name, error);
    TAVOLIX_LIBZIP_FUNCTIONS(TAVOLIX_LIBZIP_BIND)
#undef TAVOLIX_LIBZIP_BIND
    if (!ok)
        return nullptr;
    return loaded;
}

}  // namespace

std::shared_ptr<const LibZip> HoldLibZip(std::string& error) {
    // A hold that ends while another starts is harmless: dlopen and dlclose count.
    static std::mutex mutex;
    static std::weak_ptr<const LibZip> current;
    const std::lock_guard lock(mutex);
    std::shared_ptr<const LibZip> held = current.lock();
    if (held == nullptr) {
        held = Load(error);
        current = held;
    }
    return held;
}

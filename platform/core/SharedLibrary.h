// A library loaded by its SONAME while someone holds it, with a table of the functions the
// program calls in it: libzip and libcrypto, which the reader needs only for some members.
#pragma once

#include <dlfcn.h>

#include <memory>
#include <mutex>
#include <string>

namespace shared_library {

// The table and the library it points into, unloaded with the last hold (a library that marks
// itself never to be unloaded, as libcrypto does, stays).
template <typename Table>
struct CLoaded final : Table {
    explicit CLoaded(void* library) : handle(library) {}
    CLoaded(const CLoaded&) = delete;
    CLoaded& operator=(const CLoaded&) = delete;
    ~CLoaded() { ::dlclose(handle); }
    void* handle;
};

// A symbol of `handle` into `slot`, typed as the slot is; false when it is missing.
template <typename Function>
bool Bind(void* handle, const char* soname, const char* name, Function& slot, std::string& error) {
    void* symbol = ::dlsym(handle, name);
    if (symbol == nullptr) {
        error = std::string(soname) + " has no " + name;
        return false;
    }
    // POSIX guarantees that a function's address survives the trip through void*.
    slot = reinterpret_cast<Function>(symbol);
    return true;
}

// The table of `soname`, loaded by the first hold and unloaded when the last hold ends (from
// any thread); `bind(handle, table, error)` fills it. Null when the library or one of its
// functions cannot be found, with the reason in `error`; the next call tries again.
template <typename Table, typename BindAll>
std::shared_ptr<const Table> Hold(const char* soname, BindAll bind, std::string& error) {
    // A hold that ends while another starts is harmless: dlopen and dlclose count.
    static std::mutex mutex;
    static std::weak_ptr<const Table> current;
    const std::lock_guard lock(mutex);
    std::shared_ptr<const Table> held = current.lock();
    if (held != nullptr)
        return held;
    void* handle = ::dlopen(soname, RTLD_NOW | RTLD_LOCAL);
    if (handle == nullptr) {
        const char* reason = ::dlerror();
        error = reason != nullptr ? reason : std::string(soname) + " cannot be loaded";
        return nullptr;
    }
    auto loaded = std::make_shared<CLoaded<Table>>(handle);
    if (!bind(handle, *loaded, error))
        return nullptr;
    current = loaded;
    return loaded;
}

}  // namespace shared_library

// libzip's reading functions, loaded while an archive is open, so that the program starts and
// waits without libzip and the libraries it pulls in (libcrypto, bz2, lzma, zstd).
#pragma once

#include <zip.h>

#include <memory>
#include <string>

// One line per libzip function the reader calls.
#define TAVOLIX_LIBZIP_FUNCTIONS(X)     \
    X(zip_compression_method_supported) \
    X(zip_discard)                      \
    X(zip_encryption_method_supported)  \
    X(zip_error_code_system)            \
    X(zip_error_code_zip)               \
    X(zip_fclose)                       \
    X(zip_fdopen)                       \
    X(zip_file_get_error)               \
    X(zip_fopen_index)                  \
    X(zip_fopen_index_encrypted)        \
    X(zip_fread)                        \
    X(zip_get_error)                    \
    X(zip_name_locate)                  \
    X(zip_stat_index)                   \
    X(zip_stat_init)

// Pointers to the functions, named as in zip.h.
struct LibZip {
#define TAVOLIX_LIBZIP_MEMBER(name) decltype(&::name) name;
    TAVOLIX_LIBZIP_FUNCTIONS(TAVOLIX_LIBZIP_MEMBER)
#undef TAVOLIX_LIBZIP_MEMBER
};

// The table, with libzip loaded by the first hold and unloaded when the last hold ends (from
// any thread). Null when the library or one of its functions cannot be found, with the reason
// in `error`; the next call tries again.
std::shared_ptr<const LibZip> HoldLibZip(std::string& error);

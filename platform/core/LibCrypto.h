// libcrypto's functions for AES members, loaded by the first one read, so that the program
// starts and reads ZipCrypto packages without it. libcrypto stays once loaded.
#pragma once

#include <openssl/crypto.h>
#include <openssl/evp.h>

#include <memory>
#include <string>

// One line per libcrypto function the reader calls.
#define TAVOLIX_LIBCRYPTO_FUNCTIONS(X) \
    X(CRYPTO_memcmp)                   \
    X(EVP_CIPHER_CTX_free)             \
    X(EVP_CIPHER_CTX_new)              \
    X(EVP_CIPHER_CTX_set_padding)      \
    X(EVP_DigestFinal_ex)              \
    X(EVP_DigestInit_ex)               \
    X(EVP_DigestUpdate)                \
    X(EVP_EncryptInit_ex)              \
    X(EVP_EncryptUpdate)               \
    X(EVP_MD_CTX_free)                 \
    X(EVP_MD_CTX_new)                  \
    X(EVP_aes_128_ecb)                 \
    X(EVP_aes_192_ecb)                 \
    X(EVP_aes_256_ecb)                 \
    X(EVP_sha1)                        \
    X(PKCS5_PBKDF2_HMAC_SHA1)

// Pointers to the functions, named as in OpenSSL's headers.
struct LibCrypto {
#define TAVOLIX_LIBCRYPTO_MEMBER(name) decltype(&::name) name;
    TAVOLIX_LIBCRYPTO_FUNCTIONS(TAVOLIX_LIBCRYPTO_MEMBER)
#undef TAVOLIX_LIBCRYPTO_MEMBER
};

// The table, libcrypto loaded by the first hold. Null when the library or one of its functions
// cannot be found, with the reason in `error`; the next call tries again.
std::shared_ptr<const LibCrypto> HoldLibCrypto(std::string& error);

// WinZip AES members decrypted in bulk through libcrypto: the key from PBKDF2-HMAC-SHA1 over the
// salt, AES in counter mode with a little-endian counter, HMAC-SHA1 over the encrypted data.
#include <strings.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>

#include "LibCrypto.h"
#include "ZipArchivePrivate.h"
#include "ZipDirectory.h"
#include "ZipFormat.h"

namespace {

constexpr int kIterations = 1000;
constexpr std::size_t kBlock = 16;
constexpr std::size_t kSha1Block = 64;
constexpr std::size_t kSha1Size = 20;
// Keystream made per call into libcrypto: large enough that its cost per call vanishes.
constexpr std::size_t kKeystreamBlocks = 1024;

std::size_t KeySize(std::uint8_t strength) {
    return strength >= 1 && strength <= 3 ? 8 + 8 * std::size_t{strength} : 0;
}

class CAesDecryptor final : public IRawDecryptor {
public:
    CAesDecryptor(std::shared_ptr<const LibCrypto> lib,
                  const std::array<unsigned char, ZipFormat::kAesCodeSize>& code)
        : m_lib(std::move(lib)), m_code(code) {}
    ~CAesDecryptor() override {
        ::explicit_bzero(m_keystream.data(), m_keystream.size());
        ::explicit_bzero(m_outerPad.data(), m_outerPad.size());
        m_lib->EVP_CIPHER_CTX_free(m_cipher);
        m_lib->EVP_MD_CTX_free(m_inner);
        m_lib->EVP_MD_CTX_free(m_outer);
    }
    CAesDecryptor(const CAesDecryptor&) = delete;
    CAesDecryptor& operator=(const CAesDecryptor&) = delete;

    // False when libcrypto cannot start (out of memory).
    bool Start(const unsigned char* key, std::size_t keySize, const unsigned char* macKey) {
        const LibCrypto& c = *m_lib;
        const EVP_CIPHER* cipher = keySize == 16   ? c.EVP_aes_128_ecb()
                                   : keySize == 24 ? c.EVP_aes_192_ecb()
                                                   : c.EVP_aes_256_ecb();
        m_cipher = c.EVP_CIPHER_CTX_new();
        m_inner = c.EVP_MD_CTX_new();
        m_outer = c.EVP_MD_CTX_new();
        if (m_cipher == nullptr || m_inner == nullptr || m_outer == nullptr ||
            c.EVP_EncryptInit_ex(m_cipher, cipher, nullptr, key, nullptr) != 1 ||
            c.EVP_CIPHER_CTX_set_padding(m_cipher, 0) != 1) {
            return false;
        }
        // HMAC over libcrypto's SHA-1: the key's inner pad hashed first, the outer one kept.
        std::array<unsigned char, kSha1Block> innerPad{};
        for (std::size_t i = 0; i < kSha1Block; ++i) {
            const unsigned char k = i < keySize ? macKey[i] : 0;
            innerPad[i] = k ^ 0x36;
            m_outerPad[i] = k ^ 0x5C;
        }
        const bool ok = c.EVP_DigestInit_ex(m_inner, c.EVP_sha1(), nullptr) == 1 &&
                        c.EVP_DigestUpdate(m_inner, innerPad.data(), innerPad.size()) == 1;
        ::explicit_bzero(innerPad.data(), innerPad.size());
        return ok;
    }

    void Decrypt(unsigned char* data, std::size_t size) override {
        m_macFailed = m_macFailed || m_lib->EVP_DigestUpdate(m_inner, data, size) != 1;
        while (size > 0) {
            if (m_used == m_available && !MakeKeystream()) {
                m_failed = true;
                return;
            }
            const std::size_t take = std::min(size, m_available - m_used);
            const unsigned char* key = m_keystream.data() + m_used;
            for (std::size_t i = 0; i < take; ++i)
                data[i] ^= key[i];
            m_used += take;
            data += take;
            size -= take;
        }
    }

    bool Finish() override {
        const LibCrypto& c = *m_lib;
        std::array<unsigned char, kSha1Size> inner{};
        std::array<unsigned char, kSha1Size> mac{};
        const bool ok = !m_failed && !m_macFailed &&
                        c.EVP_DigestFinal_ex(m_inner, inner.data(), nullptr) == 1 &&
                        c.EVP_DigestInit_ex(m_outer, c.EVP_sha1(), nullptr) == 1 &&
                        c.EVP_DigestUpdate(m_outer, m_outerPad.data(), m_outerPad.size()) == 1 &&
                        c.EVP_DigestUpdate(m_outer, inner.data(), inner.size()) == 1 &&
                        c.EVP_DigestFinal_ex(m_outer, mac.data(), nullptr) == 1;
        return ok && c.CRYPTO_memcmp(mac.data(), m_code.data(), m_code.size()) == 0;
    }

    bool Failed() const override { return m_failed; }

    // Decryption in bulk costs little: steps as large as the source reads.
    std::size_t Step(std::uint64_t /*read*/, std::size_t largest) const override { return largest; }

private:
    // The next kKeystreamBlocks blocks of keystream: the counter blocks encrypted in one call.
    bool MakeKeystream() {
        for (std::size_t b = 0; b < kKeystreamBlocks; ++b) {
            unsigned char* block = m_keystream.data() + b * kBlock;
            std::uint64_t low = m_counterLow;
            for (std::size_t i = 0; i < 8; ++i, low >>= 8)
                block[i] = static_cast<unsigned char>(low);
            std::uint64_t high = m_counterHigh;
            for (std::size_t i = 8; i < kBlock; ++i, high >>= 8)
                block[i] = static_cast<unsigned char>(high);
            m_counterHigh += ++m_counterLow == 0 ? 1 : 0;
        }
        int made = 0;
        if (m_lib->EVP_EncryptUpdate(m_cipher, m_keystream.data(), &made, m_keystream.data(),
                                     static_cast<int>(m_keystream.size())) != 1 ||
            made != static_cast<int>(m_keystream.size())) {
            return false;
        }
        m_available = m_keystream.size();
        m_used = 0;
        return true;
    }

    std::shared_ptr<const LibCrypto> m_lib;
    std::array<unsigned char, ZipFormat::kAesCodeSize> m_code;
    EVP_CIPHER_CTX* m_cipher = nullptr;
    EVP_MD_CTX* m_inner = nullptr;  // the HMAC's inner hash, over the data so far
    EVP_MD_CTX* m_outer = nullptr;
    std::array<unsigned char, kSha1Block> m_outerPad{};
    // The counter starts at 1 and counts blocks, least significant byte first.
    std::uint64_t m_counterLow = 1;
    std::uint64_t m_counterHigh = 0;
    std::array<unsigned char, kKeystreamBlocks * kBlock> m_keystream{};
    std::size_t m_available = 0;
    std::size_t m_used = 0;
    bool m_failed = false;
    bool m_macFailed = false;
};

}  // namespace

bool IsDirectAes(const ZipEntry& entry) {
    return entry.method == static_cast<std::uint16_t>(ZipFormat::Method::Aes) &&
           (entry.aesVersion == 1 || entry.aesVersion == 2) && KeySize(entry.aesStrength) != 0 &&
           (entry.aesMethod == static_cast<std::uint16_t>(ZipFormat::Method::Stored) ||
            entry.aesMethod == static_cast<std::uint16_t>(ZipFormat::Method::Deflated));
}

std::unique_ptr<IRawDecryptor> OpenAesDecryptor(int fd, const ZipEntry& entry,
                                                const std::string& password, std::uint64_t& rawAt,
                                                std::uint64_t& rawSize, ZipError& error,
                                                std::string& libraryError) {
    using namespace ZipFormat;
    const std::size_t keySize = KeySize(entry.aesStrength);
    const std::size_t saltSize = keySize / 2;
    // A wrong password and damage to the header cannot be told apart.
    error = ZipError::WrongPassword;
    if (rawSize < saltSize + kAesVerifierSize + kAesCodeSize)
        return nullptr;
    std::array<unsigned char, 16 + kAesVerifierSize> head{};
    std::array<unsigned char, kAesCodeSize> code{};
    const std::size_t headSize = saltSize + kAesVerifierSize;
    const std::uint64_t codeAt = rawAt + rawSize - kAesCodeSize;
    const std::ptrdiff_t gotHead = ReadAt(fd, rawAt, head.data(), headSize);
    const std::ptrdiff_t gotCode = gotHead < 0 ? -1 : ReadAt(fd, codeAt, code.data(), code.size());
    if (gotHead < 0 || gotCode < 0) {
        error = ErrorFromErrno(errno);
        return nullptr;
    }
    if (gotHead != static_cast<std::ptrdiff_t>(headSize) ||
        gotCode != static_cast<std::ptrdiff_t>(code.size())) {
        return nullptr;
    }

    std::string reason;
    std::shared_ptr<const LibCrypto> lib = HoldLibCrypto(reason);
    if (lib == nullptr) {
        libraryError = "cannot load the crypto library: " + reason;
        error = ZipError::Io;
        return nullptr;
    }
    // The AES key, the HMAC key and the verifier, in this order.
    std::array<unsigned char, 2 * 32 + kAesVerifierSize> keys{};
    const std::size_t keysSize = 2 * keySize + kAesVerifierSize;
    const bool derived =
        lib->PKCS5_PBKDF2_HMAC_SHA1(password.data(), static_cast<int>(password.size()), head.data(),
                                    static_cast<int>(saltSize), kIterations,
                                    static_cast<int>(keysSize), keys.data()) == 1;
    std::unique_ptr<CAesDecryptor> decryptor;
    if (!derived) {
        error = ZipError::Io;
    } else if (std::memcmp(keys.data() + 2 * keySize, head.data() + saltSize, kAesVerifierSize) ==
               0) {
        decryptor = std::make_unique<CAesDecryptor>(std::move(lib), code);
        if (decryptor->Start(keys.data(), keySize, keys.data() + keySize)) {
            error = ZipError::None;
        } else {
            decryptor.reset();
            error = ZipError::Io;
        }
    }
    ::explicit_bzero(keys.data(), keys.size());
    if (decryptor == nullptr)
        return nullptr;
    rawAt += headSize;
    rawSize -= headSize + kAesCodeSize;
    return decryptor;
}

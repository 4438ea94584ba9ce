// WinZip AES members on the direct path: AE-1 and AE-2, and every way the data, its MAC, its CRC
// or the password can be wrong, read through the archive as the loader reads them.
#include <gtest/gtest.h>
#include <openssl/evp.h>
#include <zlib.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

#include "ZipArchive.h"

namespace fs = std::filesystem;

namespace {

constexpr const char* kPassword = "pw";

std::uint32_t Get16(const std::string& bytes, std::size_t at) {
    return static_cast<unsigned char>(bytes[at]) |
           (static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[at + 1])) << 8);
}
std::uint32_t Get32(const std::string& bytes, std::size_t at) {
    return Get16(bytes, at) | (Get16(bytes, at + 2) << 16);
}
void Put32(std::string& bytes, std::size_t at, std::uint32_t value) {
    for (int i = 0; i < 4; ++i)
        bytes[at + i] = static_cast<char>((value >> (8 * i)) & 0xFF);
}

// Where the fields a case changes lie in a one-member archive of our writer.
struct Layout {
    std::size_t localCrcAt = 14;
    std::size_t centralCrcAt = 0;
    std::size_t dataAt = 0;
    std::size_t dataSize = 0;
    std::vector<std::size_t> aesVersionAt;  // in the local and the central header

    explicit Layout(const std::string& b) {
        const std::size_t localExtraAt = 30 + Get16(b, 26);
        dataAt = localExtraAt + Get16(b, 28);
        dataSize = Get32(b, 18);
        const std::size_t central = b.rfind("PK\x01\x02");
        centralCrcAt = central + 16;
        const std::size_t centralExtraAt = central + 46 + Get16(b, central + 28);
        FindAes(b, localExtraAt, Get16(b, 28));
        FindAes(b, centralExtraAt, Get16(b, central + 30));
    }

private:
    void FindAes(const std::string& b, std::size_t at, std::size_t size) {
        for (std::size_t i = at; i + 4 <= at + size; i += 4 + Get16(b, i + 2)) {
            if (Get16(b, i) == 0x9901)
                aesVersionAt.push_back(i + 4);
        }
    }
};

struct Read {
    bool opened = false;
    ZipError error = ZipError::None;
    std::string data;
    bool whole = false;  // read to its end without a failure
};

Read ReadMember(const std::string& path, const std::string& password) {
    Read read;
    CZipArchive zip;
    if (!zip.Open(path)) {
        read.error = zip.LastError();
        return read;
    }
    zip.SetPassword(password);
    const std::unique_ptr<IByteSource> member = zip.OpenFile(zip.FindFile("data.bin"));
    read.error = zip.LastError();
    if (member == nullptr)
        return read;
    read.opened = true;
    EXPECT_EQ(zip.LastDecoder(), ZipDecoder::DirectAes);
    std::byte buffer[4096];
    std::ptrdiff_t got = 0;
    while ((got = member->Read(buffer, sizeof buffer)) > 0)
        read.data.append(reinterpret_cast<const char*>(buffer), static_cast<std::size_t>(got));
    read.whole = got == 0;
    return read;
}

std::string Text(std::size_t size) {
    std::string text;
    unsigned state = 7;
    while (text.size() < size) {
        state = state * 1103515245u + 12345u;
        text += "word" + std::to_string((state >> 16) % 5000) + (state % 7 == 0 ? "\n" : " ");
    }
    return text;
}

class ZipAesTest : public testing::Test {
protected:
    void SetUp() override {
        m_dir = fs::path(std::getenv("TMPDIR") ? std::getenv("TMPDIR") : "/tmp") / "zip-aes";
        fs::create_directories(m_dir);
        m_path = (m_dir / "aes.zip").string();
    }
    std::string m_path;
    fs::path m_dir;
};

TEST_F(ZipAesTest, GoodMembersReadAndEveryFaultFailsBeforeTheLastByte) {
    const std::string data = Text(200000);
    const auto crc = static_cast<std::uint32_t>(
        crc32(0, reinterpret_cast<const Bytef*>(data.data()), static_cast<uInt>(data.size())));
    const auto asAe1 = [](std::string& b, const Layout& l) {
        for (const std::size_t at : l.aesVersionAt)
            b[at] = 1;
    };
    const auto setCrc = [](std::string& b, const Layout& l, std::uint32_t value) {
        Put32(b, l.localCrcAt, value);
        Put32(b, l.centralCrcAt, value);
    };
    // The verifier a wrong password derives, so that the password passes the first check.
    const auto verifierOf = [](const std::string& b, const Layout& l, const char* password) {
        unsigned char keys[66];
        PKCS5_PBKDF2_HMAC_SHA1(password, static_cast<int>(std::strlen(password)),
                               reinterpret_cast<const unsigned char*>(b.data() + l.dataAt), 16,
                               1000, sizeof keys, keys);
        return std::string(reinterpret_cast<char*>(keys + 64), 2);
    };
    struct Case {
        const char* what;
        std::function<void(std::string&, const Layout&)> change;
        std::string password;
        bool opens;
        bool whole;
    };
    const Case cases[] = {
        {"AE-2 as written", {}, kPassword, true, true},
        {"AE-1 with its CRC",
         [&](std::string& b, const Layout& l) {
             asAe1(b, l);
             setCrc(b, l, crc);
         },
         kPassword, true, true},
        {"AE-1 with a wrong CRC",
         [&](std::string& b, const Layout& l) {
             asAe1(b, l);
             setCrc(b, l, crc ^ 1);
         },
         kPassword, true, false},
        {"AE-1 with CRC 0",
         [&](std::string& b, const Layout& l) {
             asAe1(b, l);
             setCrc(b, l, 0);
         },
         kPassword, true, false},
        // As 7-Zip writes them: the MAC alone authenticates.
        {"AE-2 with CRC 0", [&](std::string& b, const Layout& l) { setCrc(b, l, 0); }, kPassword,
         true, true},
        {"AE-2 with a wrong CRC", [&](std::string& b, const Layout& l) { setCrc(b, l, crc ^ 1); },
         kPassword, true, false},
        {"the MAC changed",
         [](std::string& b, const Layout& l) { b[l.dataAt + l.dataSize - 1] ^= 0x01; }, kPassword,
         true, false},
        {"the encrypted data changed near its end",
         [](std::string& b, const Layout& l) { b[l.dataAt + l.dataSize - 20] ^= 0x01; }, kPassword,
         true, false},
        {"a wrong password", {}, "not it", false, false},
        {"a wrong password past the verifier",
         [&](std::string& b, const Layout& l) {
             b.replace(l.dataAt + 16, 2, verifierOf(b, l, "not it"));
         },
         "not it", true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(WriteSingleMemberZip(m_path, "data.bin", data, kPassword, ZipEncryption::Aes256,
                                         nullptr));
        std::string bytes;
        {
            std::ifstream in(m_path, std::ios::binary);
            bytes.assign(std::istreambuf_iterator<char>(in), {});
        }
        const Layout layout(bytes);
        ASSERT_EQ(layout.aesVersionAt.size(), 2u);
        ASSERT_EQ(bytes[layout.aesVersionAt[0]], 2) << "our writer writes AE-2";
        if (c.change)
            c.change(bytes, layout);
        std::ofstream(m_path, std::ios::binary | std::ios::trunc) << bytes;

        const Read read = ReadMember(m_path, c.password);
        EXPECT_EQ(read.opened, c.opens);
        EXPECT_EQ(read.whole, c.whole);
        if (c.whole) {
            EXPECT_TRUE(read.data == data);
        } else {
            EXPECT_LT(read.data.size(), data.size()) << "the last bytes never arrive";
            if (!read.opened) {
                EXPECT_EQ(read.error, ZipError::WrongPassword);
            }
        }
    }
}

}  // namespace

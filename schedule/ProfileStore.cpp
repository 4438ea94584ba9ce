// CProfileStore over the private profile functions.
#include "ProfileStore.h"

#include <cstdio>
#include <utility>

#include "PrivateProfile.h"

namespace {
constexpr unsigned kStringBufferSize = 4096;
constexpr std::size_t kIntBufferSize = 16;
}  // namespace

CProfileStore::CProfileStore(std::string iniFile) : m_strIniFile(std::move(iniFile)) {}

bool CProfileStore::WriteInt(const char* section, const char* key, int value) {
    char text[kIntBufferSize];
    std::snprintf(text, sizeof text, "%d", value);
    return WritePrivateProfileStringA(section, key, text, m_strIniFile);
}

bool CProfileStore::WriteString(const char* section, const char* key, const char* value) {
    return WritePrivateProfileStringA(section, key, value, m_strIniFile);
}

int CProfileStore::ReadInt(const char* section, const char* key, int defaultValue) {
    return GetPrivateProfileIntA(section, key, defaultValue, m_strIniFile);
}

std::string CProfileStore::ReadString(const char* section, const char* key,
                                      const char* defaultValue) {
    std::string buffer(kStringBufferSize, '\0');
    const auto length =
        GetPrivateProfileStringA(section, key, defaultValue != nullptr ? defaultValue : "",
                                 buffer.data(), kStringBufferSize, m_strIniFile);
    buffer.resize(length);
    return buffer;
}

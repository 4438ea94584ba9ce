// Reads the package password setting.
#include "PackagePassword.h"

#include "PrivateProfile.h"

std::string ReadPackagePassword(const std::string& iniPath) {
    char buffer[4096];
    GetPrivateProfileStringA("Main", "PackagePassword", "", buffer, sizeof buffer, iniPath);
    // An unreadable file leaves the buffer empty too, so it gives the default without an error.
    if (buffer[0] == '\0')
        return kDefaultPackagePassword;
    return buffer;
}

// Key names and the package password setting.
#include "Settings.h"

#include "ProfileStore.h"

namespace settings {

std::string FileKey(int n) {
    return "File" + std::to_string(n);
}

std::string PositionKey(int n) {
    return "Position" + std::to_string(n);
}

std::string PackagePassword(CProfileStore& store) {
    std::string password = store.ReadString(kSection, kPackagePassword, "");
    return password.empty() ? kDefaultPackagePassword : password;
}

}  // namespace settings

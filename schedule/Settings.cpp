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

int Interval(CProfileStore& store, int nMin, int nMax, int nDefault) {
    // Read as text: the profile's numbers are atoi's, which take "30 min" as 30 and "abc" as 0.
    const std::string text = store.ReadString(kSection, kInterval, "");
    if (text.empty() || text.size() > 9 ||
        text.find_first_not_of("0123456789") != std::string::npos) {
        return nDefault;
    }
    const int value = std::stoi(text);
    return value >= nMin && value <= nMax ? value : nDefault;
}

bool StartShowing(CProfileStore& store) {
    return store.ReadInt(kSection, kStartShowing, 0) == 1;
}

std::string PackagePassword(CProfileStore& store) {
    std::string password = store.ReadString(kSection, kPackagePassword, "");
    return password.empty() ? kDefaultPackagePassword : password;
}

}  // namespace settings

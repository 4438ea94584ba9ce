// The program folder, read from /proc/self/exe.
#include "ProgramFolder.h"

#include <filesystem>
#include <system_error>

std::string ProgramFile() {
    std::error_code error;
    const std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", error);
    return error ? std::string() : exe.string();
}

std::string GetProgramFolder() {
    const std::string exe = ProgramFile();
    if (exe.empty())
        return ".";
    return std::filesystem::path(exe).parent_path().string();
}

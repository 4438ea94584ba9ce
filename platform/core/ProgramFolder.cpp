// The program folder, read from /proc/self/exe.
#include "ProgramFolder.h"

#include <filesystem>
#include <system_error>

std::string GetProgramFolder() {
    std::error_code error;
    const std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", error);
    // A failed read yields the relative ".", which leaves later lookups to the current working
    // directory.
    if (error)
        return ".";
    return exe.parent_path().string();
}

// The package tool's commands, callable in-process so tests need not spawn it.
#pragma once

#include <iosfwd>
#include <string>
#include <vector>

// Exit codes, as shells and scripts expect them.
inline constexpr int kExitOk = 0;
inline constexpr int kExitFailure = 1;
inline constexpr int kExitUsage = 2;

// Runs `tavolix-pack` with its arguments (without the program name).
int RunPackTool(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

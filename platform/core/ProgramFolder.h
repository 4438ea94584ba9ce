// Where the program's own file lives; packages are looked for beside it.
#pragma once

#include <string>

// The folder of the running program's file, without a trailing slash.
std::string GetProgramFolder();

// The running program's file itself (/proc/self/exe resolved); empty when it cannot be read.
std::string ProgramFile();

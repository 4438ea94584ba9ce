// Where the program's own file lives; packages are looked for beside it.
#pragma once

#include <string>

// The folder of the running program's file, without a trailing slash.
std::string GetProgramFolder();

// The process's arguments as UTF-8 strings, program path first.
#pragma once

#include <string>
#include <vector>

// Converted from UTF-16 with the UTF-8 code page, so that non-ASCII folder
// names survive; ASCII arguments are unchanged.
std::vector<std::string> processArguments();

// A folder named relative to the current directory (the start folder, until
// the host makes the project folder current) as a full path. Full and rooted
// names ("C:\game", "\game", "/game") and an empty one come back as they are,
// and so does a name the system cannot complete.
std::string fullPathOfFolder(const std::string& folder);

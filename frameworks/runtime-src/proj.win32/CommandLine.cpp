#include "proj.win32/CommandLine.h"

#include "proj.win32/TextConversion.h"
#include "proj.win32/Win32.h"

#include <cstdlib>

std::vector<std::string> processArguments() {
    std::vector<std::string> args;
    if (!__wargv) return args;  // only filled for a -municode program; never trust it blindly
    args.reserve(static_cast<size_t>(__argc));
    for (int i = 0; i < __argc; ++i) {
        args.push_back(wideToUtf8(__wargv[i]));
    }
    return args;
}

namespace {

bool isSlash(char c) { return c == '\\' || c == '/'; }

// "project", ".\project", "..\x" and the drive-relative "D:x"; not
// "D:\x", "\x", "\\server\share" or "/x".
bool isRelativeFolder(const std::string& folder) {
    if (isSlash(folder[0])) return false;
    const bool drive = folder.size() >= 2 && folder[1] == ':';
    return !(drive && folder.size() >= 3 && isSlash(folder[2]));
}

}  // namespace

std::string fullPathOfFolder(const std::string& folder) {
    if (folder.empty() || !isRelativeFolder(folder)) return folder;
    const std::wstring wide = utf8ToWide(folder);
    const DWORD needed = ::GetFullPathNameW(wide.c_str(), 0, nullptr, nullptr);
    if (needed == 0) return folder;
    std::wstring full(needed, L'\0');
    const DWORD written = ::GetFullPathNameW(wide.c_str(), needed, &full[0], nullptr);
    if (written == 0 || written >= needed) return folder;
    full.resize(written);
    return wideToUtf8(full.c_str());
}

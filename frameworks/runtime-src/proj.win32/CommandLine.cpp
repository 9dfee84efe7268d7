#include "proj.win32/CommandLine.h"

#include "platform/LongPath.h"
#include "proj.win32/TextConversion.h"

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
    const std::wstring full = cocos2d::fs::fullPathName(utf8ToWide(folder));
    return full.empty() ? folder : wideToUtf8(full);
}

#include "platform/LongPath.h"

#include "platform/Windows_win.h"

namespace cocos2d {
namespace fs {

namespace {

// "\\?\" and "\\.\" (and the forward-slash spellings GetFullPathNameW turns
// into them), "\??\": names the system takes as they are. Prefixing one again
// would make it a network path.
bool isDeviceOrLongForm(const std::wstring& p) {
    if (p.size() < 4) return false;
    const bool sep0 = p[0] == L'\\' || p[0] == L'/';
    const bool sep1 = p[1] == L'\\' || p[1] == L'/';
    const bool sep3 = p[3] == L'\\' || p[3] == L'/';
    if (sep0 && sep1 && (p[2] == L'?' || p[2] == L'.') && sep3) return true;
    return p.compare(0, 4, L"\\??\\") == 0;
}

} // namespace

std::wstring fullPathName(const std::wstring& path) {
    // Asked first with room for a usual path, never with none: for a name
    // relative to another drive's current folder ("D:x"), wine writes that
    // folder's trailing "\" past a buffer too small for it, into the heap.
    std::wstring full(MAX_PATH, L'\0');
    for (int attempt = 0; attempt < 3; ++attempt) {
        const DWORD size = static_cast<DWORD>(full.size());
        const DWORD written = ::GetFullPathNameW(path.c_str(), size, &full[0], nullptr);
        if (written == 0) return std::wstring();
        if (written < size) {
            full.resize(written);
            return full;
        }
        full.assign(written, L'\0');  // the size it needs, its terminator included
    }
    return std::wstring();  // the name kept growing (the current folder changed meanwhile)
}

std::wstring longPathForm(const std::wstring& path) {
    if (path.size() < kLongPathThreshold || isDeviceOrLongForm(path)) return path;
    const std::wstring full = fullPathName(path);
    if (full.empty()) return path;
    if (isDeviceOrLongForm(full)) return full;
    if (full.size() >= 2 && full[0] == L'\\' && full[1] == L'\\') return L"\\\\?\\UNC\\" + full.substr(2);
    return L"\\\\?\\" + full;
}

} // namespace fs
} // namespace cocos2d

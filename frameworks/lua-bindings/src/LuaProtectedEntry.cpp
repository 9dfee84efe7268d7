/*
 * Runs an engine entry's body under lua_cpcall and, on failure, logs the error object as text
 * without allocating, then pops it.
 */
#include "LuaProtectedEntry.h"

#include "base/CCConsole.h"

#include <cstdio>

namespace cocos2d {

const char* luaErrorText(lua_State* L) {
    if (lua_type(L, -1) == LUA_TSTRING) return lua_tostring(L, -1);
    if (lua_type(L, -1) == LUA_TNUMBER) {
        static char number[32];  // main thread only, like the state
        std::snprintf(number, sizeof number, "%.14g", lua_tonumber(L, -1));
        return number;
    }
    return "(error object is not a string)";
}

bool callLuaProtected(lua_State* L, lua_CFunction body, void* data) {
    if (lua_cpcall(L, body, data) == 0) return true;
    log("[LUA ERROR] %s", luaErrorText(L));
    // lua_cpcall leaves the error object on top; popping it restores the caller's stack.
    lua_pop(L, 1);
    return false;
}

} // namespace cocos2d

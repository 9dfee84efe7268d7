#include "proj.win32/LuaProtectedCall.h"

#include "cocos2d.h"

bool runLuaProtected(lua_State* L, const char* what, lua_CFunction body, void* data) {
    if (lua_cpcall(L, body, data) == 0) return true;
    // Read without converting: lua_tostring turns a number into a string,
    // an allocation that may collect, outside any protection now.
    switch (lua_type(L, -1)) {
    case LUA_TSTRING:
        cocos2d::log("[LUA ERROR] %s that bai: %s", what, lua_tostring(L, -1));
        break;
    case LUA_TNUMBER:
        cocos2d::log("[LUA ERROR] %s that bai: %.14g", what, lua_tonumber(L, -1));
        break;
    default:
        cocos2d::log("[LUA ERROR] %s that bai: (loi khong phai chuoi)", what);
        break;
    }
    lua_pop(L, 1);
    return false;
}

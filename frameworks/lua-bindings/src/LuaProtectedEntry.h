// Entries from the engine into Lua that run outside any script's own call: a
// scheduler tick, a request's answer, the stack's execute calls. Every Lua API
// call of such an entry runs inside one protected call, pushes included: a
// push may allocate, LuaJIT may take a collection step there, and a __gc
// metamethod that raises in that step would find no handler and end the
// process. Main thread, like the state.
#pragma once

#include "lua.hpp"

namespace cocos2d {

// Runs body(L) under lua_cpcall with data as its light userdata (index 1). An
// error is logged "[LUA ERROR] <message>" and dropped; false then.
bool callLuaProtected(lua_State* L, lua_CFunction body, void* data);

// The text of the error object on top of the stack without allocating (a
// number would be turned into a string in place, which may collect): a
// string's own text, a number formatted apart, else a fixed text. Valid
// while the object is there and until the next call.
const char* luaErrorText(lua_State* L);

} // namespace cocos2d

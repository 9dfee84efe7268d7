// The host's protected calls into Lua: an error is logged with its text and
// the host goes on, whatever the error object is.
#include "proj.win32/LuaProtectedCall.h"

#include "LogHook.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

int callRaise(lua_State* L) {
    lua_getglobal(L, "raise");
    lua_call(L, 0, 0);
    return 0;
}

int collectAll(lua_State* L) {
    lua_gc(L, LUA_GCCOLLECT, 0);
    return 0;
}

class LuaProtectedCallTest : public ::testing::Test {
protected:
    void SetUp() override {
        L = luaL_newstate();
        ASSERT_NE(L, nullptr);
        luaL_openlibs(L);
        cocos2d::setLogHook([this](const std::string& line) { lines.push_back(line); });
    }
    void TearDown() override {
        cocos2d::setLogHook(nullptr);
        lua_close(L);
    }
    void define(const char* chunk) { ASSERT_EQ(luaL_dostring(L, chunk), 0) << lua_tostring(L, -1); }

    lua_State* L = nullptr;
    std::vector<std::string> lines;
};

TEST_F(LuaProtectedCallTest, EachErrorObjectIsLoggedAndDropped) {
    const struct {
        const char* raise;
        const char* line;
    } cases[] = {
        {"function raise() error('bad step', 0) end", "[LUA ERROR] buoc thu that bai: bad step"},
        {"function raise() error(7.5, 0) end", "[LUA ERROR] buoc thu that bai: 7.5"},
        {"function raise() error({}, 0) end", "[LUA ERROR] buoc thu that bai: (loi khong phai chuoi)"},
        {"function raise() end", nullptr},
    };
    for (const auto& c : cases) {
        lines.clear();
        define(c.raise);
        const int top = lua_gettop(L);
        EXPECT_EQ(runLuaProtected(L, "buoc thu", callRaise), c.line == nullptr) << c.raise;
        EXPECT_EQ(lua_gettop(L), top) << c.raise;
        EXPECT_EQ(lines, c.line ? std::vector<std::string>{c.line} : std::vector<std::string>{}) << c.raise;
    }
}

// The call leaves garbage behind whose finalizer raises anywhere but inside
// the call. Reading a number error as text must not allocate: converted in
// place, a collection step would run that finalizer outside any protection,
// and its error would end the host.
TEST_F(LuaProtectedCallTest, ANumberErrorIsReadWithoutRunningAFinalizer) {
    define("inCall = false\n"
           "function raise()\n"
           "  inCall = true\n"
           "  collectgarbage('collect')\n"
           "  getmetatable(newproxy(true)).__gc = function() if not inCall then error('finalizer broke') end end\n"
           "  inCall = false\n"
           "  error(42, 0)\n"
           "end\n"
           "jit.off()\n"
           "collectgarbage('setpause', 0); collectgarbage('setstepmul', 1000000); collectgarbage('collect')\n");
    for (int i = 0; i < 5; ++i) EXPECT_FALSE(runLuaProtected(L, "buoc thu", callRaise));
    EXPECT_EQ(lines, std::vector<std::string>(5, "[LUA ERROR] buoc thu that bai: 42"));
    // The garbage of the last call raises at the next step, inside this call.
    lines.clear();
    EXPECT_FALSE(runLuaProtected(L, "buoc sau", collectAll));
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find("buoc sau that bai: "), std::string::npos) << lines[0];
    EXPECT_NE(lines[0].find("finalizer broke"), std::string::npos) << lines[0];
}

}  // namespace

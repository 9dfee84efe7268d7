// LuaStack: which file runs, decryption, load errors, print and calls.
#include "scripting/lua-bindings/manual/CCLuaStack.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

using testing_support::encryptScript;
using testing_support::evalString;
using testing_support::GameFolder;
using testing_support::KeyedStack;
using testing_support::LogCapture;

namespace {

// Fixture: each test gets a fresh GameFolder for script files and a KeyedStack whose LuaStack and
// lua_State the tests drive directly. `stack` and `L` are bound from `keyed`, so they must stay
// declared after it to be initialised from a constructed member.
class LuaStackTest : public ::testing::Test {
protected:
    // Encrypts with the same key and sign the keyed stack was given, so the bytes decrypt when the
    // stack loads them.
    std::string encrypted(const std::string& source) const {
        return encryptScript(source, KeyedStack::kKey, KeyedStack::kSign);
    }
    // Evaluates "return <name>", so `name` may be any expression; "tostring(ran)" turns an unset
    // global into the string "nil".
    std::string global(const char* name) { return evalString(L, std::string("return ") + name); }

    GameFolder folder;
    KeyedStack keyed;
    cocos2d::LuaStack& stack = keyed.stack;
    lua_State* L = keyed.L;
};

// With both files present, all three spellings run the .luac. The result 7 and `which == 'luac'`
// tell it apart from the plain file, which would give 1 and 'lua'.
TEST_F(LuaStackTest, LuacWinsOverLuaWhateverExtensionIsAsked) {
    folder.write("src/main.lua", "which = 'lua'; return 1");
    folder.write("src/main.luac", encrypted("which = 'luac'; return 7"));
    for (const char* name : {"src/main", "src/main.lua", "src/main.luac"}) {
        SCOPED_TRACE(name);
        // Clearing the marker before each spelling keeps one pass from passing on the value the
        // previous pass left behind.
        EXPECT_EQ(evalString(L, "which = nil"), "");
        EXPECT_EQ(stack.executeScriptFile(name), 7);
        EXPECT_EQ(global("which"), "luac");
    }
}

TEST_F(LuaStackTest, LuaRunsWhenThereIsNoLuac) {
    folder.write("src/main.lua", "which = 'lua'; return true");
    // The chunk returns true, and executeScriptFile reports that boolean result as 1.
    EXPECT_EQ(stack.executeScriptFile("src/main.lua"), 1);
    EXPECT_EQ(global("which"), "lua");
}

TEST_F(LuaStackTest, MissingScriptIsLoggedAndGivesZero) {
    LogCapture log;
    const int top = lua_gettop(L);
    // A missing file gives 0, logs an error line and leaves the stack height unchanged.
    EXPECT_EQ(stack.executeScriptFile("src/absent.lua"), 0);
    EXPECT_TRUE(log.contains("[LUA ERROR]")) << "no error line for a missing script";
    EXPECT_EQ(lua_gettop(L), top);
}

TEST_F(LuaStackTest, CorruptedLuacIsALoadErrorAndNeverRuns) {
    const std::string good = encrypted("ran = true; return 5");
    std::string badLength = good;
    badLength[badLength.size() - 1] ^= 0x5a;  // garbles the deciphered length word
    const struct {
        const char* name;
        std::string bytes;
    } cases[] = {
        {"cut by one word", good.substr(0, good.size() - 4)},
        {"cut inside a word", good.substr(0, good.size() - 2)},
        {"bad length word", badLength},
        {"wrong key", encryptScript("ran = true; return 5", "not the key", KeyedStack::kSign)},
        {"sign and nothing else", KeyedStack::kSign},
    };
    // Every case rewrites the same file and asks for it without an extension. The load must give
    // 0, and `ran` must stay nil, showing the chunk never ran. Exactly one load error line must
    // name the absolute .luac path, and nothing may be left on the stack.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        folder.write("src/broken.luac", c.bytes);
        LogCapture log;
        const int top = lua_gettop(L);
        EXPECT_EQ(stack.executeScriptFile("src/broken"), 0);
        EXPECT_EQ(global("tostring(ran)"), "nil");
        const auto errors = log.matching("[LUA ERROR] load \"");
        // ASSERT rather than EXPECT, so errors[0] below is never read from an empty vector.
        ASSERT_EQ(errors.size(), 1u);
        EXPECT_NE(errors[0].find(folder.absolute("src/broken.luac")), std::string::npos) << errors[0];
        EXPECT_EQ(lua_gettop(L), top);
    }
}

TEST_F(LuaStackTest, OnlyAChunkThatStartsWithTheWholeSignIsDecrypted) {
    const struct {
        const char* name;
        std::string chunk;
        bool loads;
        const char* result;  // value of `got` after running
        int size = -1;       // bytes of chunk passed, -1 for all
    } cases[] = {
        {"plain source", "got = 'plain'", true, "plain"},
        {"sign text later in the chunk", "got = 'TSIGN!'", true, "TSIGN!"},
        {"encrypted", encrypted("got = 'secret'"), true, "secret"},
        {"encrypted source with a BOM", encrypted("\xEF\xBB\xBFgot = 'bom inside'"), true, "bom inside"},
        {"plain source with a BOM", "\xEF\xBB\xBFgot = 'bom'", true, "bom"},
        // Only the first 3 bytes belong to the chunk; the sign may not be matched
        // against the bytes that follow it in memory, so it is plain (and bad) Lua.
        {"prefix of the sign", encrypted("got = 'overread'"), false, "nil", 3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        evalString(L, "got = nil");
        LogCapture log;
        const int top = lua_gettop(L);
        // A size of -1 means the whole string. The prefix case passes 3, so only the first three
        // bytes of an encrypted chunk are offered.
        const int size = c.size >= 0 ? c.size : static_cast<int>(c.chunk.size());
        const int status = stack.luaLoadBuffer(L, c.chunk.data(), size, "chunk");
        // Success pushes the compiled function and failure pushes the error message. The branches
        // below consume that one value: executeFunction(0) calls and pops the function, and
        // lua_pop drops the message, which the final height check relies on.
        ASSERT_EQ(lua_gettop(L), top + 1) << "one value pushed either way";
        if (c.loads) {
            EXPECT_EQ(status, 0) << lua_tostring(L, -1);
            stack.executeFunction(0);
        } else {
            EXPECT_NE(status, 0);
            EXPECT_TRUE(log.contains("[LUA ERROR] load \"chunk\""));
            // Only a chunk routed to decryption would log about "decrypt". Its absence shows the
            // three-byte prefix went straight to the Lua parser.
            EXPECT_FALSE(log.contains("decrypt")) << "treated as encrypted";
            lua_pop(L, 1);
        }
        EXPECT_EQ(global("tostring(got)"), c.result);
        EXPECT_EQ(lua_gettop(L), top);
    }
}

TEST_F(LuaStackTest, ClearedKeyLoadsEncryptedFilesAsPlainBytes) {
    folder.write("src/main.luac", encrypted("which = 'luac'"));
    // Null pointers with zero lengths clear both key and sign. The encrypted bytes are then parsed
    // as Lua, fail, and the script never runs.
    stack.setXXTEAKeyAndSign(nullptr, 0, nullptr, 0);
    LogCapture log;
    EXPECT_EQ(stack.executeScriptFile("src/main"), 0);
    EXPECT_EQ(global("tostring(which)"), "nil");
    EXPECT_TRUE(log.contains("[LUA ERROR] load"));
}

// release_print joins its arguments with tabs, uses __tostring where a metatable gives one, and
// logs exactly one line with the "[LUA-print] " prefix, even with no arguments. The '100%s %d'
// case shows the text is not used as a format string. Plain print with similar arguments logs
// nothing.
TEST_F(LuaStackTest, ReleasePrintLogsOneLineAndPrintIsSilent) {
    const struct {
        const char* call;
        const char* line;
    } cases[] = {
        {"release_print('game started')", "[LUA-print] game started"},
        {"release_print('a', 1, nil, true, false)", "[LUA-print] a\t1\tnil\ttrue\tfalse"},
        {"release_print()", "[LUA-print] "},
        {"release_print(setmetatable({}, {__tostring = function() return 'obj' end}))", "[LUA-print] obj"},
        {"release_print('100%s %d')", "[LUA-print] 100%s %d"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.call);
        LogCapture log;
        EXPECT_EQ(stack.executeString(c.call), 0);
        EXPECT_EQ(log.lines(), std::vector<std::string>{c.line});
    }
    LogCapture log;
    stack.executeString("print('hidden', 1, {})");
    EXPECT_TRUE(log.lines().empty());
}

// A number comes back as its value and true as 1. A runtime error logs one line and gives 0. An
// undefined name and a global that is not a function both give 0 with the same "does not represent
// a Lua function" line.
TEST_F(LuaStackTest, ExecuteGlobalFunctionCallsOnlyFunctions) {
    stack.executeString("function five() return 5 end; function yes() return true end; "
                        "function boom() error('boom') end; notAFunction = 3");
    const struct {
        const char* name;
        int result;
        const char* logged;  // fragment of the one log line, or nullptr for none
    } cases[] = {
        {"five", 5, nullptr},
        {"yes", 1, nullptr},
        {"boom", 0, "[LUA ERROR] "},
        {"applicationOnDeactive", 0, "[LUA ERROR] name 'applicationOnDeactive' does not represent a Lua function"},
        {"notAFunction", 0, "[LUA ERROR] name 'notAFunction' does not represent a Lua function"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        LogCapture log;
        const int top = lua_gettop(L);
        EXPECT_EQ(stack.executeGlobalFunction(c.name), c.result);
        // The stack must balance after every outcome, including errors raised inside the callee.
        EXPECT_EQ(lua_gettop(L), top);
        if (c.logged == nullptr) {
            EXPECT_TRUE(log.lines().empty());
        } else {
            ASSERT_EQ(log.lines().size(), 1u);
            EXPECT_NE(log.lines()[0].find(c.logged), std::string::npos) << log.lines()[0];
        }
    }
}

// Without a __G__TRACKBACK__ global, the stack logs the error itself. Once a handler by that name
// exists, it receives the error message, and the stack adds no line of its own.
TEST_F(LuaStackTest, TracebackHandlerReceivesTheErrorAndReportsItself) {
    stack.executeString("function boom() error('boom') end");
    {
        LogCapture log;
        EXPECT_EQ(stack.executeGlobalFunction("boom"), 0);
        ASSERT_EQ(log.lines().size(), 1u);
        EXPECT_NE(log.lines()[0].find("boom"), std::string::npos);
    }
    stack.executeString("function __G__TRACKBACK__(msg) handled = 'handled: ' .. msg; return msg end");
    LogCapture log;
    const int top = lua_gettop(L);
    EXPECT_EQ(stack.executeGlobalFunction("boom"), 0);
    EXPECT_EQ(lua_gettop(L), top);
    EXPECT_NE(global("handled").find("handled: "), std::string::npos);
    EXPECT_NE(global("handled").find("boom"), std::string::npos);
    EXPECT_TRUE(log.lines().empty()) << "the handler reports the error, not the stack";
}

// executeFunction(n) expects the function with its n arguments above it and pops all of them:
// add(2, 40) gives 42. A non-function on top still gives 0, logs an error and is popped.
TEST_F(LuaStackTest, ExecuteFunctionPassesArgumentsAndBalancesTheStack) {
    const int top = lua_gettop(L);
    stack.executeString("function add(a, b) return a + b end");
    lua_getglobal(L, "add");
    lua_pushnumber(L, 2);
    lua_pushnumber(L, 40);
    EXPECT_EQ(stack.executeFunction(2), 42);
    EXPECT_EQ(lua_gettop(L), top);

    LogCapture log;
    lua_pushnumber(L, 1);  // not a function
    EXPECT_EQ(stack.executeFunction(0), 0);
    EXPECT_EQ(lua_gettop(L), top);
    EXPECT_TRUE(log.contains("[LUA ERROR]"));
}

// A game in strict mode: reading a global it never defined raises. The
// stack's own lookups (the traceback handler, the named global) must stay
// inside the call's protection, whoever calls it: the engine's handlers do
// so from outside any script.
TEST_F(LuaStackTest, LookupsThatRaiseAreLoggedNotFatal) {
    // `add` is defined before the __index hook goes in, so the later lookups of it succeed. Every
    // other missing global read afterwards raises "undefined global <name>", including the stack's
    // search for __G__TRACKBACK__.
    ASSERT_EQ(evalString(L, "function add(a, b) return a + b end\n"
                            "setmetatable(_G, {__index = function(_, k) error('undefined global ' .. k, 2) end})\n"
                            "return 'strict'"),
              "strict");
    const int top = lua_gettop(L);
    const struct {
        const char* name;
        std::function<int()> call;
    } cases[] = {
        {"global function", [&] { return stack.executeGlobalFunction("applicationOnActive"); }},
        {"string", [&] { return stack.executeString("return 1"); }},
        {"pushed function", [&] {
             lua_getglobal(L, "add");  // defined: no error here
             lua_pushnumber(L, 1);
             lua_pushnumber(L, 2);
             return stack.executeFunction(2);
         }},
    };
    // In each case a lookup raises inside the call. The result must be 0, with exactly one line
    // that starts with "[LUA ERROR] " and carries the strict-mode message, and the stack left as
    // found.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        LogCapture log;
        EXPECT_EQ(c.call(), 0);
        EXPECT_EQ(lua_gettop(L), top);
        ASSERT_EQ(log.lines().size(), 1u);
        EXPECT_EQ(log.lines()[0].rfind("[LUA ERROR] ", 0), 0u) << log.lines()[0];
        EXPECT_NE(log.lines()[0].find("undefined global"), std::string::npos) << log.lines()[0];
    }
    // The handler found: the same calls work again.
    ASSERT_EQ(evalString(L, "rawset(_G, '__G__TRACKBACK__', function(m) return m end); return 'ok'"), "ok");
    // With the handler now present, the same calls succeed: the string returns 4 and add(1, 2)
    // returns 3, still with a balanced stack.
    EXPECT_EQ(stack.executeString("return 4"), 4);
    lua_getglobal(L, "add");
    lua_pushnumber(L, 1);
    lua_pushnumber(L, 2);
    EXPECT_EQ(stack.executeFunction(2), 3);
    EXPECT_EQ(lua_gettop(L), top);
}

// executeString returns the chunk's numeric result, here 3. A syntax error gives 0 and logs an
// error line.
TEST_F(LuaStackTest, ExecuteStringReportsSyntaxErrors) {
    LogCapture log;
    EXPECT_EQ(stack.executeString("return 3"), 3);
    EXPECT_EQ(stack.executeString("this is not lua"), 0);
    EXPECT_TRUE(log.contains("[LUA ERROR]"));
}

} // namespace

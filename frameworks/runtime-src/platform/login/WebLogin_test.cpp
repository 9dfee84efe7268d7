// The web logins end to end, driven from Lua as the game calls them, with the
// test double of "WebView2Loader.dll" beside the executable raising the
// navigations a sign-in page would make.
#include "platform/storage/LoginStore.h"
#include "platform/login/LoginTestSupport.h"
#include "platform/login/Nonce.h"
#include "platform/storage/StorageTestSupport.h"

#include "proj.win32/TextConversion.h"
#include "proj.win32/Win32.h"

#include "LogHook.h"
#include "WebView2Double.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <set>
#include <string>
#include <vector>

namespace {

using logintest::DispatchLua;
using logintest::base64Url;
using logintest::idToken;

// The site root with a trailing slash, so page names append directly: kUserSite + "pay.php?u=1" is
// the full page URL the tests compare against.
const std::string kUserSite = std::string("https://") + USER_SITE_HOST + "/";

// Each test gets a freshly set-up double of the web view loader, a writable storage folder for the
// login file, and a Lua state in which zavu_native is called the way the game calls it.
class WebLoginTest : public ::testing::Test {
protected:
    void SetUp() override {
        // An ASSERT in SetUp ends the test at once, so no case runs against a loader that did not
        // load.
        ASSERT_TRUE(api_.load()) << "WebView2Loader.dll (the double) beside the test executable";
        api_.reset();
        api_.setDelivery(0);  // completions inside the creating call: no pumping needed
        // Navigations are raised by hand through navigateTo and raiseNavigationCompleted, so a
        // test sees only the page changes it makes itself.
        api_.setAutoNavigation(0);
        // Creation of both the environment and the controller succeeds by default;
        // MissingWebViewFailsInsideTheCall overrides the environment to fail.
        api_.scriptEnvironment(WV2D_ENV_SUCCEED, S_OK);
        api_.scriptController(WV2D_CONTROLLER_SUCCEED, S_OK);
    }
    void TearDown() override {
        // A fresh window for the next test; a login still waiting is dropped.
        if (HWND w = webWindow()) ::DestroyWindow(w);
        // Messages posted while the window is destroyed are handled here, before the double's rule
        // check and before the next test starts.
        pump();
        // Every test also checks the COM rules this way, without asserting on them itself.
        for (const std::wstring& breach : api_.violations()) ADD_FAILURE() << "COM rule broken: " << wideToUtf8(breach);
    }

    HWND webWindow() {
        // The double keeps the parent handle after the window is gone, so IsWindow decides: a
        // closed or destroyed window gives nullptr.
        HWND w = api_.parentWindow();
        return w && ::IsWindow(w) ? w : nullptr;
    }
    // Drains the calling thread's queue without waiting, so results posted to the message loop
    // reach Lua before a test reads them.
    static void pump() {
        MSG message;
        while (::PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) ::DispatchMessageW(&message);
    }
    // 1 when the view's navigation was cancelled (intercepted).
    int navigateTo(const std::string& url) {
        // The double reports whether the handler cancelled the navigation; the pump that follows
        // delivers any result the cancellation posted.
        const int cancelled = api_.raiseNavigationStarting(utf8ToWide(url).c_str());
        pump();
        return cancelled;
    }
    void closeWindow() {
        // An ASSERT in a void helper returns only from the helper; the calling test goes on with a
        // failure recorded.
        ASSERT_NE(webWindow(), nullptr);
        ::SendMessageW(webWindow(), WM_CLOSE, 0, 0);
        pump();
    }
    std::vector<std::string> navigations() {
        std::vector<std::string> urls;
        for (const std::wstring& line : api_.log()) {
            if (line.rfind(L"Navigate ", 0) == 0) urls.push_back(wideToUtf8(line.substr(9)));
        }
        return urls;
    }
    std::string start(const char* method) {
        // The method name is pasted into the chunk, which passes cb() as the callback argument;
        // the returned text is what the call returned, "true" in every case here.
        return lua_.run(std::string("return zavu_native('PlatformQolavi', '") + method + "', cb())");
    }

    WebView2DoubleApi api_;
    // The login file, zavu_login.txt, is written under this folder's path.
    storagetest::WritableFolder folder_{"weblogin"};
    DispatchLua lua_;
};

// One login road: the method to call, the page it must open under kUserSite, the callback prefix
// it intercepts, and the saved method name and token key it writes; otherTokenKey is the other
// road's key, which must survive the save.
struct RoadCase {
    const char* method;
    const char* page;
    const char* prefix;
    const char* savedMethod;
    const char* tokenKey;
    const char* otherTokenKey;
};

TEST_F(WebLoginTest, TelegramAndGoogleRoadsSaveMethodAndTokenInTheProtectedFile) {
    const RoadCase roads[] = {
        {"loginTelegram", "tglogin.php?from=app", "zavu://tgdone", "telegram", "tg_rt", "gg_rt"},
        {"loginGoogle", "glogin.php?from=app", "zavu://gdone", "google", "gg_rt", "tg_rt"},
    };
    // Both roads run in one fixture, so the second sees the first one's file; results are cleared
    // and the other road's token is planted before each road starts.
    for (const RoadCase& road : roads) {
        SCOPED_TRACE(road.method);
        lua_.run("results = {}");
        setSavedLoginValue(road.otherTokenKey, "other-token");
        EXPECT_EQ(start(road.method), "true");
        // The call returns "true" at once, and the callback waits for a navigation.
        EXPECT_TRUE(lua_.results().empty()) << "nothing until the page answers";
        ASSERT_FALSE(navigations().empty());
        EXPECT_EQ(navigations().back(), kUserSite + road.page);

        EXPECT_EQ(navigateTo(kUserSite + "tglogin-step2.php?x=1"), 0) << "other pages load normally";
        // Query values are percent- and plus-decoded: sign=ab%2Bc gives "ab+c" and rt=x+y gives "x
        // y". The result reads success|userid|sign|timestamp|userid, so userid 7 appears twice.
        EXPECT_EQ(navigateTo(std::string(road.prefix) + "?code=1000&userid=7&sign=ab%2Bc&timestamp=9&rt=x+y"), 1);
        EXPECT_EQ(lua_.results(), (std::vector<std::string>{"success|7|ab+c|9|7"}));
        EXPECT_EQ(getSavedLoginValue("method"), road.savedMethod);
        EXPECT_EQ(getSavedLoginValue(road.tokenKey), "x y");
        EXPECT_EQ(getSavedLoginValue(road.otherTokenKey), "other-token");

        // Read back by a second hand: the file is the protected blob of these lines.
        std::string plain;
        // The file is decrypted independently of the login code; 0 means success, and plain
        // receives the key=value lines.
        ASSERT_EQ(storagetest::runOutsideDecryption(folder_.path() + "zavu_login.txt", &plain), 0);
        EXPECT_NE(plain.find(std::string("method=") + road.savedMethod), std::string::npos) << plain;
        EXPECT_NE(plain.find(std::string(road.tokenKey) + "=x y"), std::string::npos) << plain;
        // The raw bytes on disk must not contain the decoded token.
        EXPECT_EQ(storagetest::readFile(folder_.path() + "zavu_login.txt").find("x y"), std::string::npos)
            << "the token is not in clear on disk";

        // After a login has been answered, its prefix is no longer watched: the repeat returns 0
        // and no second result arrives.
        EXPECT_EQ(navigateTo(std::string(road.prefix) + "?code=1000&userid=8&sign=s"), 0) << "one answer per login";
        EXPECT_EQ(lua_.results().size(), 1u);
    }
}

// savedToken is the tg_rt expected after the case; it is empty where nothing is saved.
struct CallbackUrlCase {
    const char* url;
    const char* result;  // nullptr: not intercepted (closing the window then gives "faild")
    const char* savedToken;
};

TEST_F(WebLoginTest, TelegramCallbackUrls) {
    // code must be exactly 1000 (10000, 100, empty or missing all fail), and userid and sign must
    // be non-empty; timestamp and rt are optional, and an empty timestamp leaves an empty field in
    // the result.
    const CallbackUrlCase cases[] = {
        {"zavu://tgdone?code=1000&userid=7&sign=s&timestamp=9&rt=r", "success|7|s|9|7", "r"},
        {"zavu://tgdone?code=1000&userid=7&sign=s&timestamp=9", "success|7|s|9|7", ""},
        {"zavu://tgdone?code=1000&userid=7&sign=s&timestamp=&rt=", "success|7|s||7", ""},
        {"zavu://tgdone?code=10000&userid=7&sign=s&rt=r", "faild", ""},
        {"zavu://tgdone?code=100&userid=7&sign=s&rt=r", "faild", ""},
        {"zavu://tgdone?code=&userid=7&sign=s&rt=r", "faild", ""},
        {"zavu://tgdone?userid=7&sign=s&rt=r", "faild", ""},
        {"zavu://tgdone?code=1000&userid=&sign=s&rt=r", "faild", ""},
        {"zavu://tgdone?code=1000&userid=7&sign=&rt=r", "faild", ""},
        {"zavu://tgdone?xcode=1000&userid=7&sign=s", "faild", ""},
        {"zavu://tgdone", "faild", ""},
        // "+" and "%" decoding; "#" belongs to the last value.
        {"zavu://tgdone?code=1000&userid=V%C3%A2n+A&sign=a%4&rt=%4G1", "success|V\xC3\xA2n A|a%4||V\xC3\xA2n A", "@1"},
        {"zavu://tgdone?code=1000&userid=7&timestamp=1&sign=s#frag", "success|7|s#frag|1|7", ""},
        {"zavu://tgdone/extra?code=1000&userid=7&sign=s", "success|7|s||7", ""},
        // A token that could not be sent back whole is not saved; the login stands.
        {"zavu://tgdone?code=1000&userid=7&sign=s&timestamp=9&rt=a%00b", "success|7|s|9|7", ""},
        {"zavu://tgdone?code=1000&userid=7&sign=s&timestamp=9&rt=a%0D%0Amethod=x", "success|7|s|9|7", ""},
        // The prefix is compared as written.
        {"ZAVU://TGDONE?code=1000&userid=7&sign=s&rt=r", nullptr, ""},
        {"zavu://gdone?code=1000&userid=7&sign=s&rt=r", nullptr, ""},
    };
    for (const CallbackUrlCase& c : cases) {
        SCOPED_TRACE(c.url);
        lua_.run("results = {}");
        // Both saved values are cleared, so whatever is found afterwards was written by this case
        // alone.
        setSavedLoginValue("method", "");
        setSavedLoginValue("tg_rt", "");
        EXPECT_EQ(start("loginTelegram"), "true");
        const int cancelled = navigateTo(c.url);
        // A URL that is not intercepted reports nothing; closing the window then answers "faild"
        // and ends the login before the next case starts.
        if (!c.result) {
            EXPECT_EQ(cancelled, 0);
            EXPECT_TRUE(lua_.results().empty());
            closeWindow();
            EXPECT_EQ(lua_.results(), (std::vector<std::string>{"faild"}));
            continue;
        }
        EXPECT_EQ(cancelled, 1);
        EXPECT_EQ(lua_.results(), (std::vector<std::string>{c.result}));
        // A success saves the method "telegram"; every "faild" leaves the method empty.
        const bool success = std::string(c.result) != "faild";
        EXPECT_EQ(getSavedLoginValue("method"), success ? "telegram" : "");
        EXPECT_EQ(getSavedLoginValue("tg_rt"), c.savedToken);
    }
}

TEST_F(WebLoginTest, ALoginWithoutACallbackFunctionStillSaves) {
    // The argument is a table holding a string, not a function: the call still returns "true" and
    // the login still saves, but no result is recorded.
    EXPECT_EQ(lua_.run("return zavu_native('PlatformQolavi', 'loginGoogle', {'not a function'})"), "true");
    EXPECT_EQ(navigateTo("zavu://gdone?code=1000&userid=7&sign=s&rt=kept-token"), 1);
    EXPECT_EQ(getSavedLoginValue("method"), "google");
    EXPECT_EQ(getSavedLoginValue("gg_rt"), "kept-token");
    EXPECT_TRUE(lua_.results().empty());
}

TEST_F(WebLoginTest, ClosingTheWindowAnswersFaildOnceAndSavesNothing) {
    setSavedLoginValue("gg_rt", "kept");
    // registryFunctions counts the functions Lua holds by reference; an unchanged count at the end
    // means the callback was released.
    const int before = lua_.registryFunctions();
    EXPECT_EQ(start("loginGoogle"), "true");
    closeWindow();
    // A second close must not answer again: the results still hold a single "faild".
    closeWindow();
    EXPECT_EQ(lua_.results(), (std::vector<std::string>{"faild"}));
    EXPECT_EQ(getSavedLoginValue("method"), "");
    EXPECT_EQ(getSavedLoginValue("gg_rt"), "kept");
    EXPECT_EQ(lua_.registryFunctions(), before);
}

// The window's close hands "faild" over from the message loop, outside any
// call of the script. A collection that runs there, while the result is
// pushed, may call a finalizer that raises: logged, and the host goes on.
TEST_F(WebLoginTest, AFinalizerThatRaisesWhileAResultIsHandedOverIsLogged) {
    std::vector<std::string> log;
    cocos2d::setLogHook([&log](const std::string& line) { log.push_back(line); });
    const int before = lua_.registryFunctions();
    EXPECT_EQ(start("loginGoogle"), "true");
    // A whole cycle at the next allocation, which is the result's string: the
    // garbage below is made after the last cycle ended, and nothing of Lua
    // runs between this chunk and the close.
    EXPECT_EQ(lua_.run("collectgarbage('collect')\n"
                       "collectgarbage('stop')\n"
                       "collectgarbage('setstepmul', 1000000)\n"
                       "local p = newproxy(true)\n"
                       "getmetatable(p).__gc = function() error('finalizer raised') end\n"
                       "p = nil\n"
                       "collectgarbage('restart')"),
              "nil");
    // The close hands "faild" to Lua from the message loop, and the pending cycle runs there with
    // the raising finalizer.
    closeWindow();
    cocos2d::setLogHook(nullptr);
    EXPECT_NE(std::find_if(log.begin(), log.end(),
                           [](const std::string& l) {
                               // The line must start with the host's logged prefix and carry the
                               // finalizer's own message.
                               return l.rfind("[LUA ERROR] tra ket qua cho Lua that bai: ", 0) == 0 &&
                                      l.find("finalizer raised") != std::string::npos;
                           }),
              log.end());
    EXPECT_EQ(lua_.registryFunctions(), before) << "the callback is released all the same";
    // Returns the step multiplier to 200, so later collections in this state are no longer forced
    // to a whole cycle.
    lua_.run("collectgarbage('setstepmul', 200)");
    // The state goes on: the next login is answered as usual.
    lua_.run("results = {}");
    EXPECT_EQ(start("loginGoogle"), "true");
    closeWindow();
    EXPECT_EQ(lua_.results(), (std::vector<std::string>{"faild"}));
}

TEST_F(WebLoginTest, ANewerLoginReplacesTheWaitingOneWhoseCallbackIsReleasedUncalled) {
    const int before = lua_.registryFunctions();
    // A closure given directly records into the global first; holding it takes one registry
    // reference.
    EXPECT_EQ(lua_.run("return zavu_native('PlatformQolavi', 'loginTelegram', {function(r) first = r end})"), "true");
    EXPECT_EQ(lua_.registryFunctions(), before + 1);
    EXPECT_EQ(start("loginGoogle"), "true");
    // The count stays at before + 1: the Telegram reference was dropped when the Google login took
    // its own.
    EXPECT_EQ(lua_.registryFunctions(), before + 1) << "the first callback's reference is released";
    EXPECT_EQ(navigateTo("zavu://tgdone?code=1000&userid=7&sign=s"), 0) << "the Telegram prefix is no longer watched";
    EXPECT_EQ(navigateTo("zavu://gdone?code=1000&userid=8&sign=g&timestamp=2"), 1);
    EXPECT_EQ(lua_.run("return tostring(first)"), "nil");
    EXPECT_EQ(lua_.results(), (std::vector<std::string>{"success|8|g|2|8"}));
    // Answering the Google login releases its reference, which brings the count back to its
    // starting value.
    EXPECT_EQ(lua_.registryFunctions(), before);
}

TEST_F(WebLoginTest, DestroyedWindowDropsTheLoginAndReleasesItsCallback) {
    const int before = lua_.registryFunctions();
    // Destroying the window, unlike WM_CLOSE, answers nothing at all, yet the callback is still
    // released.
    EXPECT_EQ(start("bindTelegram"), "true");
    ASSERT_NE(webWindow(), nullptr);
    ::DestroyWindow(webWindow());
    pump();
    EXPECT_TRUE(lua_.results().empty());
    EXPECT_EQ(lua_.registryFunctions(), before);
}

TEST_F(WebLoginTest, MissingWebViewFailsInsideTheCall) {
    // Environment creation fails at once with E_FAIL, so each method answers "faild" synchronously
    // inside zavu_native: results[1] is already set when the chunk returns, while the call itself
    // still returns "true".
    api_.scriptEnvironment(WV2D_ENV_FAIL_AT_ONCE, E_FAIL);
    const int before = lua_.registryFunctions();
    for (const char* method : {"loginTelegram", "loginGoogle", "getGoogleIdToken", "bindTelegram"}) {
        SCOPED_TRACE(method);
        lua_.run("results = {}");
        EXPECT_EQ(lua_.run(std::string("local r = zavu_native('PlatformQolavi', '") + method +
                           "', cb()); return tostring(r) .. ':' .. tostring(results[1])"),
                  "true:faild");
        EXPECT_EQ(lua_.results().size(), 1u);
    }
    EXPECT_EQ(lua_.registryFunctions(), before);
    EXPECT_EQ(getSavedLoginValue("method"), "");
}

TEST_F(WebLoginTest, LateResultGoesThroughTheMainStateAfterTheCallingCoroutineIsGone) {
    // The coroutine calls zavu_native and finishes, so its status is dead before any answer comes.
    EXPECT_EQ(lua_.run("local co = coroutine.create(function()"
                       "  return zavu_native('PlatformQolavi', 'loginGoogle',"
                       "    {function(r) seen = r; inCoroutine = coroutine.running() ~= nil end})"
                       "end);"
                       "local ok, r = coroutine.resume(co);"
                       "return tostring(ok) .. ':' .. tostring(r) .. ':' .. coroutine.status(co)"),
              "true:true:dead");
    // Two full collections give the dead coroutine time to be collected before the late result
    // arrives.
    lua_.run("collectgarbage('collect'); collectgarbage('collect')");
    EXPECT_EQ(navigateTo("zavu://gdone?code=1000&userid=5&sign=q&timestamp=3"), 1);
    // coroutine.running() returns nil on the main thread, so inCoroutine being false shows the
    // callback ran on the main state.
    EXPECT_EQ(lua_.run("return tostring(seen) .. ':' .. tostring(inCoroutine)"), "success|5|q|3|5:false");
}

std::string percentEncodeColonAndSlash(const std::string& text) {
    std::string out;
    for (char c : text) out += c == ':' ? std::string("%3A") : c == '/' ? std::string("%2F") : std::string(1, c);
    return out;
}

TEST_F(WebLoginTest, GoogleIdTokenRequestAndItsFragment) {
    EXPECT_EQ(start("getGoogleIdToken"), "true");
    ASSERT_EQ(navigations().size(), 1u);
    const std::string url = navigations()[0];
    // Everything up to "nonce=" is fixed, and whatever follows it in the URL is taken as the
    // nonce.
    const std::string expected = std::string("https://") + GOOGLE_AUTH_HOST +
                                 "/o/oauth2/v2/auth?client_id="
                                 "481516234200-qp7xw2mzk4ntr8vhy3jd6lcbs9ef5ga1.oauth-clients.example.test"
                                 "&response_type=id_token&redirect_uri=" +
                                 percentEncodeColonAndSlash(kUserSite + "gcallback.php") +
                                 "&scope=openid%20email&prompt=select_account&nonce=";
    ASSERT_EQ(url.substr(0, expected.size()), expected);
    const std::string nonce = url.substr(expected.size());
    EXPECT_EQ(nonce.size(), 16u);
    // Exactly 16 lowercase hex digits, and nothing after them in the URL.
    EXPECT_EQ(nonce.find_first_not_of("0123456789abcdef"), std::string::npos) << nonce;

    // The callback page's query form stays unintercepted, because the watched prefix ends with
    // "#".
    EXPECT_EQ(navigateTo(kUserSite + "gcallback.php?x=1"), 0) << "the prefix includes the \"#\"";
    // A claim of the sent nonce, among others, with the JSON's "/" escaped.
    const std::string token =
        idToken(R"({"iss":"https:\/\/accounts.example.test","nonce":")" + nonce + R"(","sub":"1"})");
    // Keys before and after id_token are ignored, and the result carries the whole token after
    // "token|".
    EXPECT_EQ(navigateTo(kUserSite + "gcallback.php#state=a&id_token=" + token + "&x=1"), 1);
    EXPECT_EQ(lua_.results(), (std::vector<std::string>{"token|" + token}));

    // Each case is a new request with a nonce of its own, read from its URL.
    const struct {
        const char* name;
        std::function<std::string(const std::string& nonce)> fragment;
    } failing[] = {
        {"no token", [](const std::string&) { return std::string("#"); }},
        {"empty token", [](const std::string&) { return std::string("#id_token="); }},
        {"another key", [](const std::string& n) { return "#xid_token=" + idToken(R"({"nonce":")" + n + "\"}"); }},
        {"no nonce claim", [](const std::string&) { return "#id_token=" + idToken(R"({"sub":"1"})"); }},
        {"another nonce",
         [](const std::string&) { return "#id_token=" + idToken(R"({"nonce":"0123456789abcdef"})"); }},
        {"the nonce as a number", [](const std::string&) { return "#id_token=" + idToken(R"({"nonce":1})"); }},
        {"the nonce in the header only",
         [](const std::string& n) {
             // The nonce is placed in the first segment, with "{}" as the second, so a nonce found
             // outside the payload must not count.
             return "#id_token=" + base64Url(R"({"nonce":")" + n + "\"}") + "." + base64Url("{}") + ".x";
         }},
        {"not of the JWT form", [](const std::string&) { return std::string("#id_token=T.k-1_x"); }},
        {"a payload that is not JSON", [](const std::string&) { return "#id_token=" + idToken("nonce"); }},
        // Hostile pages: deep nesting (a recursive parse overflows the stack) and
        // a payload no real token has, even one that carries the sent nonce.
        {"50 000 nested arrays",
         [](const std::string&) { return "#id_token=" + idToken(std::string(50000, '[')); }},
        {"a payload past any real token's size",
         [](const std::string& n) {
             return "#id_token=" + idToken(R"({"nonce":")" + n + R"(","pad":")" + std::string(20000, 'a') + "\"}");
         }},
    };
    for (const auto& f : failing) {
        SCOPED_TRACE(f.name);
        lua_.run("results = {}");
        EXPECT_EQ(start("getGoogleIdToken"), "true");
        // The nonce is read back from this request's URL, after the fixed prefix.
        const std::string sent = navigations().back().substr(expected.size());
        ASSERT_EQ(sent.size(), 16u);
        // Every failing fragment is still intercepted, so the view stays on the page, and it
        // answers "faild".
        EXPECT_EQ(navigateTo(kUserSite + "gcallback.php" + f.fragment(sent)), 1);
        EXPECT_EQ(lua_.results(), (std::vector<std::string>{"faild"}));
    }
    EXPECT_EQ(getSavedLoginValue("method"), "") << "an ID token saves nothing";
    EXPECT_EQ(getSavedLoginValue("gg_rt"), "");
}

TEST(NonceTest, SixteenHexDigitsFromTheRandomGenerator) {
    // Made in a tight loop: a clock or a counter would show as repeated or
    // stepping digits; 64 random bits show neither.
    std::set<std::string> nonces, firstHalves, secondHalves;
    // seen[d] collects the distinct characters found at position d across the 64 nonces.
    std::set<char> seen[16];
    for (int i = 0; i < 64; ++i) {
        const std::string n = makeNonce();
        ASSERT_EQ(n.size(), 16u);
        ASSERT_EQ(n.find_first_not_of("0123456789abcdef"), std::string::npos) << n;
        nonces.insert(n);
        firstHalves.insert(n.substr(0, 8));
        secondHalves.insert(n.substr(8));
        for (int d = 0; d < 16; ++d) seen[d].insert(n[d]);
    }
    EXPECT_EQ(nonces.size(), 64u);
    // Each half is 8 hex digits, or 32 bits, so repeats among 64 draws are rare; a clock or
    // counter in one half would collapse its count.
    EXPECT_GT(firstHalves.size(), 60u);
    EXPECT_GT(secondHalves.size(), 60u);
    // More than 4 of the 16 possible digits must appear at each position over 64 draws.
    for (int d = 0; d < 16; ++d) EXPECT_GT(seen[d].size(), 4u) << "digit " << d << " hardly varies";
}

TEST_F(WebLoginTest, TelegramBindingGivesTheTicketAndSavesNothing) {
    // The ticket is taken raw and not decoded, the first ticket wins, and a "#" ends the query, so
    // a ticket placed after it is not read; code must be 1000 and the ticket non-empty.
    const CallbackUrlCase cases[] = {
        {"zavu://tgbind?code=1000&ticket=T", "ticket|T", ""},
        {"zavu://tgbind?code=1000&ticket=T#frag&ticket=U", "ticket|T", ""},
        {"zavu://tgbind?ticket=a%2Bb+c&code=1000", "ticket|a%2Bb+c", ""},  // not decoded
        {"zavu://tgbind?xcode=1000&ticket=T", "faild", ""},
        {"zavu://tgbind?code=1000&ticket=", "faild", ""},
        {"zavu://tgbind?code=1001&ticket=T", "faild", ""},
        {"zavu://tgbind?code=1000#ticket=T", "faild", ""},
    };
    for (const CallbackUrlCase& c : cases) {
        SCOPED_TRACE(c.url);
        lua_.run("results = {}");
        EXPECT_EQ(start("bindTelegram"), "true");
        // Binding opens the same page as the Telegram login, but with from=bindsocial.
        EXPECT_EQ(navigations().back(), kUserSite + "tglogin.php?from=bindsocial");
        // Every bind case is intercepted, whether it yields a ticket or "faild".
        EXPECT_EQ(navigateTo(c.url), 1);
        EXPECT_EQ(lua_.results(), (std::vector<std::string>{c.result}));
    }
    EXPECT_EQ(getSavedLoginValue("method"), "");
    EXPECT_EQ(getSavedLoginValue("tg_rt"), "");
}

TEST_F(WebLoginTest, PayWebViewOpensTheGivenPageAndKeepsItsPackage) {
    // openPayWebView takes the page URL and a package name, and its first navigation is that URL,
    // unchanged.
    EXPECT_EQ(lua_.run("return zavu_native('PlatformQolavi', 'openPayWebView', {'" + kUserSite +
                       "pay.php?u=1', 'pkg.1'})"),
              "true");
    ASSERT_FALSE(navigations().empty());
    EXPECT_EQ(navigations().back(), kUserSite + "pay.php?u=1");
    // The user signs in on the site: the one shop redirect names the package.
    EXPECT_EQ(api_.raiseNavigationCompleted(utf8ToWide(kUserSite + "account.php").c_str()), 0);
    EXPECT_EQ(navigations().back(), kUserSite + "buypackage.shtml?buy=pkg.1");
}

}  // namespace

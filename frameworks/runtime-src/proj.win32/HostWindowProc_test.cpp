/*
 * Checks the host's window procedure from the outside. `copyDataText` must read a `WM_COPYDATA`
 * payload only within its byte count and up to its first NUL. The fixture builds a plain window
 * whose class procedure counts the messages it receives, puts the host procedure in front of it,
 * and records every `APP.EVENT` and `APP.EVENT.DROP` the engine dispatches. Each test sends
 * messages synchronously with `SendMessageW` and then compares the recorded events and counters.
 */
#include "proj.win32/HostWindowProc.h"

#include "AppEvent.h"
#include "PlayerMenuServiceWin.h"
#include "PlayerProtocol.h"
#include "PlayerWin.h"
#include "cocos2d.h"

#include <shlobj.h>  // DROPFILES

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

// `cbData` caps the read: `withoutNul` with size 2 yields "ab". A null pointer with size 8, or any
// pointer with size 0, yields an empty string rather than a read.
TEST(CopyDataText, ReadsWithinTheCopiedBytesUpToTheFirstNul) {
    char withNul[] = {'a', 'b', 'c', '\0', 'x'};
    char withoutNul[] = {'a', 'b', 'c'};  // nothing readable lies past these three bytes
    char empty[] = {'\0'};
    const struct {
        void* data;
        DWORD size;
        const char* text;
    } cases[] = {
        {withNul, sizeof withNul, "abc"},
        {withoutNul, sizeof withoutNul, "abc"},
        {withoutNul, 2, "ab"},
        {empty, sizeof empty, ""},
        {nullptr, 8, ""},
        {withNul, 0, ""},
    };
    for (const auto& c : cases) {
        COPYDATASTRUCT data = {};
        data.dwData = kCopyDataDebugLogLine;
        data.cbData = c.size;
        data.lpData = c.data;
        EXPECT_EQ(copyDataText(data), c.text) << "size " << c.size;
    }
}

// The window procedure in front of a plain window: dropped files and menu
// commands become engine events, and every message still reaches the window.
class HostWindowProcTest : public ::testing::Test {
protected:
    void SetUp() override {
        WNDCLASSEXW wc = {};
        wc.cbSize = sizeof wc;
        wc.lpfnWndProc = &countingProc;
        wc.hInstance = ::GetModuleHandleW(nullptr);
        wc.lpszClassName = L"HostWindowProcTest";
        ::RegisterClassExW(&wc);  // a second registration fails harmlessly
        // Created after the class is registered, so `countingProc` becomes the window's own
        // procedure and the host procedure installed next sits in front of it.
        window = ::CreateWindowExW(0, L"HostWindowProcTest", L"test", WS_OVERLAPPEDWINDOW, 0, 0, 200, 100, nullptr,
                                   nullptr, wc.hInstance, nullptr);
        ASSERT_NE(window, nullptr);
        installHostWindowProc(window);
        // The counters are static and shared by every test, so each test starts from zero here; -1
        // marks a window whose `WM_DESTROY` has not yet been seen.
        seen.clear();
        passedOn = 0;
        closes = 0;
        copyDataKinds.clear();
        acceptedFilesAtDestroy = -1;
        auto* dispatcher = cocos2d::Director::getInstance()->getEventDispatcher();
        for (const char* name : {"APP.EVENT", "APP.EVENT.DROP"}) {
            // The listener casts to `AppEvent`, so each event under these names is expected to be
            // an `AppEvent`; it records name, type, text and user data for the assertions.
            listeners.push_back(dispatcher->addCustomEventListener(name, [](cocos2d::EventCustom* e) {
                auto* app = static_cast<AppEvent*>(e);
                seen.push_back({app->getEventName(), app->getEventType(), app->getDataString(), app->getUserData()});
            }));
        }
    }
    void TearDown() override {
        // Removing the listeners stops a later test's events from landing in this test's records.
        for (auto* l : listeners) cocos2d::Director::getInstance()->getEventDispatcher()->removeEventListener(l);
        listeners.clear();
        ::DestroyWindow(window);
    }

    // A DROPFILES block as the shell hands it over: wide names, a double NUL at the end.
    static HDROP makeDrop(const std::vector<std::wstring>& names) {
        // One unit for the closing NUL of the list, plus each name and its own NUL: {"ab", "c"}
        // needs 1 + 3 + 2 = 6 units.
        size_t units = 1;
        for (const auto& n : names) units += n.size() + 1;
        // `GHND` zero-fills the block, so the NULs after each name and at the end come from the
        // fill; the copy loop only skips over them.
        HGLOBAL memory = ::GlobalAlloc(GHND, sizeof(DROPFILES) + units * sizeof(wchar_t));
        auto* drop = static_cast<DROPFILES*>(::GlobalLock(memory));
        drop->pFiles = sizeof(DROPFILES);
        drop->fWide = TRUE;
        auto* cursor = reinterpret_cast<wchar_t*>(drop + 1);
        for (const auto& n : names) {
            std::copy(n.begin(), n.end(), cursor);
            cursor += n.size() + 1;
        }
        ::GlobalUnlock(memory);
        return static_cast<HDROP>(memory);
    }

    static LRESULT CALLBACK countingProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
        // Only the messages the host turns into events are counted, to prove they still reach the
        // window afterwards.
        if (message == WM_DROPFILES || message == WM_COMMAND) ++passedOn;
        if (message == WM_CLOSE) ++closes;
        if (message == WM_COPYDATA) {
            copyDataKinds.push_back(reinterpret_cast<const COPYDATASTRUCT*>(lParam)->dwData);
            // A distinct answer lets a test tell whether the host returned the window's result for
            // `WM_COPYDATA`.
            return kCopyDataAnswer;
        }
        if (message == WM_DESTROY) {
            // Reads the extended style at `WM_DESTROY` to see whether drag and drop was still on
            // when the window's own procedure ran.
            acceptedFilesAtDestroy = (::GetWindowLongW(hwnd, GWL_EXSTYLE) & WS_EX_ACCEPTFILES) != 0;
        }
        return ::DefWindowProcW(hwnd, message, wParam, lParam);
    }

    struct Seen {
        std::string name;
        int type;
        std::string data;
        void* userData;
    };
    // Static because `countingProc` is a plain callback with no fixture pointer.
    static constexpr LRESULT kCopyDataAnswer = 42;
    static std::vector<Seen> seen;
    static int passedOn;
    static int closes;
    static std::vector<ULONG_PTR> copyDataKinds;
    static int acceptedFilesAtDestroy;
    HWND window = nullptr;
    std::vector<cocos2d::EventListenerCustom*> listeners;
};

std::vector<HostWindowProcTest::Seen> HostWindowProcTest::seen;
int HostWindowProcTest::passedOn = 0;
int HostWindowProcTest::closes = 0;
std::vector<ULONG_PTR> HostWindowProcTest::copyDataKinds;
int HostWindowProcTest::acceptedFilesAtDestroy = -1;

TEST_F(HostWindowProcTest, DropGivesOneEventWithTheFirstPathInUtf8) {
    ::SendMessageW(window, WM_DROPFILES,
                   reinterpret_cast<WPARAM>(makeDrop({L"C:\\Tr\u00f2 ch\u01a1i\\a.txt", L"C:\\b.txt", L"C:\\c.txt"})), 0);
    // Three files give one event, carrying only the first name converted to UTF-8.
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].name, "APP.EVENT.DROP");
    EXPECT_EQ(seen[0].type, 2);
    EXPECT_EQ(seen[0].data, "C:\\Tr\xc3\xb2 ch\xc6\xa1i\\a.txt");
    EXPECT_EQ(passedOn, 1);

    // A list with no names gives no event, yet `passedOn` still rises to 2.
    HDROP empty = makeDrop({});
    ::SendMessageW(window, WM_DROPFILES, reinterpret_cast<WPARAM>(empty), 0);
    EXPECT_EQ(seen.size(), 1u) << "second event: " << (seen.size() > 1 ? seen[1].data : "");  // no files, no event
    EXPECT_EQ(passedOn, 2);
    // Not freed here: whether the host released it depends on the file count the system reported.
}

TEST_F(HostWindowProcTest, MenuCommandOfAnItemGivesAppEvent) {
    player::PlayerWin::createWithHwnd(window);
    auto* menu = dynamic_cast<player::PlayerMenuServiceWin*>(player::PlayerProtocol::getInstance()->getMenuService());
    ASSERT_NE(menu, nullptr);
    player::PlayerMenuItemWin* item = menu->addItem("abc", "Item");
    ASSERT_NE(item, nullptr);

    ::SendMessageW(window, WM_COMMAND, MAKEWPARAM(item->getCommandId(), 0), 0);
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].name, "APP.EVENT");
    EXPECT_EQ(seen[0].type, 1);
    EXPECT_EQ(seen[0].data, "{\"data\":\"abc\",\"name\":\"menuClicked\"}");
    EXPECT_EQ(seen[0].userData, item);

    ::SendMessageW(window, WM_COMMAND, MAKEWPARAM(item->getCommandId(), 1), 0);  // accelerator: not a menu click
    ::SendMessageW(window, WM_COMMAND, MAKEWPARAM(0x7000, 0), 0);               // no item owns it
    EXPECT_EQ(seen.size(), 1u);
    EXPECT_EQ(passedOn, 3);
    // Purged so the next test that calls `createWithHwnd` starts from a new protocol instance.
    player::PlayerProtocol::purgeInstance();
}

TEST_F(HostWindowProcTest, SystemCloseGivesNoAppEventAndStillClosesTheWindow) {
    player::PlayerWin::createWithHwnd(window);
    auto* menu = dynamic_cast<player::PlayerMenuServiceWin*>(player::PlayerProtocol::getInstance()->getMenuService());
    ASSERT_NE(menu, nullptr);
    ASSERT_NE(menu->addItem("abc", "Item"), nullptr);  // an item exists, but does not own the close

    ::SendMessageW(window, WM_SYSCOMMAND, SC_CLOSE, 0);
    EXPECT_TRUE(seen.empty()) << seen.front().name << " " << seen.front().data;
    EXPECT_EQ(closes, 1) << "the default procedure turns SC_CLOSE into WM_CLOSE";
    EXPECT_FALSE(::IsWindow(window));
    player::PlayerProtocol::purgeInstance();
}

// A debug-log line is still the window's message: the window gets it, and its
// answer is the sender's, whatever the kind.
TEST_F(HostWindowProcTest, CopyDataOfEveryKindIsPassedOnWithTheWindowsAnswer) {
    char text[] = "abc";
    // Kind 2 stands for any kind other than the debug-log line; both must reach the window and
    // return its answer of 42.
    for (ULONG_PTR kind : {ULONG_PTR(kCopyDataDebugLogLine), ULONG_PTR(2)}) {
        COPYDATASTRUCT data = {};
        data.dwData = kind;
        data.cbData = sizeof text;
        data.lpData = text;
        EXPECT_EQ(::SendMessageW(window, WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&data)), kCopyDataAnswer) << kind;
    }
    EXPECT_EQ(copyDataKinds, (std::vector<ULONG_PTR>{kCopyDataDebugLogLine, 2}));
}

// Drag and drop ends with the window: it is off by the time the window's own
// procedure sees WM_DESTROY.
TEST_F(HostWindowProcTest, DestroyTurnsDragAndDropOffBeforePassingItOn) {
    ::DragAcceptFiles(window, TRUE);
    ASSERT_NE(::GetWindowLongW(window, GWL_EXSTYLE) & WS_EX_ACCEPTFILES, 0);
    ASSERT_TRUE(::DestroyWindow(window));
    // Cleared so that `TearDown` does not destroy the same window a second time.
    window = nullptr;
    // 0 means `WM_DESTROY` arrived with drag and drop already off; -1 would mean the window's
    // procedure never saw it.
    EXPECT_EQ(acceptedFilesAtDestroy, 0);
}

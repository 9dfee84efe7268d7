// The test command's own probe: cases that pass, fail, skip themselves, hang
// once, hang in a second round, or leave an exit that hangs. Each run of
// test_command_test.py picks its cases with --gtest_filter and looks at the
// verdict the test command gives it.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <thread>

namespace {

[[noreturn]] void hangForever() {
    for (;;) std::this_thread::sleep_for(std::chrono::hours(1));
}

TEST(Verdict, Passes) { SUCCEED(); }

TEST(Verdict, Fails) { ADD_FAILURE() << "fails on purpose"; }

TEST(Verdict, SkipsItself) { GTEST_SKIP() << "cannot decide here, on purpose"; }

// Hangs unless VERDICT_PROBE_MARKER names a file, which it makes first: a
// second run of the same test passes.
TEST(Verdict, HangsOnlyTheFirstTime) {
    const char* marker = std::getenv("VERDICT_PROBE_MARKER");
    ASSERT_NE(marker, nullptr) << "VERDICT_PROBE_MARKER is not set";
    if (std::ifstream(marker)) return;
    std::ofstream(marker) << "ran\n";
    hangForever();
}

TEST(Verdict, HangsInTheSecondRound) {
    static int rounds = 0;
    if (++rounds == 2) hangForever();
}

// Passes, and the program's exit then hangs (after its report is written).
TEST(Verdict, LeavesAnExitThatHangs) {
    ASSERT_EQ(std::atexit([] { hangForever(); }), 0);
}

}  // namespace

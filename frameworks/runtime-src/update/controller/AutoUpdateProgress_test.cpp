/*
 * These tests drive the AutoUpdate singleton's two report handlers under a fake clock. After each
 * report they check the shown percentage and the status line. The fixture resets the controller
 * and the sampler and switches the clock to the fake value; play then replays a list of reports
 * and expectations, each list starting from fresh state. Further tests cover the flags that only
 * rise, the sampler kept across a reset, byte gains that need 64 bits, status lines cut at whole
 * UTF-8 characters, and the handlers drawing on a built scene.
 */
#include "update/controller/AutoUpdateProgress.h"

#include "cocos2d.h"
#include "ui/CocosGUI.h"
#include "update/controller/AutoUpdate.h"
#include "update/controller/AutoUpdateScene.h"
#include "update/controller/AutoUpdateTestSupport.h"
#include "update/controller/UpdateTexts.h"

#include <gtest/gtest.h>

namespace {

constexpr int MB = 1048576;
// Kept 64-bit so products such as 5 * GiB do not overflow int.
constexpr int64_t GiB = int64_t(1) << 30;

// Writing fakeNow sets the time that updateClockNs returns while fakeUpdateClock is true.
int64_t& fakeNow = autoupdatetest::updateClockNow;

// One report, as the update engine sends it, at a time in milliseconds.
struct Report {
    enum Kind { Download, Unzip } kind;
    int atMs;
    // a and b mean different things for each kind of report and are cast to int for unpacking
    // reports.
    int64_t a, b;          // download: total, done; unpacking: zipIndex, zipCount
    int64_t bytesDone = 0;  // unpacking only
    int64_t bytesTotal = 0;
};

Report download(int atMs, int64_t total, int64_t done) { return {Report::Download, atMs, total, done}; }
Report unzip(int atMs, int index, int count, int64_t done, int64_t total) {
    return {Report::Unzip, atMs, index, count, done, total};
}

struct Expect {
    float percent;
    std::string line;
};

class UpdateProgress : public ::testing::Test {
protected:
    void SetUp() override {
        // With no scene built, the widget pointers are null, so the handlers only update
        // progressState.
        autoupdatetest::resetController();  // no scene: the handlers only keep the state
        speedSampler = SpeedSampler();
        autoupdatetest::updateClockNow = 0;
        autoupdatetest::fakeUpdateClock = true;
    }
    void TearDown() override {
        // Puts the real clock back so tests that do not use the fixture measure real time.
        autoupdatetest::fakeUpdateClock = false;
        speedSampler = SpeedSampler();
        resetProgressState();
    }

    void send(const Report& r) {
        // Milliseconds to nanoseconds, the unit updateClockNs returns.
        fakeNow = static_cast<int64_t>(r.atMs) * 1000000;
        AutoUpdate* controller = AutoUpdate::getInstance();
        if (r.kind == Report::Download)
            controller->onProgress(r.a, r.b);
        else
            controller->onUnzipProgress(static_cast<int>(r.a), static_cast<int>(r.b), 0, 0, r.bytesDone, r.bytesTotal);
    }

    void play(const char* name, const std::vector<std::pair<Report, Expect>>& steps) {
        // Each sequence starts with both state and sampler cleared, so its first report only
        // primes the sampler and shows 0.0 MB/s.
        resetProgressState();
        speedSampler = SpeedSampler();
        int n = 0;
        for (const auto& step : steps) {
            send(step.first);
            // Exact float comparison works because shownPercent always holds a whole number.
            EXPECT_EQ(progressState.shownPercent, step.second.percent) << name << " step " << n;
            EXPECT_EQ(formatStatusLine(progressState, au_update), step.second.line) << name << " step " << n;
            ++n;
        }
    }

    // Puts the text globals back when the fixture is destroyed.
    autoupdatetest::TextsSnapshot keep;
};

TEST_F(UpdateProgress, ReportSequences) {
    // At 300 ms the 0.5 s window has not passed, so the first speed is taken at 1000 ms: 2 MB over
    // 1 s gives 2.0 MB/s, and 66 MB left take 33 s.
    play("speed is measured every half second and smoothed",
         {{download(0, 80 * MB, 12 * MB), {7, "au_update 7%  12/80 MB  0.0 MB/s  ~0:00"}},
          {download(300, 80 * MB, 13 * MB), {8, "au_update 8%  13/80 MB  0.0 MB/s  ~0:00"}},
          {download(1000, 80 * MB, 14 * MB), {8, "au_update 8%  14/80 MB  2.0 MB/s  ~0:33"}},
          // 0.4 × 1 + 0.6 × 2 = 1.6 MB/s; 65 MB left.
          {download(2000, 80 * MB, 15 * MB), {9, "au_update 9%  15/80 MB  1.6 MB/s  ~0:40"}},
          // Too soon for a new sample: the speed stays, the time left follows the bytes.
          {download(2200, 80 * MB, 31 * MB), {19, "au_update 19%  31/80 MB  1.6 MB/s  ~0:30"}}});

    // 1 MB in 1 s gives 1.0 MB/s, and 125 MB left take 2:05. After the zero gain, 125 / 0.6 ≈ 208
    // s, shown as 3:28.
    play("minutes and seconds left",
         {{download(0, 126 * MB, 0), {0, "au_update 0%  0/126 MB  0.0 MB/s  ~0:00"}},
          {download(1000, 126 * MB, 1 * MB), {0, "au_update 0%  1/126 MB  1.0 MB/s  ~2:05"}},
          // Nothing gained in a second: 0.6 of the old speed.
          {download(2000, 126 * MB, 1 * MB), {0, "au_update 0%  1/126 MB  0.6 MB/s  ~3:28"}}});

    play("done above total counts as total",
         {{download(0, 10 * MB, 12 * MB), {50, "au_update 50%  10/10 MB  0.0 MB/s  ~0:00"}}});

    // Counts of 100 bytes round to 0 MB. The drop to 40 bytes computes 20%, and the unpacking
    // report computes 5 + 20 = 25%; both are held at 30.
    play("the bar never goes back",
         {{download(0, 100, 60), {30, "au_update 30%  0/0 MB  0.0 MB/s  ~0:00"}},
          {download(100, 100, 40), {30, "au_update 30%  0/0 MB  0.0 MB/s  ~0:00"}},
          {unzip(200, 0, 2, 10, 100), {30, "au_update 30%  0/0 MB  0.0 MB/s  ~0:00"}}});

    play("unpacking alongside the download keeps the download form",
         {{download(0, 100, 50), {25, "au_update 25%  0/0 MB  0.0 MB/s  ~0:00"}},
          {unzip(0, 0, 3, 50, 100), {50, "au_update 50%  0/0 MB  0.0 MB/s  ~0:00"}}});

    // All bytes downloaded and unpacked compute 100, but the percentage stays 99 until index 2 of
    // 2 marks the unpacking done.
    play("99 until both halves are done",
         {{download(0, 100, 100), {50, "au_update 50%  0/0 MB  0.0 MB/s  ~0:00"}},
          {unzip(0, 0, 2, 100, 100), {99, "Đang giải nén gói 1/2 (99%)"}},
          {unzip(0, 1, 2, 100, 100), {99, "Đang giải nén gói 2/2 (99%)"}},
          {unzip(0, 2, 2, 100, 100), {100, "Đang giải nén gói 2/2 (100%)"}},
          // A download report after that keeps the unpacking form.
          {download(10, 100, 100), {100, "Đang giải nén gói 2/2 (100%)"}}});

    play("all unpacked switches the form even before the download reports done",
         {{download(0, 100, 50), {25, "au_update 25%  0/0 MB  0.0 MB/s  ~0:00"}},
          {unzip(0, 3, 3, 75, 100), {62, "Đang giải nén gói 3/3 (62%)"}}});

    play("a report without packages changes nothing",
         {{download(0, 100, 40), {20, "au_update 20%  0/0 MB  0.0 MB/s  ~0:00"}},
          {unzip(0, 0, 0, 100, 100), {20, "au_update 20%  0/0 MB  0.0 MB/s  ~0:00"}},
          {unzip(0, 1, -1, 100, 100), {20, "au_update 20%  0/0 MB  0.0 MB/s  ~0:00"}}});

    // -5 clamps to share 0, and a total of 0 gives share 0. 500 of 100 clamps to 1, which makes
    // 100 but shows 99 while packages remain.
    play("unpacked shares outside 0..1 are clamped",
         {{download(0, 100, 100), {50, "au_update 50%  0/0 MB  0.0 MB/s  ~0:00"}},
          {unzip(0, 0, 1, -5, 100), {50, "Đang giải nén gói 1/1 (50%)"}},
          {unzip(0, 0, 1, 500, 0), {50, "Đang giải nén gói 1/1 (50%)"}},  // no total: share 0
          {unzip(0, 0, 1, 500, 100), {99, "Đang giải nén gói 1/1 (99%)"}}});

    // Sums past what 32 bits hold: the share, the megabytes and the form stay right.
    play("3 GiB to download",
         {{download(0, 3 * GiB, 0), {0, "au_update 0%  0/3072 MB  0.0 MB/s  ~0:00"}},
          {download(1000, 3 * GiB, 1 * GiB), {16, "au_update 16%  1024/3072 MB  1024.0 MB/s  ~0:02"}},
          {unzip(1000, 0, 3, 0, 3 * GiB), {16, "au_update 16%  1024/3072 MB  1024.0 MB/s  ~0:02"}}});
    // At 2500 ms exactly 0.5 s has passed: 1 GiB in 0.5 s measures 2048 MB/s, blended to 0.4 ×
    // 2048 + 0.6 × 1638.4 = 1802.24. The download half 50 plus 0.8 of the unpacking half gives 90.
    play("5 GiB to download",
         {{download(0, 5 * GiB, 1 * GiB), {10, "au_update 10%  1024/5120 MB  0.0 MB/s  ~0:00"}},
          {download(1000, 5 * GiB, 3 * GiB), {30, "au_update 30%  3072/5120 MB  2048.0 MB/s  ~0:01"}},
          {unzip(1000, 1, 3, 2 * GiB, 5 * GiB), {50, "au_update 50%  3072/5120 MB  2048.0 MB/s  ~0:01"}},
          // 0.4 × 1024 + 0.6 × 2048 MB/s.
          {download(2000, 5 * GiB, 4 * GiB), {60, "au_update 60%  4096/5120 MB  1638.4 MB/s  ~0:00"}},
          {download(2500, 5 * GiB, 5 * GiB), {70, "au_update 70%  5120/5120 MB  1802.2 MB/s  ~0:00"}},
          {unzip(2500, 2, 3, 4 * GiB, 5 * GiB), {90, "Đang giải nén gói 3/3 (90%)"}}});

    // A total of 0 marks the download done with share 0, and index 1 of 1 with no bytes marks the
    // unpacking done. Nothing reaches 100, so the percentage stays 0 in the unpacking form.
    play("an empty download is done at once and moves nothing",
         {{download(0, 0, 0), {0, "au_update 0%  0/0 MB  0.0 MB/s  ~0:00"}},
          {unzip(0, 1, 1, 0, 0), {0, "Đang giải nén gói 1/1 (0%)"}}});
}

TEST_F(UpdateProgress, FlagsOnlyRiseUntilTheReset) {
    send(download(0, 100, 100));
    send(unzip(0, 1, 1, 100, 100));
    EXPECT_TRUE(progressState.downloadDone && progressState.unzipDone && progressState.unzipping);
    // A lower report after completion leaves the flags set and the percentage at 100.
    send(download(10, 100, 10));
    EXPECT_TRUE(progressState.downloadDone && progressState.unzipDone && progressState.unzipping);
    EXPECT_EQ(progressState.shownPercent, 100);

    resetProgressState();
    const UpdateProgressState zero;
    EXPECT_EQ(progressState.shownPercent, zero.shownPercent);
    EXPECT_FALSE(progressState.downloadDone || progressState.unzipDone || progressState.unzipping);
    EXPECT_EQ(progressState.zipCount, 0);
    EXPECT_EQ(progressState.doneMB, 0.0);
    EXPECT_TRUE(speedSampler.speedSampleTaken) << "the sampler lives for the process";
}

TEST_F(UpdateProgress, RetryMeasuresFromTheEarlierAttempt) {
    send(download(0, 131 * MB, 0));
    send(download(1000, 131 * MB, 10 * MB));  // 10 MB/s
    ASSERT_FLOAT_EQ(speedSampler.smoothedSpeed, 10.0f);

    // The gain from 10 MB down to 8 MB is negative and measures 0, so the speed becomes 0.6 × 10 =
    // 6 MB/s. 123 MB left take 20 s, and 8/131 of the download half truncates to 3%.
    resetProgressState();  // the retry's gateway request
    // The new run starts lower: a negative gain measures 0, then smoothing.
    send(download(2000, 131 * MB, 8 * MB));
    EXPECT_FLOAT_EQ(speedSampler.smoothedSpeed, 6.0f);
    EXPECT_EQ(speedSampler.lastSampleBytes, 8 * MB);
    EXPECT_EQ(formatStatusLine(progressState, au_update), "au_update 3%  8/131 MB  6.0 MB/s  ~0:20");
}

TEST_F(UpdateProgress, ByteCountsFarApartDoNotOverflow) {
    send(download(0, 2000000000, -2000000000));
    send(download(1000, 2000000000, 2000000000));
    // (2e9 − (−2e9)) bytes in one second, not a wrapped negative number.
    EXPECT_NEAR(speedSampler.smoothedSpeed, 4e9 / MB, 1.0);
}

TEST(StatusLine, LongUpdateTextIsCutAtAWholeCharacter) {
    UpdateProgressState state;
    state.shownPercent = 37;
    state.doneMB = 12;
    state.totalMB = 80;
    state.speedMBps = 1.5f;
    state.etaSeconds = 45;
    EXPECT_EQ(formatStatusLine(state, "au_update"), "au_update 37%  12/80 MB  1.5 MB/s  ~0:45");

    std::string longText;
    // 900 bytes: far more than the line holds, so the text must be cut.
    for (int i = 0; i < 300; ++i) longText += "ả";  // three bytes each
    const std::string line = formatStatusLine(state, longText);
    const std::string figures = " 37%  12/80 MB  1.5 MB/s  ~0:45";
    EXPECT_LE(line.size(), kMaxStatusLineBytes);
    // The cut drops at most two bytes of a three-byte character, so the line ends within three
    // bytes of the limit.
    EXPECT_GT(line.size(), kMaxStatusLineBytes - 3);
    ASSERT_GT(line.size(), figures.size());
    EXPECT_EQ(line.substr(line.size() - figures.size()), figures);
    const std::string text = line.substr(0, line.size() - figures.size());
    EXPECT_EQ(text.size() % 3, 0u);
    EXPECT_EQ(text, longText.substr(0, text.size()));
}

// The handlers draw what they compute on the update scene.
TEST(ProgressOnScene, LabelBarAndHiddenLayoutWidgetsFollowTheReports) {
    autoupdatetest::TextsSnapshot keep;
    autoupdatetest::resetController();
    autoupdatetest::testView(750, 1334);
    autoupdatetest::GameFolder game;
    // Supplies a layout file for buildScene to load from the game folder.
    game.write("autoupdate/autoupdate.json", autoupdatetest::layoutJson());
    AutoUpdate* controller = AutoUpdate::getInstance();
    controller->buildScene();
    ASSERT_TRUE(controller->barProcess && controller->lblMsg && updateScene.barFill && updateScene.statusLabel);

    controller->onProgress(100, 50);
    EXPECT_EQ(updateScene.statusLabel->getString(), "au_update 25%  0/0 MB  0.0 MB/s  ~0:00");
    EXPECT_EQ(controller->lblMsg->getString(), updateScene.statusLabel->getString());
    EXPECT_EQ(controller->barProcess->getPercent(), 25);
    // The expected width of the scene's own bar fill scales with the shown 25%.
    EXPECT_FLOAT_EQ(updateScene.barFill->getContentSize().width, 540 * 0.25f);
    // The layout's bar and label still receive the percentage and the line, but the test expects
    // both to stay hidden.
    EXPECT_FALSE(controller->barProcess->isVisible());
    EXPECT_FALSE(controller->lblMsg->isVisible());

    controller->onUnzipProgress(0, 0, 0, 0, 0, 0);  // ignored: no line either
    EXPECT_EQ(updateScene.statusLabel->getString(), "au_update 25%  0/0 MB  0.0 MB/s  ~0:00");
    // Clears the built scene so later tests start without it.
    autoupdatetest::resetController();
}

}  // namespace

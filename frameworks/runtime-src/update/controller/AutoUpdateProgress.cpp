// The progress display: the two report handlers, the percentage rule, the
// speed sampler and the status line.
#include "update/controller/AutoUpdateProgress.h"

#include "cocos2d.h"
#include "ui/CocosGUI.h"
#include "update/controller/AutoUpdate.h"
#include "update/controller/AutoUpdateScene.h"
#include "update/controller/UpdateClock.h"
#include "update/controller/UpdateTexts.h"

#include <algorithm>
#include <cmath>
#include <cstdarg>
#include <cstdio>

// Shared by the two report handlers, which write it, and by refreshBar and refreshStatusText,
// which read it; resetProgressState sets it back to its defaults.
UpdateProgressState progressState;
// Kept apart from progressState because resetProgressState does not touch it, so speed samples
// carry over into a later attempt.
SpeedSampler speedSampler;

namespace {

constexpr double kBytesPerMB = 1048576.0;
// The speed is measured over at least this long, so that bursts of reports
// do not make it jump.
constexpr float kSpeedSampleSec = 0.5f;
// The share of a new measurement in the smoothed speed.
constexpr float kSpeedWeight = 0.4f;
// Below this speed (MB/s) no time left is estimated.
constexpr float kMinSpeedForEta = 0.01f;

bool isUtf8Continuation(unsigned char c) { return (c & 0xC0) == 0x80; }

// text cut to at most maxBytes, never inside a character.
std::string cutAtCharacter(const std::string& text, std::size_t maxBytes) {
    // When the text is longer than maxBytes, text[maxBytes] exists. The loop steps back while that
    // byte continues a character, so the cut lands before a lead byte. Example: three-byte
    // characters with maxBytes 4 start at index 4, a continuation byte, step back to 3 and keep 3
    // bytes.
    if (text.size() <= maxBytes) return text;
    std::size_t end = maxBytes;
    while (end > 0 && isUtf8Continuation(static_cast<unsigned char>(text[end]))) --end;
    return text.substr(0, end);
}

// The printf attribute lets the compiler check each call's arguments against its pattern.
std::string format(const char* pattern, ...) __attribute__((format(printf, 1, 2)));
std::string format(const char* pattern, ...) {
    va_list args;
    va_start(args, pattern);
    va_list again;
    // The first vsnprintf uses up args, so the second pass needs its own copy.
    va_copy(again, args);
    const int needed = std::vsnprintf(nullptr, 0, pattern, args);
    va_end(args);
    std::string out;
    if (needed > 0) {
        // One extra byte is room for the terminating NUL that vsnprintf writes. It is dropped
        // again once the text is in place. An empty result or a formatting error returns an empty
        // string.
        out.resize(static_cast<std::size_t>(needed) + 1);
        std::vsnprintf(&out[0], out.size(), pattern, again);
        out.resize(static_cast<std::size_t>(needed));
    }
    va_end(again);
    return out;
}

}  // namespace

void resetProgressState() { progressState = UpdateProgressState(); }

void recordDownloadProgress(int64_t total, int64_t done, int64_t nowNs) {
    UpdateProgressState& s = progressState;
    SpeedSampler& sampler = speedSampler;
    // done is capped at total, so a report of 12 MB out of 10 MB counts as 10/10. This cap also
    // keeps the time left from going negative.
    const int64_t d = std::min(total, done);

    // The first report primes the sampler. Its elapsed time is then 0, so no speed is measured
    // until at least 0.5 s later.
    if (!sampler.speedSampleTaken) {
        sampler.lastSampleTime = nowNs;
        sampler.lastSampleBytes = d;
        sampler.speedSampleTaken = true;
    }
    const float elapsed = static_cast<float>(nowNs - sampler.lastSampleTime) / 1e9f;
    if (elapsed >= kSpeedSampleSec) {
        // The gain is taken in 64 bits, so counts two billion bytes apart on either side of zero
        // do not wrap. It can be negative when a retry starts lower than the last sample; max then
        // measures 0.
        const int64_t gained = d - sampler.lastSampleBytes;
        float inst = std::max(0.0f, static_cast<float>(gained) / static_cast<float>(kBytesPerMB) / elapsed);
        // The first speed is taken as measured; later ones are blended. Example: 1 MB/s measured
        // after 2.0 MB/s gives 0.4 × 1 + 0.6 × 2 = 1.6 MB/s.
        if (sampler.smoothedSpeed > 0) inst = kSpeedWeight * inst + (1.0f - kSpeedWeight) * sampler.smoothedSpeed;
        sampler.smoothedSpeed = inst;
        sampler.lastSampleTime = nowNs;
        sampler.lastSampleBytes = d;
    }

    // Cleared on every report, so a slow or unknown speed shows ~0:00. Otherwise the time left is
    // the MB left divided by the smoothed speed, truncated: 65 MB at 1.6 MB/s gives 40 s.
    s.etaSeconds = 0;
    if (sampler.smoothedSpeed > kMinSpeedForEta) {
        const double left = static_cast<double>(total - d) / kBytesPerMB / sampler.smoothedSpeed;
        // Terabytes at a crawl would not fit the seconds.
        s.etaSeconds = static_cast<int32_t>(std::min(left, static_cast<double>(INT32_MAX)));
    }
    // Only ever set here, never cleared, so a later report of fewer bytes leaves the download
    // counted as done.
    if (d >= total) s.downloadDone = true;
    // A total of 0 counts as done with a share of 0, so an empty download adds nothing to the bar.
    s.downloadFraction = total > 0 ? static_cast<float>(static_cast<double>(d) / static_cast<double>(total)) : 0.0f;
    s.doneMB = static_cast<double>(d) / kBytesPerMB;
    s.totalMB = static_cast<double>(total) / kBytesPerMB;
    s.speedMBps = sampler.smoothedSpeed;
}

bool recordUnzipProgress(int zipIndex, int zipCount, int64_t bytesDone, int64_t bytesTotal) {
    if (zipCount <= 0) return false;
    UpdateProgressState& s = progressState;
    float fraction = 0.0f;
    if (bytesTotal > 0) fraction = static_cast<float>(static_cast<double>(bytesDone) / static_cast<double>(bytesTotal));
    s.unzipFraction = std::max(0.0f, std::min(1.0f, fraction));
    // An index equal to the count means every package is unpacked. The shown number then stays at
    // the count instead of going one past it.
    if (zipIndex >= zipCount) {
        s.unzipDone = true;
        s.shownZip = zipCount;
    } else {
        s.shownZip = zipIndex + 1;
    }
    s.zipCount = zipCount;
    // While the download is still running, unpacking keeps the download form of the line. The form
    // switches once the download is done or all packages are unpacked, and nothing switches it
    // back.
    if (s.downloadDone || zipIndex >= zipCount) s.unzipping = true;
    return true;
}

float nextShownPercent(const UpdateProgressState& s) {
    // Each half weighs 50 points. Example: download 0.5 and unpacked 0.75 give 25 + 37.5 = 62.5,
    // truncated to 62.
    const double a = (static_cast<double>(s.unzipFraction) * 0.5 + static_cast<double>(s.downloadFraction) * 0.5) * 100;
    float p = static_cast<float>(std::trunc(std::max(0.0, std::min(100.0, a))));
    if (p >= 100 && !(s.downloadDone && s.unzipDone)) p = 99;
    // Taking the maximum with the percentage now shown keeps the bar from moving back when a later
    // report is lower.
    return std::max(p, s.shownPercent);
}

std::string formatStatusLine(const UpdateProgressState& s, const std::string& updateText) {
    const int percent = static_cast<int>(s.shownPercent);
    if (s.unzipping) {
        return cutAtCharacter(format("Đang giải nén gói %d/%d (%d%%)", s.shownZip, s.zipCount, percent),
                              kMaxStatusLineBytes);
    }
    // The leading space separates the figures from updateText. Megabytes are rounded to whole
    // numbers, and the time left prints as minutes:seconds.
    const std::string figures = format(" %d%%  %.0f/%.0f MB  %.1f MB/s  ~%d:%02d", percent, s.doneMB, s.totalMB,
                                       s.speedMBps, s.etaSeconds / 60, s.etaSeconds % 60);
    if (figures.size() >= kMaxStatusLineBytes) return cutAtCharacter(figures, kMaxStatusLineBytes);
    // updateText gets only the bytes the figures leave free, so the whole line stays within
    // kMaxStatusLineBytes.
    return cutAtCharacter(updateText, kMaxStatusLineBytes - figures.size()) + figures;
}

void AutoUpdate::onProgress(int64_t totalBytes, int64_t doneBytes) {
    checkThread("AutoUpdate::onProgress");
    // refreshBar must run before refreshStatusText, because the line prints the shownPercent that
    // refreshBar has just stored.
    recordDownloadProgress(totalBytes, doneBytes, updateClockNs());
    refreshBar();
    refreshStatusText();
}

void AutoUpdate::onUnzipProgress(int zipIndex, int zipCount, int, int, int64_t bytesDone, int64_t bytesTotal) {
    checkThread("AutoUpdate::onUnzipProgress");
    // A report with no packages leaves both the bar and the text as they were.
    if (!recordUnzipProgress(zipIndex, zipCount, bytesDone, bytesTotal)) return;
    refreshBar();
    refreshStatusText();
}

void AutoUpdate::refreshBar() {
    progressState.shownPercent = nextShownPercent(progressState);
    // Without a built scene the widget pointers are null and only the state is kept.
    if (barProcess) barProcess->setPercent(progressState.shownPercent);
    setPillPercent(progressState.shownPercent);
}

void AutoUpdate::refreshStatusText() {
    // Both labels get the same line; a label that is not there is skipped.
    const std::string line = formatStatusLine(progressState, au_update);
    if (lblMsg) lblMsg->setString(line);
    if (updateScene.statusLabel) updateScene.statusLabel->setString(line);
}

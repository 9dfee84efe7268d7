/*
 * Helpers for the update controller tests. They provide a fake time for updateClockNs, small PNG
 * files built in memory, temporary writable and game folders registered with FileUtils, a layout
 * JSON, log capture through the log hook, and a snapshot that restores the text globals. They also
 * provide one shared GL view, frame pumping, widget search, simulated touches and a reset of the
 * AutoUpdate singleton. The writable folder and the view are created on first use and kept for the
 * process, so later calls reuse them.
 */
#include "update/controller/AutoUpdateTestSupport.h"
#include "LogHook.h"

#include "cocos2d.h"
#include "ui/CocosGUI.h"
#include "update/controller/AutoUpdate.h"
#include "update/controller/AutoUpdateProgress.h"
#include "update/controller/AutoUpdateScene.h"
#include "update/controller/UpdateClock.h"
#include "update/controller/UpdateTexts.h"

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <thread>

using namespace cocos2d;

namespace autoupdatetest {

// While true, updateClockNs returns updateClockNow instead of the steady clock.
bool fakeUpdateClock = false;
int64_t updateClockNow = 0;

namespace {

// Bit-by-bit CRC-32 with the reflected polynomial, as PNG chunks carry it.
uint32_t crc32(const std::string& bytes) {
    uint32_t crc = 0xFFFFFFFFu;
    for (unsigned char c : bytes) {
        crc ^= c;
        // 0u - (crc & 1) is all ones when the low bit is set and zero otherwise, so the polynomial
        // is XORed in only for odd values.
        for (int k = 0; k < 8; ++k) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

void putBigEndian(std::string& out, uint32_t v) {
    for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<char>((v >> shift) & 0xFF));
}

// The length field counts only the data, while the CRC covers the type and the data.
void chunk(std::string& png, const char* type, const std::string& data) {
    putBigEndian(png, static_cast<uint32_t>(data.size()));
    const std::string typed = std::string(type, 4) + data;
    png += typed;
    putBigEndian(png, crc32(typed));
}

// zlib stream of stored blocks.
std::string zlibStored(const std::string& raw) {
    std::string out = "\x78\x01";
    size_t at = 0;
    do {
        const size_t n = std::min<size_t>(65535, raw.size() - at);
        const bool last = at + n == raw.size();
        out.push_back(last ? 1 : 0);
        out.push_back(static_cast<char>(n & 0xFF));
        out.push_back(static_cast<char>(n >> 8));
        out.push_back(static_cast<char>(~n & 0xFF));
        out.push_back(static_cast<char>((~n >> 8) & 0xFF));
        out.append(raw, at, n);
        at += n;
    } while (at < raw.size());
    // Adler-32 of the uncompressed bytes, modulo 65521, closes the zlib stream in big-endian
    // order.
    uint32_t a = 1, b = 0;
    for (unsigned char c : raw) {
        a = (a + c) % 65521;
        b = (b + a) % 65521;
    }
    putBigEndian(out, (b << 16) | a);
    return out;
}

// Design coordinates go to frame coordinates through the viewport origin and scale. y is then
// measured from the top of the frame, and both axes are multiplied by the zoom factor to give the
// positions that handleTouchesBegin takes.
Vec2 designToClient(GLView* view, const Vec2& design) {
    const Rect& port = view->getViewPortRect();
    const float zoom = view->getFrameZoomFactor();
    const float frameX = port.origin.x + design.x * view->getScaleX();
    const float frameYUp = port.origin.y + design.y * view->getScaleY();
    return Vec2(frameX * zoom, (view->getFrameSize().height - frameYUp) * zoom);
}

// TextsSnapshot saves and restores by position in this array, so both loops depend on its order.
std::string* const kTexts[] = {&au_checkupdate, &au_update, &reserr_0,   &reserr_1_0, &reserr_1_1, &reserr_2,
                               &reserr_3,       &alert_title, &alert_retry, &gwerr_net, &gwerr_json};

}  // namespace

// Each row starts with filter byte 0, and each pixel is rgba written big-endian, so 0xRRGGBBAA
// gives R, G, B, A. A 2×1 image has 1 + 8 = 9 raw bytes.
std::string pngBytes(int width, int height, unsigned rgba) {
    std::string png = "\x89PNG\r\n\x1a\n";
    std::string header;
    putBigEndian(header, static_cast<uint32_t>(width));
    putBigEndian(header, static_cast<uint32_t>(height));
    // Bit depth 8, colour type 6, then compression, filter and interlace all 0.
    header += std::string("\x08\x06\x00\x00\x00", 5);  // 8-bit RGBA
    chunk(png, "IHDR", header);
    std::string raw;
    for (int y = 0; y < height; ++y) {
        raw.push_back(0);  // no filter
        for (int x = 0; x < width; ++x) putBigEndian(raw, rgba);
    }
    chunk(png, "IDAT", zlibStored(raw));
    chunk(png, "IEND", "");
    return png;
}

const std::string& writableFolder() {
    // Created on the first call only, so setWritablePath also runs just once per process.
    static updatetest::TempFolder* folder = [] {
        auto* f = new updatetest::TempFolder("-writable");
        FileUtils::getInstance()->setWritablePath(f->path());
        return f;
    }();
    return folder->path();
}

GameFolder::GameFolder() : folder_("-game") {
    // Makes sure the writable path is set before any game file is looked up.
    writableFolder();
    FileUtils::getInstance()->setSearchPaths({folder_.path()});
    FileUtils::getInstance()->setPopupNotify(true);
}

void GameFolder::write(const std::string& relative, const std::string& bytes) const {
    // Each folder on the way, outermost first.
    for (size_t slash = relative.find('/'); slash != std::string::npos; slash = relative.find('/', slash + 1))
        updatetest::makeDir(folder_.path() + relative.substr(0, slash));
    updatetest::writeFile(folder_.path() + relative, bytes);
}

// A root panel of 750×1334 with an optional bg image, a LoadingBar named bar_process and a widget
// of class lblMsgClass named lbl_msg.
std::string layoutJson(const char* lblMsgClass, bool withBg) {
    std::string children;
    if (withBg) {
        children += R"({"classname":"ImageView","options":{"name":"bg","x":375,"y":667,)"
                    R"("fileNameData":{"path":"bg.jpg","resourceType":0}},"children":[]},)";
    }
    children += R"({"classname":"LoadingBar","options":{"name":"bar_process","x":375,"y":120,"percent":0},"children":[]},)";
    children += std::string(R"({"classname":")") + lblMsgClass +
                R"(","options":{"name":"lbl_msg","x":375,"y":160,"text":"","fontSize":24},"children":[]})";
    return R"({"version":"1.6.0.0","designWidth":750,"designHeight":1334,"textures":[],)"
           R"("widgetTree":{"classname":"Panel","options":{"name":"root","width":750,"height":1334},"children":[)" +
           children + "]}}";
}

LogCapture::LogCapture() {
    // Every line passed to the log hook is kept in order until the destructor removes the hook.
    setLogHook([this](const std::string& line) { lines_.push_back(line); });
}

LogCapture::~LogCapture() { setLogHook(nullptr); }

bool LogCapture::has(const std::string& line) const { return count(line) > 0; }

int LogCapture::count(const std::string& line) const {
    return static_cast<int>(std::count(lines_.begin(), lines_.end(), line));
}

std::vector<std::string> LogCapture::startingWith(const std::string& prefix) const {
    std::vector<std::string> out;
    for (const std::string& line : lines_)
        if (line.compare(0, prefix.size(), prefix) == 0) out.push_back(line);
    return out;
}

std::string LogCapture::text() const {
    std::string out;
    for (const std::string& line : lines_) out += line + "\n";
    return out;
}

TextsSnapshot::TextsSnapshot() {
    for (std::string* text : kTexts) saved_.push_back(*text);
}

TextsSnapshot::~TextsSnapshot() {
    for (size_t i = 0; i < saved_.size(); ++i) *kTexts[i] = saved_[i];
}

GLView* testView(float frameWidth, float frameHeight) {
    Director* director = Director::getInstance();
    // Built once. The process exits when no view can be created.
    static GLView* view = [] {
        GLViewImpl* created = GLViewImpl::createWithRect("update test", Rect(0, 0, 750, 1334));
        if (created == nullptr) {
            // Every scene test needs it: stop here rather than fail each one.
            std::fprintf(stderr, "no GL view: the update tests need a display (DISPLAY=%s)\n",
                         std::getenv("DISPLAY") ? std::getenv("DISPLAY") : "");
            std::exit(1);
        }
        Director::getInstance()->setOpenGLView(created);
        return static_cast<GLView*>(created);
    }();
    // Puts the shared view back if the director holds a different one, then applies this test's
    // frame size.
    if (director->getOpenGLView() != view) director->setOpenGLView(view);
    view->setFrameSize(frameWidth, frameHeight);
    director->startAnimation();
    return view;
}

void runFrames(int count) {
    // Each frame advances by a fixed 1/60 s.
    for (int i = 0; i < count; ++i) Director::getInstance()->mainLoop(1.0f / 60);
}

bool runFramesUntil(const std::function<bool()>& done, int timeoutMs) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    // done is checked before every frame, so true is returned at once if it already holds. The 2
    // ms sleep between frames gives other threads time to run.
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        runFrames(1);
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
}

// Depth-first from root, root included; returns the first Label whose string matches.
Label* findLabel(Node* root, const std::string& text) {
    if (root == nullptr) return nullptr;
    if (auto* label = dynamic_cast<Label*>(root))
        if (label->getString() == text) return label;
    for (Node* child : root->getChildren())
        if (Label* found = findLabel(child, text)) return found;
    return nullptr;
}

ui::Button* findButton(Node* root) {
    if (root == nullptr) return nullptr;
    // Returns the first Button in depth-first order, root included.
    if (auto* button = dynamic_cast<ui::Button*>(root)) return button;
    for (Node* child : root->getChildren())
        if (ui::Button* found = findButton(child)) return found;
    return nullptr;
}

void click(ui::Widget* widget, int touches) {
    GLView* view = Director::getInstance()->getOpenGLView();
    const Size size = widget->getContentSize();
    const Vec2 centre = designToClient(view, widget->convertToWorldSpace(Vec2(size.width / 2, size.height / 2)));
    std::vector<intptr_t> ids;
    // All touches use ids 1..touches and land on the same centre point, pressed and released at
    // once.
    for (int i = 1; i <= touches; ++i) ids.push_back(i);
    std::vector<float> xs(ids.size(), centre.x), ys(ids.size(), centre.y);
    view->handleTouchesBegin(touches, ids.data(), xs.data(), ys.data());
    view->handleTouchesEnd(touches, ids.data(), xs.data(), ys.data());
}

void resetController() {
    AutoUpdate* controller = AutoUpdate::getInstance();
    // Stops the controller's scheduled callbacks before the scenes go, so none fires into a scene
    // that has been removed.
    Director::getInstance()->getScheduler()->unscheduleAllForTarget(controller);
    Director::getInstance()->resetScenes();
    runFrames(1);  // drains what the autorelease pool still holds
    // The widget pointers are cleared after the frame, so nothing still points at the old scene's
    // nodes.
    controller->layoutRoot = nullptr;
    controller->barProcess = nullptr;
    controller->lblMsg = nullptr;
    controller->gatewayUrl.clear();
    controller->checkRunning = false;
    updateScene = UpdateSceneRefs();
    resetProgressState();
}

}  // namespace autoupdatetest

int64_t updateClockNs() {
    if (autoupdatetest::fakeUpdateClock) return autoupdatetest::updateClockNow;
    // Nanoseconds of the steady clock, which does not move back when the system time changes.
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// The update engine run in process: real threads, real files, real minizip,
// with a scripted transport in place of the network.
#include "update/engine/ResUpdater.h"

#include "cocos2d.h"
#include "proj.win32/ScopedHandle.h"
#include "proj.win32/TextConversion.h"
#include "update/engine/Md5.h"
#include "update/engine/ResUpdaterDelegate.h"
#include "update/engine/UpdateTestSupport.h"
#include "update/engine/UpdateTransport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <fcntl.h>
#include <io.h>
#include <map>
#include <mutex>
#include <set>
#include <thread>

using namespace updatetest;
using cocos2d::FileUtils;

namespace {

// One process-wide layout: the resources folder is fixed at its first use.
struct Layout {
    // The resources and downloads folders both live under the writable folder, so removing the
    // writable tree in SetUp clears both engine caches at once, while game holds only the shipped
    // record.
    TempFolder root{"-engine"};
    std::string game = root / "game/";
    std::string writable = root / "data/";
    std::string resources = writable + "auc/Resources/";
    std::string downloads = writable + "auc/Downloads/";
};
Layout& layout() {
    // Allocated on first call and never deleted, so every test and every table case in the process
    // sees the same paths.
    static Layout* l = new Layout();
    return *l;
}

// One scripted server answer per URL. FakeTransport::run serves the body in chunks and ends with
// curlCode and httpStatus. Brace lists fill the fields in order: {good, 18, 200, 700} serves good,
// stops after 700 bytes and reports error 18 with status 200.
struct Scripted {
    std::string body;              // the whole package
    int curlCode = 0;              // with httpStatus, the transfer's end when not 0
    long httpStatus = 200;
    // Read only when curlCode is not 0. The default npos counts as 0, so an error script such as
    // {"x", 22, 500} writes nothing even though its body holds a byte.
    size_t writeBeforeEnd = std::string::npos;  // bytes written before curlCode ends it
    // A held transfer keeps calling the progress callback while it waits, so an engine
    // cancellation still ends it with code 42.
    bool gate = false;             // hold the transfer until released (or aborted)
    // Capped by the transfer's byte limit, so a gate can never send more than the script would
    // send in total.
    size_t gateAfter = 0;          // bytes written before the gate
    // Bytes per fwrite and per progress call. Smaller chunks than the stream's buffer leave a tail
    // unwritten until the flush.
    int chunk = 4096;
    bool failFlushAtClose = false;  // the bytes still buffered cannot reach the disk
};

// One record per fetchPackage call, appended in call order across all worker threads.
struct FetchRecord {
    std::string url;
    int64_t resumeFrom;
    // Set once the fetch returns, when its outcome is 42, the code downloadFile treats as a silent
    // cancellation.
    bool aborted = false;
};

// Stands in for the network for a whole run. List requests arrive on the calling thread, and
// package fetches run on the download workers' threads, so every piece of fetch bookkeeping is
// guarded by m_.
class FakeTransport : public UpdateTransport {
public:
    // Copied at each request, so a test can change it freely before starting the engine.
    ListAnswer list;
    int listRequests = 0;

    // Replaces any earlier script for the URL, so a later run on the same transport can be
    // answered differently, as the resume tests do.
    void script(const std::string& url, const Scripted& s) {
        std::lock_guard<std::mutex> lock(m_);
        scripts_[url] = s;
    }
    void release(const std::string& url) {
        std::lock_guard<std::mutex> lock(m_);
        released_.insert(url);
        cv_.notify_all();
    }
    void releaseAll() {
        std::lock_guard<std::mutex> lock(m_);
        all_ = true;
        cv_.notify_all();
    }
    // Returns a copy taken under the lock, so tests can inspect it while workers are still
    // appending.
    std::vector<FetchRecord> fetches() {
        std::lock_guard<std::mutex> lock(m_);
        return fetches_;
    }
    int active() {
        std::lock_guard<std::mutex> lock(m_);
        return active_;
    }
    // The highest number of fetches in flight at once. The worker-count test uses it to show that
    // the cap was never exceeded.
    int maxActive() {
        std::lock_guard<std::mutex> lock(m_);
        return maxActive_;
    }

    // The answer is posted to the Cocos thread instead of being called directly, so the engine
    // never gets its list inside its own requestList call.
    void requestList(const std::string& url, std::function<void(const ListAnswer&)> onAnswer) override {
        ++listRequests;
        listUrl = url;
        ListAnswer answer = list;
        cocos2d::Director::getInstance()->getScheduler()->performFunctionInCocosThread(
            [onAnswer, answer] { onAnswer(answer); });
    }
    std::string listUrl;

    // An unscripted URL gets an empty body with code 22 and status 404, which is the "missing
    // package" outcome. The record's index is kept because other workers may append records while
    // this one transfers.
    FetchOutcome fetchPackage(const PackageFetch& fetch) override {
        Scripted s;
        size_t record;
        {
            std::lock_guard<std::mutex> lock(m_);
            s = scripts_.count(fetch.url) ? scripts_[fetch.url] : Scripted{"", 22, 404};
            fetches_.push_back({fetch.url, fetch.resumeFrom});
            record = fetches_.size() - 1;
            // Counts this fetch as active before any byte is sent, so a test waiting for a given
            // active count knows that every such transfer has started.
            maxActive_ = std::max(maxActive_, ++active_);
        }
        FetchOutcome out = run(fetch, s);
        std::lock_guard<std::mutex> lock(m_);
        --active_;
        fetches_[record].aborted = out.curlCode == 42;
        return out;
    }

private:
    // Imitates libcurl for one package: it writes through the engine's FILE*, feeds the engine's
    // digest and reports progress. When the engine resumes, a successful script turns into a 206
    // carrying only the bytes after resumeFrom.
    FetchOutcome run(const PackageFetch& fetch, const Scripted& s) {
        FetchOutcome out;
        out.httpStatus = s.httpStatus;
        std::string body = s.body;
        // Only a successful 200 script is sliced. A script ending in 416 or in an error keeps its
        // status and body as given, so "temp too long" still sees 416 with no bytes.
        if (fetch.resumeFrom > 0 && s.curlCode == 0 && s.httpStatus == 200) {
            // Clamped to the body's size: a temp as long as the package leaves an empty 206. This
            // is the "nothing left" case, where downloadFile must judge the held bytes by their
            // digest alone.
            body = body.substr(std::min<size_t>(body.size(), static_cast<size_t>(fetch.resumeFrom)));
            out.httpStatus = 206;
        }
        // With curlCode 0 the whole body is sent; otherwise only writeBeforeEnd bytes, at most the
        // body's length. For example, cut sends 700 of good's bytes and then reports 18.
        size_t limit = s.curlCode != 0 ? std::min(s.writeBeforeEnd == std::string::npos ? 0 : s.writeBeforeEnd, body.size())
                                       : body.size();
        size_t sent = 0;
        // The digest gets only the bytes fwrite accepted, in the same order. It therefore matches
        // what the stream was given, just as downloadFile expects its digest to match the file.
        auto send = [&](size_t upTo) {
            while (sent < upTo) {
                const size_t n = std::min<size_t>(s.chunk, upTo - sent);
                const size_t accepted = std::fwrite(body.data() + sent, 1, n, fetch.file);
                if (fetch.digest) fetch.digest->update(body.data() + sent, accepted);
                out.written += static_cast<int64_t>(accepted);
                sent += n;
                // The count covers this transfer only, not the bytes a resumed temp already held.
                // Returning true here means the engine's callback saw the run cancelled.
                if (fetch.onProgress(static_cast<int64_t>(sent))) return false;
            }
            return true;
        };
        // The gate sends its first bytes, then waits in 5 ms slices. Between waits it releases the
        // lock and asks the progress callback, so a cancelled run aborts a held transfer instead
        // of waiting for a release.
        if (s.gate) {
            if (!send(std::min(s.gateAfter, limit))) return aborted(out);
            for (;;) {
                {
                    std::unique_lock<std::mutex> lock(m_);
                    if (all_ || released_.count(fetch.url)) break;
                    cv_.wait_for(lock, std::chrono::milliseconds(5));
                }
                if (fetch.onProgress(static_cast<int64_t>(sent))) return aborted(out);
            }
        }
        if (!send(limit)) return aborted(out);
        // The broken descriptor goes in after every byte has been handed to the stream, and
        // curlCode stays 0. downloadFile's flush then fails and turns the outcome into 23 with the
        // script's status.
        if (s.failFlushAtClose) breakFlush(fetch.file);
        out.curlCode = s.curlCode;
        return out;
    }
    // Puts a read-only descriptor under the stream: the buffered tail's
    // write fails when the engine closes the file, as on a full disk.
    static void breakFlush(FILE* file) {
        // The shipped record exists in every test that calls shipped(), so it is a file that can
        // always be opened read-only. _dup2 puts that descriptor under the stream's own, and the
        // stream's buffered tail then has nowhere to go.
        const int readOnly = _open((layout().game + "vexa/ResSignSn").c_str(), _O_RDONLY | _O_BINARY);
        ASSERT_GE(readOnly, 0);
        ASSERT_EQ(_dup2(readOnly, _fileno(file)), 0);
        _close(readOnly);
    }
    // 42 is the code downloadFile takes for a callback abort: it returns without a report and
    // keeps whatever temp bytes exist.
    static FetchOutcome aborted(FetchOutcome out) {
        out.curlCode = 42;
        return out;
    }

    // Guards every field below, and all fetch bookkeeping. The condition variable is signalled by
    // release and releaseAll.
    std::mutex m_;
    std::condition_variable cv_;
    std::map<std::string, Scripted> scripts_;
    std::set<std::string> released_;
    // Once set, every gate opens, including gates of transfers not yet started. TearDown sets it
    // so that no worker stays held after a test.
    bool all_ = false;
    std::vector<FetchRecord> fetches_;
    int active_ = 0;
    int maxActive_ = 0;
};

// Owns the engine as the controller does: deletes it inside an end report.
class Recorder : public ResUpdaterDelegate {
public:
    // Set by startEngine. end() deletes it inside the delegate call and nulls it, so a later
    // delete in TearDown does nothing.
    ResUpdater* updater = nullptr;
    std::vector<std::string> events;
    // Counts end reports of every kind, so tests can check that a run reported its end exactly
    // once.
    int ends = 0;
    int errorId = -1;
    std::string errorMsg;
    std::vector<std::string> recordsSeen;  // distinct "LocalResSignSn" contents at progress reports
    // -1 until the first report arrives.
    int64_t lastTotal = -1, lastDone = -1;
    int64_t lastUnzipDone = -1;
    int lastZipIndex = -1, zipCount = -1;
    // Set when an unzip report names an earlier package than the report before it, which would
    // mean packages were unpacked out of list order.
    bool zipIndexWentBack = false;

    void onNoUpdate() override { end("noupdate"); }
    void onUpdateFinished() override { end("finished"); }
    void onError(int eid, const std::string& msg) override {
        errorId = eid;
        errorMsg = msg;
        end("error");
    }
    void onProgress(int64_t total, int64_t done) override {
        events.push_back("progress");
        lastTotal = total;
        lastDone = done;
        std::string record;
        // The record is read at each progress report, and a new entry is added only when the
        // contents change. The list therefore shows the sequence of local records over the run.
        if (readFile(layout().resources + "LocalResSignSn", &record) &&
            (recordsSeen.empty() || recordsSeen.back() != record))
            recordsSeen.push_back(record);
    }
    void onUnzipProgress(int zipIndex, int count, int, int, int64_t done, int64_t) override {
        if (zipIndex < lastZipIndex) zipIndexWentBack = true;
        lastZipIndex = zipIndex;
        zipCount = count;
        lastUnzipDone = done;
    }

private:
    // Records the event before deleting the engine, so the event is kept even if the deletion
    // triggers more calls.
    void end(const char* what) {
        events.push_back(what);
        ++ends;
        delete updater;
        updater = nullptr;
    }
};

// The engine's base URL once the list URL is split. downloadFile asks for baseUrl + name, so
// scripts are keyed on kBase plus the package name.
const char kBase[] = "https://example.test/res/";

class EngineTest : public ::testing::Test {
protected:
    // Table tests call this again at the start of each case, to get empty folders and a fresh
    // transport. The cache purge keeps FileUtils from remembering files that removeTree deleted.
    void SetUp() override {
        Layout& l = layout();
        removeTree(l.writable);
        removeTree(l.game);
        makeDir(l.game);
        makeDir(l.game + "vexa");
        FileUtils* fu = FileUtils::getInstance();
        fu->setWritablePath(l.writable);
        fu->setSearchPaths({l.game});
        fu->purgeCachedEntries();
        // A new transport for each case, so scripts, fetch records and activity counts start
        // empty.
        transport = std::make_shared<FakeTransport>();
    }
    void TearDown() override {
        // Opens every gate first, so held transfers can finish or abort before the engine is
        // deleted.
        transport->releaseAll();
        delete recorder.updater;
        recorder.updater = nullptr;
        pumpFor(50);
    }

    // The record the app ships. "vx 0" makes any list serial above 0 newer.
    void shipped(const std::string& text) { writeFile(layout().game + "vexa/ResSignSn", text); }
    // The record kept in the resources folder; after each unpacked package it holds the sign and
    // that package's serial.
    void local(const std::string& text) {
        FileUtils::getInstance()->createDirectory(layout().resources);
        writeFile(layout().resources + "LocalResSignSn", text);
    }
    // A package zip with the given entries; returns its bytes.
    std::string package(const std::string& name, const std::vector<ZipEntry>& entries) {
        TempFolder scratch("-pkg");
        return buildZip(scratch / "p.zip", entries);
    }
    // Each item's MD5 and size are computed from its actual bytes, so a full transfer passes
    // downloadFile's digest check unless a case overrides the list.
    void listOf(const std::string& sign, const std::vector<std::tuple<int, std::string, std::string>>& items) {
        std::string json = "{\"sign\":\"" + sign + "\",\"xlist\":[";
        for (size_t i = 0; i < items.size(); ++i) {
            const auto& [sn, name, bytes] = items[i];
            if (i) json += ",";
            json += "[" + std::to_string(sn) + ",\"" + name + "\",\"" + md5Hex(bytes.data(), bytes.size()) + "\"," +
                    std::to_string(bytes.size()) + "]";
        }
        // Reset here because table cases change the code, success flag and body afterwards.
        transport->list.succeed = true;
        transport->list.code = 200;
        transport->list.body = json + "]}";
    }
    void startEngine() {
        // The list URL is kBase plus "list.json", so the engine's base URL is kBase.
        recorder.updater = new ResUpdater(&recorder, std::string(kBase) + "list.json", transport);
        recorder.updater->start();
    }
    // Returns whether any end report arrived within the time limit.
    bool runToEnd(int timeoutMs = 15000) {
        return pumpUntil([&] { return recorder.ends > 0; }, timeoutMs);
    }

    std::shared_ptr<FakeTransport> transport;
    Recorder recorder;
};

}  // namespace

TEST_F(EngineTest, StartAndListOutcomes) {
    const std::string p1 = package("p1.zip", {{"one.txt", "1"}});
    // Each case gives the shipped and local records, the list answer, whether the list is
    // requested, whether both cache folders are emptied, and the end report.
    struct Case {
        const char* name;
        const char* shippedRecord;  // null: no shipped record
        const char* localRecord;    // null: none
        int code;
        bool succeed;
        const char* body;  // null: the list of p1 with serial 6
        bool listRequested;
        bool cachesWiped;
        const char* end;
    } cases[] = {
        {"no shipped record", nullptr, "vx 9", 200, true, nullptr, false, true, "noupdate"},
        {"shipped NONE", "NONE 3", nullptr, 200, true, nullptr, false, true, "noupdate"},
        {"three tokens", " vx 5", nullptr, 200, true, nullptr, false, true, "noupdate"},
        {"stale local (equal serial)", "vx 5", "vx 5", 200, true, nullptr, true, true, "finished"},
        {"local of another sign", "vx 5", "old 9", 200, true, nullptr, true, true, "finished"},
        {"malformed local", "vx 5", "vx", 200, true, nullptr, true, true, "finished"},
        {"newer local kept", "vx 5\r\n", "vx 6", 200, true, nullptr, true, false, "noupdate"},
        {"list 404", "vx 5", nullptr, 404, false, nullptr, true, false, "noupdate"},
        {"list 204", "vx 5", nullptr, 204, true, "", true, false, "noupdate"},
        {"list not json", "vx 5", nullptr, 200, true, "<html>", true, false, "noupdate"},
        {"list of wrong form", "vx 5", nullptr, 200, true, "{\"sign\":\"vx\",\"xlist\":[[1,2]]}", true, false,
         "noupdate"},
        {"other sign", "vx 5", nullptr, 200, true, "{\"sign\":\"vy\",\"xlist\":[]}", true, false, "noupdate"},
    };
    // Unusable shipped records end with noupdate before any request, and still wipe the caches. A
    // stale local record wipes them and proceeds. List failures and a newer local record leave
    // them untouched.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        if (c.shippedRecord) shipped(c.shippedRecord);
        if (c.localRecord) local(c.localRecord);
        FileUtils::getInstance()->createDirectory(layout().downloads);
        FileUtils::getInstance()->createDirectory(layout().resources);
        // Empty markers in both cache folders show afterwards whether the engine cleared them.
        writeFile(layout().resources + "marker", "");
        writeFile(layout().downloads + "marker", "");
        // By default the list offers p1 with serial 6 and p1 is served. For "newer local kept",
        // the local serial 6 is not below 6, so nothing is newer and the result is noupdate.
        listOf("vx", {{6, "p1.zip", p1}});
        transport->script(std::string(kBase) + "p1.zip", {p1});
        transport->list.code = c.code;
        transport->list.succeed = c.succeed;
        if (c.body) transport->list.body = c.body;

        startEngine();
        ASSERT_TRUE(runToEnd());
        EXPECT_EQ(recorder.events.back(), c.end);
        EXPECT_EQ(recorder.ends, 1);
        EXPECT_EQ(transport->listRequests, c.listRequested ? 1 : 0);
        EXPECT_EQ(exists(layout().resources + "marker"), !c.cachesWiped);
        EXPECT_EQ(exists(layout().downloads + "marker"), !c.cachesWiped);
        // A fresh recorder; the previous engine already deleted itself in its end report.
        recorder = Recorder();
    }
}

TEST_F(EngineTest, UrlSplitAndPatchServerRewrite) {
    struct Case {
        std::string resUrl, base, list;
    } cases[] = {
        {"list.json", "", "list.json"},
        {"https://cdn.test/a/b/list.json", "https://cdn.test/a/b/", "list.json"},
        {"http://cdn.test\\res\\list.json", "http://cdn.test\\res\\", "list.json"},
        {"http://" PATCH_SERVER_HOST "/r/l.json", "https://" PATCH_SERVER_HOST "/r/", "l.json"},
        {"HTTP://" PATCH_SERVER_HOST "/r/l.json", "HTTP://" PATCH_SERVER_HOST "/r/", "l.json"},  // case counts
        {"http://" PATCH_SERVER_HOST, "http://", PATCH_SERVER_HOST},  // shorter than the root: unchanged
    };
    for (const Case& c : cases) {
        // Built on the stack and never started: only the URL split done by the constructor is
        // read.
        ResUpdater u(&recorder, c.resUrl, transport);
        EXPECT_EQ(u.getBaseUrl(), c.base) << c.resUrl;
        EXPECT_EQ(u.getListFileName(), c.list) << c.resUrl;
    }
}

// p is held after 10 bytes while q and r complete. Unpacking must still wait for p, so q's copy of
// p/a.txt is applied last and wins.
TEST_F(EngineTest, UnpacksInListOrderWhileLaterPackagesFinishFirst) {
    shipped("vx 0");
    const std::string p = package("p", {{"p/", ""}, {"p/a.txt", "P"}});
    const std::string q = package("q", {{"q.txt", "Q"}, {"p/a.txt", "Q over P"}});
    const std::string r = package("r", {{"r/s/t.txt", "R"}});
    listOf("vx", {{1, "p.zip", p}, {2, "q.zip", q}, {3, "r.zip", r}});
    Scripted slow{p};
    slow.gate = true;
    slow.gateAfter = 10;
    transport->script(std::string(kBase) + "p.zip", slow);
    transport->script(std::string(kBase) + "q.zip", {q});
    transport->script(std::string(kBase) + "r.zip", {r});

    startEngine();
    ASSERT_TRUE(pumpUntil([&] { return exists(layout().downloads + "q.zip") && exists(layout().downloads + "r.zip"); }));
    pumpFor(400);  // the unpacking thread has had its chances
    // Even though q and r are already on disk, nothing from them may appear while p is incomplete.
    EXPECT_FALSE(exists(layout().resources + "q.txt"));
    // The local record appears only once the first package in list order is unpacked.
    EXPECT_FALSE(exists(layout().resources + "LocalResSignSn"));

    transport->release(std::string(kBase) + "p.zip");
    ASSERT_TRUE(runToEnd());
    EXPECT_EQ(recorder.events.back(), "finished");
    EXPECT_EQ(recorder.ends, 1);
    ASSERT_GE(recorder.events.size(), 2u);
    // The last report before "finished" is a progress report showing the whole total done.
    EXPECT_EQ(recorder.events[recorder.events.size() - 2], "progress");
    EXPECT_EQ(recorder.lastDone, recorder.lastTotal);
    EXPECT_EQ(recorder.lastUnzipDone, recorder.lastTotal);
    EXPECT_EQ(recorder.lastZipIndex, 3);
    EXPECT_EQ(recorder.zipCount, 3);
    EXPECT_FALSE(recorder.zipIndexWentBack);

    std::string text;
    ASSERT_TRUE(readFile(layout().resources + "p/a.txt", &text));
    EXPECT_EQ(text, "Q over P");  // q was applied after p
    EXPECT_TRUE(exists(layout().resources + "r/s/t.txt"));
    ASSERT_TRUE(readFile(layout().resources + "LocalResSignSn", &text));
    EXPECT_EQ(text, "vx 3");
    // Single-digit serials sort the same as text, so is_sorted shows that the record only ever
    // moved forward.
    for (const std::string& s : recorder.recordsSeen) EXPECT_TRUE(s == "vx 1" || s == "vx 2" || s == "vx 3") << s;
    EXPECT_TRUE(std::is_sorted(recorder.recordsSeen.begin(), recorder.recordsSeen.end()));
    // Each unpacked zip is deleted.
    for (const char* zip : {"p.zip", "q.zip", "r.zip"}) EXPECT_FALSE(exists(layout().downloads + zip)) << zip;
}

TEST_F(EngineTest, DestructorDuringTransfersAndUnpackingStopsEverything) {
    shipped("vx 0");
    std::vector<ZipEntry> many;
    for (int i = 0; i < 3000; ++i) many.push_back({"m/" + std::to_string(i) + ".txt", std::string(200, 'a' + i % 26)});
    const std::string big = package("big", many);
    const std::string held(64 * 1024, 'h');
    listOf("vx", {{1, "big.zip", big}, {2, "held.zip", held}});
    transport->script(std::string(kBase) + "big.zip", {big});
    Scripted gate{held};
    gate.gate = true;
    gate.gateAfter = 5000;
    transport->script(std::string(kBase) + "held.zip", gate);

    startEngine();
    // Waiting for one early entry means the delete lands in the middle of unpacking.
    ASSERT_TRUE(pumpUntil([&] { return exists(layout().resources + "m/100.txt"); }));
    const size_t eventsBefore = recorder.events.size();
    const auto t0 = std::chrono::steady_clock::now();
    delete recorder.updater;
    recorder.updater = nullptr;
    EXPECT_LT(std::chrono::steady_clock::now() - t0, std::chrono::seconds(3));

    pumpFor(500);  // anything queued before the delete must do nothing
    EXPECT_EQ(recorder.events.size(), eventsBefore);
    EXPECT_EQ(recorder.ends, 0);
    ASSERT_TRUE(pumpUntil([&] { return transport->active() == 0; }, 3000));
    bool heldAborted = false;
    for (const FetchRecord& f : transport->fetches())
        if (f.url == std::string(kBase) + "held.zip") heldAborted = f.aborted;
    EXPECT_TRUE(heldAborted);
    std::string temp;
    // The aborted transfer wrote 5000 bytes, so downloadFile's total is above 0 and the abort
    // returns before anything removes the temp.
    ASSERT_TRUE(readFile(layout().downloads + "held.zip.temp", &temp));  // kept for the next run
    EXPECT_EQ(temp.size(), 5000u);
    EXPECT_TRUE(exists(layout().downloads + "big.zip"));  // cancelled mid-way: the zip stays
    EXPECT_FALSE(exists(layout().resources + "LocalResSignSn"));
}

// a and b both fail with 22/500 and c is held after 1000 bytes. Two failures must still produce
// one onError, carrying downloadFile's "curl,status" message.
TEST_F(EngineTest, FirstFailureIsTheOnlyReport) {
    shipped("vx 0");
    const std::string a(3000, 'a'), b(3000, 'b'), c(3000, 'c');
    listOf("vx", {{1, "a.zip", a}, {2, "b.zip", b}, {3, "c.zip", c}});
    for (const char* name : {"a.zip", "b.zip"}) {
        Scripted s{"x", 22, 500};
        s.gate = true;
        transport->script(std::string(kBase) + name, s);
    }
    Scripted third{c};
    third.gate = true;
    third.gateAfter = 1000;
    transport->script(std::string(kBase) + "c.zip", third);
    startEngine();
    // All three transfers are in flight before any failure, so the failures really race and c must
    // be cancelled.
    ASSERT_TRUE(pumpUntil([&] { return transport->active() == 3; }));
    transport->release(std::string(kBase) + "a.zip");
    transport->release(std::string(kBase) + "b.zip");
    ASSERT_TRUE(runToEnd());
    pumpFor(300);
    EXPECT_EQ(recorder.ends, 1);
    EXPECT_EQ(recorder.errorId, 1);
    EXPECT_EQ(recorder.errorMsg, "22,500");
    ASSERT_TRUE(pumpUntil([&] { return transport->active() == 0; }, 3000));
    std::string temp;
    ASSERT_TRUE(readFile(layout().downloads + "c.zip.temp", &temp));  // the aborted transfer keeps its bytes
    EXPECT_EQ(temp, c.substr(0, 1000));
}

// Each case prepares the downloads folder, gives the script, and may override the list's MD5. It
// then expects the end report, the error, the number of fetches, the first resume offset, and
// whether the temp and the zip remain.
TEST_F(EngineTest, PackageOutcomes) {
    const std::string good = package("g", {{"g.txt", "good"}});
    const std::string hostile = package("h", {{"../escaped.txt", "evil"}});
    struct Case {
        const char* name;
        std::function<void(EngineTest&)> prepare;  // before the start
        Scripted script;
        std::string listMd5;  // empty: the package's own
        const char* end;
        int errorId;
        std::string errorMsg;
        int fetches;
        int64_t resumeFrom;
        bool tempLeft;
        bool zipLeft;
    };
    // Package outcomes as downloadFile decides them. "temp too long" holds good plus 4 bytes,
    // resumes at that length and gets 416 with nothing. 416 counts as nothing left, but the digest
    // over good+"tail" differs, so the temp is removed and the failure is reported as "22,416".
    const std::string kName = "g.zip";
    auto downloads = [] { return layout().downloads; };
    auto withFile = [&](const std::string& relative, const std::string& bytes) {
        return [=](EngineTest&) {
            FileUtils::getInstance()->createDirectory(downloads());
            writeFile(downloads() + relative, bytes);
        };
    };
    auto both = [&](const std::string& temp, const std::string& zip) {
        return [=](EngineTest&) {
            FileUtils::getInstance()->createDirectory(downloads());
            writeFile(downloads() + kName + ".temp", temp);
            writeFile(downloads() + kName, zip);
        };
    };
    Scripted cut{good, 18, 200, 700};
    Scripted emptyBody{"", 0, 200};
    Case cases[] = {
        {"fresh download", nullptr, {good}, "", "finished", -1, "", 1, 0, false, false},
        {"complete package reused", withFile(kName, good), {good}, "", "finished", -1, "", 0, 0, false, false},
        {"wrong package replaced", withFile(kName, "stale bytes"), {good}, "", "finished", -1, "", 1, 0, false, false},
        {"temp resumed", withFile(kName + ".temp", good.substr(0, 100)), {good}, "", "finished", -1, "", 1, 100, false,
         false},
        {"temp with corrupted old bytes", withFile(kName + ".temp", std::string(100, 'x')), {good}, "", "error", 2, "",
         1, 100, false, false},
        {"empty temp starts afresh", withFile(kName + ".temp", ""), {good}, "", "finished", -1, "", 1, 0, false, false},
        {"md5 mismatch", nullptr, {good}, std::string(32, 'A'), "error", 2, "", 1, 0, false, false},
        {"lower-case md5 never matches", nullptr, {good}, "lower", "error", 2, "", 1, 0, false, false},
        {"missing package", nullptr, {"", 22, 404}, "", "error", 1, "22,404", 1, 0, false, false},
        {"cut transfer keeps its bytes", nullptr, cut, "", "error", 1, "18,200", 1, 0, true, false},
        {"range refused", withFile(kName + ".temp", "abc"), {"", 33, 200}, "", "error", 1, "33,200", 1, 3, false,
         false},
        {"no easy handle", nullptr, {"", 2, 0}, "", "error", 1, "2,0", 1, 0, false, false},
        {"2xx without bytes", nullptr, emptyBody, "", "error", 0, "", 1, 0, false, false},
        {"complete temp used without a request", withFile(kName + ".temp", good), {good}, "", "finished", -1, "", 0,
         0, false, false},
        {"complete temp beside a wrong package", both(good, "stale"), {good}, "", "finished", -1, "", 0, 0, false,
         false},
        {"temp too long, range refused", withFile(kName + ".temp", good + "tail"), {"", 22, 416}, "", "error", 1,
         "22,416", 1, static_cast<int64_t>(good.size()) + 4, false, false},
        {"temp of full length but wrong, nothing left", withFile(kName + ".temp", std::string(good.size(), 'x')),
         {good}, "", "error", 2, "", 1, static_cast<int64_t>(good.size()), false, false},
        {"corrupt zip", nullptr, {"not a zip at all"}, "", "error", 3, kName, 1, 0, false, false},
        {"hostile entry", nullptr, {hostile}, "", "error", 3, kName, 1, 0, false, false},
        {"destination unwritable, zip kept", [](EngineTest&) { FileUtils::getInstance()->createDirectory(
                                                   layout().resources + "g.txt"); },
         {good}, "", "error", 3, kName, 1, 0, false, true},
    };
    for (Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        shipped("vx 0");
        if (c.prepare) c.prepare(*this);
        // Scripts with no body still list the good package's MD5 and size, so the list is valid
        // even when the server sends nothing.
        const std::string& served = c.script.body.empty() ? good : c.script.body;
        listOf("vx", {{1, kName, served}});
        if (!c.listMd5.empty()) {
            // "lower" takes the package's real MD5 and lower-cases it; the list keeps it as given,
            // so the downloaded digest never matches.
            std::string md5 = c.listMd5 == "lower" ? md5Hex(served.data(), served.size()) : c.listMd5;
            if (c.listMd5 == "lower") std::transform(md5.begin(), md5.end(), md5.begin(), ::tolower);
            transport->list.body = "{\"sign\":\"vx\",\"xlist\":[[1,\"" + kName + "\",\"" + md5 + "\"," +
                                   std::to_string(served.size()) + "]]}";
        }
        transport->script(std::string(kBase) + kName, c.script);
        startEngine();
        ASSERT_TRUE(runToEnd());
        pumpFor(50);
        EXPECT_EQ(recorder.ends, 1);
        EXPECT_EQ(recorder.events.back(), c.end);
        if (c.errorId >= 0) {
            EXPECT_EQ(recorder.errorId, c.errorId);
            EXPECT_EQ(recorder.errorMsg, c.errorMsg);
        }
        const auto fetches = transport->fetches();
        EXPECT_EQ(static_cast<int>(fetches.size()), c.fetches);
        if (!fetches.empty()) {
            // Only the first fetch's resume offset is checked; no case fetches more than once.
            EXPECT_EQ(fetches[0].resumeFrom, c.resumeFrom);
        }
        EXPECT_EQ(exists(downloads() + kName + ".temp"), c.tempLeft);
        EXPECT_EQ(exists(downloads() + kName), c.zipLeft);
        // "../escaped.txt" unpacked relative to auc/Resources/ would land at auc/escaped.txt, so
        // this file must never exist.
        EXPECT_FALSE(exists(layout().writable + "auc/escaped.txt"));
        if (std::string(c.end) == "finished") {
            std::string text;
            EXPECT_TRUE(readFile(layout().resources + "g.txt", &text) && text == "good");
        }
        recorder = Recorder();
    }
}

// On a flaky network the bytes of a package must not be fetched again after
// every failure that brought no new byte: only a refused range or a wrong
// digest condemns a ".temp".
TEST_F(EngineTest, TransferWithoutNewBytesKeepsTheTempForTheNextRun) {
    // A temp holding the package's first 100 bytes meets failures that bring no new byte, then a
    // good run that must resume at 100.
    const std::string good = package("g", {{"g.txt", "good"}});
    const std::string url = std::string(kBase) + "g.zip";
    const std::string temp = layout().downloads + "g.zip.temp";
    const std::string head = good.substr(0, 100);
    struct Case {
        const char* what;
        int curlCode;
        long httpStatus;
    } cases[] = {
        {"name not resolved", 6, 0},   {"connection refused", 7, 0},   {"timed out before a byte", 28, 0},
        {"TLS handshake failed", 35, 0}, {"empty reply", 52, 0},       {"receive error", 56, 0},
        {"server error", 22, 503},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SetUp();
        shipped("vx 0");
        FileUtils::getInstance()->createDirectory(layout().downloads);
        writeFile(temp, head);
        listOf("vx", {{1, "g.zip", good}});
        // Empty body and writeBeforeEnd 0: the transfer ends with no byte. downloadFile's total is
        // still 100, so the temp is kept. The curl code is not 33 and the transfer is not a 2xx,
        // so the temp is only closed.
        transport->script(url, {"", c.curlCode, c.httpStatus, 0});
        startEngine();
        ASSERT_TRUE(runToEnd());
        EXPECT_EQ(recorder.errorId, 1);
        EXPECT_EQ(recorder.errorMsg, std::to_string(c.curlCode) + "," + std::to_string(c.httpStatus));
        std::string kept;
        ASSERT_TRUE(readFile(temp, &kept));
        EXPECT_EQ(kept, head);

        recorder = Recorder();
        // Scripted again on the same transport, so the records of both runs add up and the resumed
        // fetch is the second one.
        transport->script(url, {good});
        startEngine();
        ASSERT_TRUE(runToEnd());
        EXPECT_EQ(recorder.events.back(), "finished");
        const auto fetches = transport->fetches();
        ASSERT_EQ(fetches.size(), 2u);
        EXPECT_EQ(fetches[1].resumeFrom, 100);
        recorder = Recorder();
    }
}

// A transfer still waiting for its first byte when the run stops, because
// another package failed or because the player closed the game.
TEST_F(EngineTest, TransferCancelledBeforeItsFirstByteKeepsTheTemp) {
    // b's temp holds 1200 bytes and its transfer is held before its first byte. Whether the run
    // ends through a's failure or through the engine's deletion, the abort returns before any
    // removal, because 1200 plus 0 is above 0.
    for (const bool closedByPlayer : {false, true}) {
        SCOPED_TRACE(closedByPlayer ? "engine destroyed" : "another package failed");
        SetUp();
        shipped("vx 0");
        const std::string a(3000, 'a'), b(3000, 'b');
        listOf("vx", {{1, "a.zip", a}, {2, "b.zip", b}});
        FileUtils::getInstance()->createDirectory(layout().downloads);
        writeFile(layout().downloads + "b.zip.temp", b.substr(0, 1200));
        Scripted failing{"x", 22, 500};
        failing.gate = true;
        transport->script(std::string(kBase) + "a.zip", failing);
        Scripted connecting{b};
        connecting.gate = true;  // nothing before the gate
        transport->script(std::string(kBase) + "b.zip", connecting);
        startEngine();
        // Both transfers are in flight before either way of stopping starts.
        ASSERT_TRUE(pumpUntil([&] { return transport->active() == 2; }));
        if (closedByPlayer) {
            delete recorder.updater;
            recorder.updater = nullptr;
        } else {
            transport->release(std::string(kBase) + "a.zip");
            ASSERT_TRUE(runToEnd());
            EXPECT_EQ(recorder.errorMsg, "22,500");
        }
        ASSERT_TRUE(pumpUntil([&] { return transport->active() == 0; }, 3000));
        pumpFor(50);
        std::string kept;
        ASSERT_TRUE(readFile(layout().downloads + "b.zip.temp", &kept));
        EXPECT_EQ(kept, b.substr(0, 1200));
        recorder = Recorder();
    }
}

TEST_F(EngineTest, FailedFlushOfTheTempIsAResumableTransferError) {
    shipped("vx 0");
    // Pseudo-random bytes from a fixed seed: the zip is the same each run and barely compresses.
    std::string payload;  // incompressible, so the zip spans several stream buffers
    uint32_t seed = 12345;
    for (int i = 0; i < 20000; ++i) payload += static_cast<char>((seed = seed * 1103515245u + 12345u) >> 24);
    const std::string p = package("p", {{"blob.bin", payload}});
    const std::string url = std::string(kBase) + "p.zip";
    listOf("vx", {{1, "p.zip", p}});
    Scripted broken{p};
    broken.chunk = 1000;  // below the stream's buffer, so a tail is still buffered at the close
    broken.failFlushAtClose = true;
    transport->script(url, broken);
    startEngine();
    ASSERT_TRUE(runToEnd());
    EXPECT_EQ(recorder.events.back(), "error");
    EXPECT_EQ(recorder.errorId, 1);
    // The transfer itself succeeded; the failed flush turned curl code 0 into 23, and the status
    // 200 remains. The file is short but still a prefix, so the temp stays.
    EXPECT_EQ(recorder.errorMsg, "23,200");
    EXPECT_FALSE(exists(layout().downloads + "p.zip"));
    std::string temp;
    ASSERT_TRUE(readFile(layout().downloads + "p.zip.temp", &temp));
    ASSERT_GT(temp.size(), 0u);
    ASSERT_LT(temp.size(), p.size());
    EXPECT_EQ(temp, p.substr(0, temp.size()));

    // The next run resumes from what reached the disk.
    recorder = Recorder();
    // The first run's digest also covered bytes that never reached the disk. This run rehashes the
    // temp from disk and resumes after exactly the bytes it finds there.
    transport->script(url, {p});
    startEngine();
    ASSERT_TRUE(runToEnd());
    EXPECT_EQ(recorder.events.back(), "finished");
    const auto fetches = transport->fetches();
    ASSERT_EQ(fetches.size(), 2u);
    EXPECT_EQ(fetches[1].resumeFrom, static_cast<int64_t>(temp.size()));
    std::string unpacked;
    EXPECT_TRUE(readFile(layout().resources + "blob.bin", &unpacked) && unpacked == payload);
}

// Another program holds the ".temp" just when the download starts, sharing
// it for writing and deleting but not for reading: it cannot be read, though
// it could be opened afresh and emptied. A local file error, and its bytes
// are still there for the next attempt, which resumes after them.
TEST_F(EngineTest, TempHeldByAnotherProgramIsALocalErrorAndKeepsItsBytes) {
    shipped("vx 0");
    const std::string p = package("p", {{"p.txt", "held"}});
    const std::string url = std::string(kBase) + "p.zip";
    const std::string temp = layout().downloads + "p.zip.temp";
    const std::string head = p.substr(0, 60);
    FileUtils::getInstance()->createDirectory(layout().downloads);
    writeFile(temp, head);
    listOf("vx", {{1, "p.zip", p}});
    transport->script(url, {p});
    {
        // Opened for writing only, sharing writing and deletion but not reading. downloadFile's
        // hash of the temp then fails with 0 bytes read while the file exists, so it reports error
        // 0 and never fetches.
        ScopedFileHandle held(::CreateFileW(utf8ToWide(temp).c_str(), FILE_WRITE_DATA,
                                            FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                                            FILE_ATTRIBUTE_NORMAL, nullptr));
        ASSERT_TRUE(held);
        startEngine();
        // The handle closes at the end of this scope, before the second run needs to read the
        // temp.
        ASSERT_TRUE(runToEnd());
    }
    EXPECT_EQ(recorder.events.back(), "error");
    EXPECT_EQ(recorder.errorId, 0);
    EXPECT_TRUE(transport->fetches().empty());
    std::string kept;
    ASSERT_TRUE(readFile(temp, &kept));
    EXPECT_EQ(kept, head);

    recorder = Recorder();
    startEngine();
    ASSERT_TRUE(runToEnd());
    EXPECT_EQ(recorder.events.back(), "finished");
    const auto fetches = transport->fetches();
    ASSERT_EQ(fetches.size(), 1u);
    EXPECT_EQ(fetches[0].resumeFrom, static_cast<int64_t>(head.size()));
}

// The downloads folder has no "sub" folder, so the temp cannot be opened and downloadFile reports
// error 0 before any fetch.
TEST_F(EngineTest, PackageInAMissingSubfolderCannotOpenItsTemp) {
    shipped("vx 0");
    const std::string p = package("p", {{"x.txt", "x"}});
    listOf("vx", {{1, "sub/p.zip", p}});
    transport->script(std::string(kBase) + "sub/p.zip", {p});
    startEngine();
    ASSERT_TRUE(runToEnd());
    EXPECT_EQ(recorder.errorId, 0);
    EXPECT_TRUE(transport->fetches().empty());
}

TEST_F(EngineTest, WorkerCountFollowsTheQueue) {
    for (int n : {3, 20}) {
        SCOPED_TRACE(n);
        SetUp();
        shipped("vx 0");
        std::vector<std::tuple<int, std::string, std::string>> items;
        for (int i = 0; i < n; ++i) {
            const std::string name = "p" + std::to_string(i) + ".zip";
            const std::string bytes = package(name, {{name + ".txt", name}});
            items.emplace_back(i + 1, name, bytes);
            Scripted s{bytes};
            s.gate = true;
            transport->script(std::string(kBase) + name, s);
        }
        listOf("vx", items);
        startEngine();
        // Three packages get three workers; twenty are capped at eight, and maxActive shows the
        // cap was never passed while all were held.
        const int expected = std::min(n, 8);
        ASSERT_TRUE(pumpUntil([&] { return transport->active() == expected; }));
        pumpFor(200);
        EXPECT_EQ(transport->maxActive(), expected);
        transport->releaseAll();
        ASSERT_TRUE(runToEnd());
        EXPECT_EQ(recorder.events.back(), "finished");
        EXPECT_EQ(static_cast<int>(transport->fetches().size()), n);
        recorder = Recorder();
    }
}

// An empty zip still has a non-zero size, and it counts at that full size once unpacked. Its
// serial 4 becomes the local record.
TEST_F(EngineTest, EmptyArchiveCountsAtItsFullSize) {
    shipped("vx 0");
    const std::string empty = package("e", {});
    listOf("vx", {{4, "e.zip", empty}});
    transport->script(std::string(kBase) + "e.zip", {empty});
    startEngine();
    ASSERT_TRUE(runToEnd());
    EXPECT_EQ(recorder.events.back(), "finished");
    EXPECT_EQ(recorder.lastDone, static_cast<int>(empty.size()));
    std::string text;
    ASSERT_TRUE(readFile(layout().resources + "LocalResSignSn", &text));
    EXPECT_EQ(text, "vx 4");
}

// The list's sizes add up past 4 GiB (the files are small: the stated sizes
// are only summed). The run reports the whole totals, not 32-bit remainders.
TEST_F(EngineTest, TotalsPastFourGiBReachTheDelegateWhole) {
    shipped("vx 0");
    const std::string p1 = package("p1", {{"one.txt", "1"}});
    const std::string p2 = package("p2", {{"two.txt", "2"}});
    const std::string p3 = package("p3", {{"three.txt", std::string(3000, '3')}});
    // The listed sizes sum to 5294967294 while the bodies are tiny; the transfers are never
    // checked against these sizes.
    const int64_t stated[] = {2147483647, 2147483647, 1000000000};
    const int64_t total = stated[0] + stated[1] + stated[2];
    std::string json = "{\"sign\":\"vx\",\"xlist\":[";
    const std::string* bodies[] = {&p1, &p2, &p3};
    for (int i = 0; i < 3; ++i) {
        if (i) json += ",";
        json += "[" + std::to_string(i + 1) + ",\"p" + std::to_string(i + 1) + ".zip\",\"" +
                md5Hex(bodies[i]->data(), bodies[i]->size()) + "\"," + std::to_string(stated[i]) + "]";
    }
    transport->list.succeed = true;
    transport->list.code = 200;
    transport->list.body = json + "]}";
    transport->script(std::string(kBase) + "p1.zip", {p1});
    transport->script(std::string(kBase) + "p2.zip", {p2});
    Scripted held{p3};
    held.gate = true;
    held.gateAfter = 100;
    transport->script(std::string(kBase) + "p3.zip", held);

    startEngine();
    // Two packages unpacked, the third held after 100 bytes. (Not the record:
    // the recorder reads it at each report, and a read can make the unpacking
    // thread keep the older one.)
    ASSERT_TRUE(pumpUntil([&] {
        // Two finished packages count at their listed sizes (4294967294) in both totals. The held
        // third package adds the 100 bytes it has received to the download total only.
        return recorder.lastUnzipDone == stated[0] + stated[1] && recorder.lastDone == stated[0] + stated[1] + 100;
    })) << recorder.lastTotal << " " << recorder.lastDone << " " << recorder.lastUnzipDone;
    EXPECT_EQ(recorder.lastTotal, total);
    EXPECT_EQ(recorder.lastZipIndex, 2);

    transport->release(std::string(kBase) + "p3.zip");
    ASSERT_TRUE(runToEnd());
    EXPECT_EQ(recorder.events.back(), "finished");
    EXPECT_EQ(recorder.lastDone, total);
    EXPECT_EQ(recorder.lastUnzipDone, total);
}

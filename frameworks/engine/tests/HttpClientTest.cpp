// The HTTP client against a local fixture server (http_fixture.py):
// results, body and error rules, time-outs, and callback delivery on the
// main thread, once per request.
#include <curl/curl.h> // before the engine headers: it brings <windows.h>

#include "base/CCAutoreleasePool.h"
#include "base/CCDirector.h"
#include "network/HttpClient.h"
#include "network/HttpRequest.h"
#include "network/HttpResponse.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

using namespace cocos2d;
using namespace cocos2d::network;

namespace {

// The host initialises curl once before any thread; so do the tests.
class CurlEnvironment : public ::testing::Environment {
public:
    // Curl is initialised once, before the first test, and cleaned up after the last; a failed
    // init stops the run.
    void SetUp() override { ASSERT_EQ(curl_global_init(CURL_GLOBAL_DEFAULT), CURLE_OK); }
    void TearDown() override { curl_global_cleanup(); }
};
// The call runs during static initialisation, so the environment is registered before main runs
// the tests; the constant is otherwise unused.
const auto* const kCurlEnvironment = ::testing::AddGlobalTestEnvironment(new CurlEnvironment);

std::string baseUrl() {
    const char* port = std::getenv("ENGINE_HTTP_PORT");
    return std::string("http://127.0.0.1:") + (port ? port : "9") + "/";
}

// Records what the response callback saw. calls counts deliveries, so a test can tell none from
// several. onMainThread compares against the thread saved in SetUp. request is only checked
// against nullptr and is never released here.
struct Outcome {
    int calls = 0;
    bool succeeded = false;
    long code = 0;
    std::string error;
    std::string body;
    std::string headers;
    bool onMainThread = false;
    HttpRequest* request = nullptr;
};

class HttpClientTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Records the test's own thread as the main thread; callbacks are expected to run on it
        // because waitFor drives the frames from here.
        ASSERT_NE(std::getenv("ENGINE_HTTP_PORT"), nullptr) << "run through http_fixture.py";
        Director::getInstance()->startAnimation();
        mainThread = std::this_thread::get_id();
    }
    // The client is a singleton that outlives each test, so the timeouts and CA setting some tests
    // change are put back to the defaults that DefaultsAreTheEngineTimeOutsAndNoVerification
    // checks (connect 30, read 60, no CA).
    void TearDown() override {
        HttpClient::getInstance()->setSSLVerification("");
        HttpClient::getInstance()->setTimeoutForRead(60);
        HttpClient::getInstance()->setTimeoutForConnect(30);
        Director::getInstance()->purgeDirector();
        AutoreleasePool::getInstance()->clear();
    }

    // Returns a request the caller owns through new and must release after sending. The callback
    // writes through out, so the Outcome has to outlive delivery; every caller waits for calls > 0
    // before out goes out of scope. Body and headers are copied into strings so they stay readable
    // after the response is gone.
    HttpRequest* makeRequest(const std::string& url, Outcome* out, HttpRequest::Type type = HttpRequest::Type::GET) {
        auto* request = new HttpRequest();
        request->setUrl(url);
        request->setRequestType(type);
        request->setResponseCallback([this, out](HttpClient* client, HttpResponse* response) {
            EXPECT_EQ(client, HttpClient::getInstance());
            ++out->calls;
            out->onMainThread = std::this_thread::get_id() == mainThread;
            out->succeeded = response->isSucceed();
            out->code = response->getResponseCode();
            out->error = response->getErrorBuffer();
            out->body.assign(response->getResponseData()->begin(), response->getResponseData()->end());
            out->headers.assign(response->getResponseHeader()->begin(), response->getResponseHeader()->end());
            out->request = response->getHttpRequest();
        });
        return request;
    }

    // Sends on the request's own thread and drops the test's reference at once, because the client
    // keeps its own until the callback. The waitFor result is ignored, so a timeout returns calls
    // == 0, which the callers' checks on calls catch.
    Outcome get(const std::string& path) {
        Outcome out;
        HttpRequest* request = makeRequest(baseUrl() + path, &out);
        HttpClient::getInstance()->sendImmediate(request);
        request->release();
        waitFor([&] { return out.calls > 0; });
        return out;
    }

    // Runs frames until done() or the deadline; the callbacks arrive in frames.
    template <typename Done>
    bool waitFor(Done done, double seconds = 15.0) {
        // Each pass tests done() first, then the deadline, then runs one frame with a 1/60 s delta
        // and sleeps 5 ms. With the 15 s default, a callback that never comes ends the wait with
        // false rather than hanging the test.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
        while (!done()) {
            if (std::chrono::steady_clock::now() > deadline) return false;
            Director::getInstance()->mainLoop(1.0f / 60);
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return true;
    }

    std::thread::id mainThread;
};

TEST_F(HttpClientTest, DefaultsAreTheEngineTimeOutsAndNoVerification) {
    EXPECT_EQ(HttpClient::getInstance()->getTimeoutForConnect(), 30);
    EXPECT_EQ(HttpClient::getInstance()->getTimeoutForRead(), 60);
    EXPECT_EQ(HttpClient::getInstance()->getSSLVerification(), "");
    // Read timeout 0 is not stored, so the getter still gives 60.
    HttpClient::getInstance()->setTimeoutForRead(0); // ignored
    EXPECT_EQ(HttpClient::getInstance()->getTimeoutForRead(), 60);
}

// Each case is a path with the expected success flag, status and body. 404 and 500 fail by status
// yet keep their bodies with an empty error. The redirect is followed, so it ends at 200 with the
// "ok" body.
TEST_F(HttpClientTest, StatusDecidesSuccessAndTheBodyIsKeptForAnyStatus) {
    struct Case {
        const char* path;
        bool succeeded;
        long code;
        const char* body;
    };
    const Case cases[] = {
        {"ok", true, 200, "hello from the fixture"},
        {"no-content", true, 204, ""},
        {"missing", false, 404, "nothing here"},
        {"server-error", false, 500, "boom"},
        {"redirect", true, 200, "hello from the fixture"},
    };
    for (const Case& c : cases) {
        const Outcome out = get(c.path);
        // ASSERT stops at the first path whose callback never came, since the remaining fields
        // would be meaningless.
        ASSERT_EQ(out.calls, 1) << c.path;
        EXPECT_TRUE(out.onMainThread) << c.path;
        EXPECT_EQ(out.succeeded, c.succeeded) << c.path;
        EXPECT_EQ(out.code, c.code) << c.path;
        EXPECT_EQ(out.body, c.body) << c.path;
        EXPECT_EQ(out.error, "") << c.path << ": a status is not a transport failure";
    }
}

TEST_F(HttpClientTest, ResponseHeadersAndCompressedBodiesArrive) {
    const Outcome ok = get("ok");
    // headers holds the raw header text, so a server header is found as "Name: value".
    EXPECT_NE(ok.headers.find("X-Fixture: yes"), std::string::npos);
    const Outcome zipped = get("gzip");
    ASSERT_TRUE(zipped.succeeded);
    std::string expected;
    // The gzip path decodes to 20 copies of the 14-byte "unpacked text ", 280 bytes, which the cap
    // test below relies on.
    for (int i = 0; i < 20; ++i) expected += "unpacked text ";
    EXPECT_EQ(zipped.body, expected);
}

// The refused port comes from the fixture script. A transport failure reports code -1 and curl's
// error text; "onnect" matches that text whether "connect" is capitalised or not.
TEST_F(HttpClientTest, ARefusedConnectionIsCodeMinusOneWithCurlsText) {
    const char* port = std::getenv("ENGINE_HTTP_REFUSED_PORT");
    ASSERT_NE(port, nullptr);
    Outcome out;
    HttpRequest* request = makeRequest(std::string("http://127.0.0.1:") + port + "/", &out);
    HttpClient::getInstance()->sendImmediate(request);
    request->release();
    ASSERT_TRUE(waitFor([&] { return out.calls > 0; }));
    EXPECT_EQ(out.calls, 1);
    EXPECT_FALSE(out.succeeded);
    EXPECT_EQ(out.code, -1);
    EXPECT_NE(out.error.find("onnect"), std::string::npos) << out.error;

    // A URL curl cannot use fails the same way, and is still delivered.
    Outcome bad;
    // An unsupported scheme fails inside curl before any connection, and its callback still
    // arrives.
    HttpRequest* broken = makeRequest("nonsense://x", &bad);
    HttpClient::getInstance()->sendImmediate(broken);
    broken->release();
    ASSERT_TRUE(waitFor([&] { return bad.calls > 0; }));
    EXPECT_EQ(bad.code, -1);
    EXPECT_FALSE(bad.error.empty());
}

TEST_F(HttpClientTest, AStallingServerTimesOutWithTheReadTimeOut) {
    // The 1 s read timeout against a server that never answers: finishing in under 5 s shows this
    // value was used and not the 60 s default, which TearDown restores.
    HttpClient::getInstance()->setTimeoutForRead(1);
    const auto start = std::chrono::steady_clock::now();
    const Outcome out = get("stall");
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    ASSERT_EQ(out.calls, 1);
    EXPECT_FALSE(out.succeeded);
    EXPECT_EQ(out.code, -1);
    EXPECT_NE(out.error.find("timed out"), std::string::npos) << out.error;
    EXPECT_LT(seconds, 5.0);
}

TEST_F(HttpClientTest, MethodsBodiesAndHeadersReachTheServer) {
    struct Case {
        HttpRequest::Type type;
        const char* expected;
    };
    // The echo path answers "method|X-Test value|body". The body "name=v%C3%A2n" is 13 bytes,
    // matching setRequestData's length. DELETE sends none, so its last field is empty.
    const Case cases[] = {{HttpRequest::Type::POST, "POST|abc|name=v%C3%A2n"},
                          {HttpRequest::Type::PUT, "PUT|abc|name=v%C3%A2n"},
                          {HttpRequest::Type::DELETE, "DELETE|abc|"}};
    for (const Case& c : cases) {
        Outcome out;
        HttpRequest* request = makeRequest(baseUrl() + "echo", &out, c.type);
        if (c.type != HttpRequest::Type::DELETE) request->setRequestData("name=v%C3%A2n", 13);
        request->setHeaders({"X-Test: abc"});
        HttpClient::getInstance()->sendImmediate(request);
        request->release();
        ASSERT_TRUE(waitFor([&] { return out.calls > 0; }));
        EXPECT_EQ(out.body, c.expected);
    }
}

TEST_F(HttpClientTest, EveryRequestGetsExactlyOneCallbackAndStaysAliveUntilThen) {
    const int count = 6;
    // Sized up front so the pointers handed to makeRequest stay valid; growing the vector would
    // move the Outcomes.
    std::vector<Outcome> outcomes(count);
    // Odd indices go through the shared queue with send and even ones through sendImmediate, so
    // "missing" (index 1) is queued and "no-content" (index 2) is immediate.
    const char* paths[count] = {"ok", "missing", "no-content", "ok", "server-error", "redirect"};
    for (int i = 0; i < count; ++i) {
        HttpRequest* request = makeRequest(baseUrl() + paths[i], &outcomes[i]);
        request->setTag(paths[i]);
        // Half through the shared queue, half on their own threads.
        if (i % 2)
            HttpClient::getInstance()->send(request);
        else
            HttpClient::getInstance()->sendImmediate(request);
        request->release(); // the client holds its own reference until the callback
    }
    ASSERT_TRUE(waitFor([&] {
        for (const Outcome& o : outcomes)
            if (o.calls == 0) return false;
        return true;
    }));
    // Thirty more frames after every first delivery give a duplicate callback the chance to show
    // up as calls == 2.
    for (int i = 0; i < 30; ++i) Director::getInstance()->mainLoop(1.0f / 60);
    for (int i = 0; i < count; ++i) {
        EXPECT_EQ(outcomes[i].calls, 1) << paths[i];
        EXPECT_TRUE(outcomes[i].onMainThread) << paths[i];
        ASSERT_NE(outcomes[i].request, nullptr);
    }
    EXPECT_EQ(outcomes[1].code, 404);
    EXPECT_EQ(outcomes[2].code, 204);
}

TEST_F(HttpClientTest, TheCallbackComesInALaterFrameNotDuringSend) {
    Outcome out;
    HttpRequest* request = makeRequest(baseUrl() + "ok", &out);
    HttpClient::getInstance()->sendImmediate(request);
    request->release();
    // Without frames nothing is delivered, however long the transfer has been done.
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    EXPECT_EQ(out.calls, 0);
    ASSERT_TRUE(waitFor([&] { return out.calls > 0; }));
    EXPECT_EQ(out.calls, 1);
}

// A request's body cap: a longer body is a transport failure, whether the
// server announces the length, closes the connection or sends chunks; the
// cap counts the decoded bytes. Without a cap the body is kept whole.
TEST_F(HttpClientTest, ABodyOverTheRequestsCapFailsTheTransfer) {
    struct Case {
        std::string path;
        std::size_t cap;
        bool succeeded;
        std::size_t bodySize;
    };
    // A cap equal to the length passes and one byte over fails, for each way of ending the body.
    // Cap 0 means no cap, so 50000 bytes are kept. The gzip body fails against cap 100 because its
    // decoded 280 bytes are counted.
    const Case cases[] = {
        {"bytes/1000/length", 1000, true, 1000},  {"bytes/1001/length", 1000, false, 0},
        {"bytes/1000/close", 1000, true, 1000},   {"bytes/1001/close", 1000, false, 0},
        {"bytes/1000/chunked", 1000, true, 1000}, {"bytes/50000/chunked", 1000, false, 0},
        {"bytes/50000/length", 0, true, 50000},   {"bytes/50000/close", 0, true, 50000},
        {"gzip", 100, false, 0},  // 280 bytes once decoded, fewer on the wire
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path + " cap " + std::to_string(c.cap));
        Outcome out;
        HttpRequest* request = makeRequest(baseUrl() + c.path, &out);
        request->setMaxResponseBytes(c.cap);
        HttpClient::getInstance()->sendImmediate(request);
        request->release();
        ASSERT_TRUE(waitFor([&] { return out.calls > 0; }));
        EXPECT_EQ(out.calls, 1);
        EXPECT_EQ(out.succeeded, c.succeeded) << out.error;
        if (c.succeeded) {
            EXPECT_EQ(out.code, 200);
            EXPECT_EQ(out.body.size(), c.bodySize);
        } else {
            EXPECT_EQ(out.code, -1);
            // The message is built from the cap, so cap 1000 expects "response larger than 1000
            // bytes".
            EXPECT_EQ(out.error, "response larger than " + std::to_string(c.cap) + " bytes");
        }
    }
}

// Reserves the process's free address space in blocks of 1 MiB, then gives
// a few runs of four adjacent blocks back: room for a transfer thread's stack
// and the small allocations of a request, and no hole larger than 4 MiB for a
// body to grow into. Only a 32-bit process's space can be filled so.
class AddressSpaceSqueeze {
public:
    // kBlock is 1 MiB. Up to kRunsGivenBack runs of four blocks are returned, so at most 32 MiB is
    // freed, in 4 MiB holes.
    static constexpr std::size_t kBlock = 1 << 20;
    static constexpr int kRunsGivenBack = 8;

    // reserve(4096) gives at least 4096 MiB of slots, as much as a 32-bit space holds in total, so
    // the loop ends when VirtualAlloc fails. MEM_RESERVE with PAGE_NOACCESS takes address space
    // without committing memory.
    AddressSpaceSqueeze() {
        _blocks.reserve(4096);
        while (_blocks.size() < _blocks.capacity()) {
            void* block = VirtualAlloc(nullptr, kBlock, MEM_RESERVE, PAGE_NOACCESS);
            if (block == nullptr) break;
            _blocks.push_back(static_cast<char*>(block));
        }
        // Sorting by address puts neighbouring reservations next to each other, so a run is four
        // entries at A, A+1 MiB, A+2 MiB and A+3 MiB.
        std::sort(_blocks.begin(), _blocks.end());
        int given = 0;
        for (std::size_t i = 0; i + 4 <= _blocks.size() && given < kRunsGivenBack;) {
            const bool run = _blocks[i + 1] == _blocks[i] + kBlock && _blocks[i + 2] == _blocks[i] + 2 * kBlock &&
                             _blocks[i + 3] == _blocks[i] + 3 * kBlock;
            if (!run) {
                ++i;
                continue;
            }
            // Freeing four adjacent blocks leaves one 4 MiB hole. Erasing them keeps the
            // destructor from freeing them again, and i then points just past the run before the
            // 64-entry skip.
            for (std::size_t k = 0; k < 4; ++k) VirtualFree(_blocks[i + k], 0, MEM_RELEASE);
            _blocks.erase(_blocks.begin() + i, _blocks.begin() + i + 4);
            ++given;
            i += 64;  // spread the runs apart
        }
    }
    // Frees every block still held, so the request that follows the squeeze has the address space
    // back.
    ~AddressSpaceSqueeze() {
        for (char* block : _blocks) VirtualFree(block, 0, MEM_RELEASE);
    }
    std::size_t reservedBytes() const { return _blocks.size() * kBlock; }

private:
    std::vector<char*> _blocks;
};

// A compressed answer that decodes past what the process can hold fails as a
// transfer, once, and the client goes on; an allocation failure that escaped
// into libcurl's C frames on the worker thread ended the process.
TEST_F(HttpClientTest, AnAnswerTooLargeToHoldFailsTheTransfer) {
    // On a 64-bit build the space cannot be filled, so the test is skipped rather than passing
    // without a squeeze.
    if (sizeof(void*) != 4) GTEST_SKIP() << "only a 32-bit address space can be filled";
    Outcome out;
    {
        AddressSpaceSqueeze squeeze;
        // Under 256 MiB reserved means the space was not really filled, and the test would prove
        // nothing.
        ASSERT_GT(squeeze.reservedBytes(), std::size_t(256) << 20) << "the address space was not filled";
        // The request runs while the squeeze is alive; the scope ends before the checks and before
        // the follow-up request.
        out = get("gzip-bytes/67108864");  // 64 MiB decoded
    }
    EXPECT_EQ(out.calls, 1);
    EXPECT_FALSE(out.succeeded);
    EXPECT_EQ(out.code, -1);
    EXPECT_EQ(out.error, "out of memory for the response");
    EXPECT_TRUE(out.body.empty());

    // A normal request after the failure shows the client still works.
    const Outcome after = get("ok");
    EXPECT_EQ(after.code, 200);
    EXPECT_EQ(after.body, "hello from the fixture");
}

// Reads the whole file as bytes; a missing file gives an empty string, which the checks for "BEGIN
// CERTIFICATE" then reject.
std::string fileBytes(const char* path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The fixture's TLS port: a certificate for 127.0.0.1 alone, from the CA in
// ENGINE_HTTPS_CA. Asked as "localhost" it names another host.
TEST_F(HttpClientTest, TlsPeerAndHostNameAreCheckedAgainstTheCaFileOrTheBundleBytes) {
    const char* port = std::getenv("ENGINE_HTTPS_PORT");
    const char* ca = std::getenv("ENGINE_HTTPS_CA");
    const char* otherCa = std::getenv("ENGINE_HTTPS_OTHER_CA");
    ASSERT_TRUE(port && ca && otherCa);
    const std::string caPem = fileBytes(ca);
    const std::string otherPem = fileBytes(otherCa);
    ASSERT_NE(caPem.find("BEGIN CERTIFICATE"), std::string::npos);
    ASSERT_NE(otherPem.find("BEGIN CERTIFICATE"), std::string::npos);
    const std::string byAddress = std::string("https://127.0.0.1:") + port + "/ok";
    const std::string byOtherName = std::string("https://localhost:") + port + "/ok";

    HttpClient* client = HttpClient::getInstance();
    // url refers to byAddress or byOtherName, which outlive the case array. The configure lambdas
    // capture client and the CA paths by reference.
    struct Case {
        const char* name;
        std::function<void()> configure;
        const std::string& url;
        bool accepted;
    };
    // With no CA nothing is checked, so even the "localhost" name is accepted. With a CA, the
    // wrong name or another CA fails the transfer with code -1.
    const Case cases[] = {
        {"no CA: nothing checked", [&] { client->setSSLVerification(""); }, byOtherName, true},
        {"CA file", [&] { client->setSSLVerification(ca); }, byAddress, true},
        {"CA file, another host name", [&] { client->setSSLVerification(ca); }, byOtherName, false},
        {"another CA's file", [&] { client->setSSLVerification(otherCa); }, byAddress, false},
        {"bundle bytes", [&] { client->setSSLVerificationBundle(caPem); }, byAddress, true},
        {"bundle bytes, another host name", [&] { client->setSSLVerificationBundle(caPem); }, byOtherName, false},
        {"another CA's bytes", [&] { client->setSSLVerificationBundle(otherPem); }, byAddress, false},
        // The file set afterwards replaces the bytes, and the other way round.
        {"bytes after a file", [&] { client->setSSLVerification(ca); client->setSSLVerificationBundle(otherPem); },
         byAddress, false},
        {"file after bytes", [&] { client->setSSLVerificationBundle(otherPem); client->setSSLVerification(ca); },
         byAddress, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Configuration happens before the request is made, so each case's transfer uses the CA
        // that case set.
        c.configure();
        Outcome out;
        HttpRequest* request = makeRequest(c.url, &out);
        client->sendImmediate(request);
        request->release();
        ASSERT_TRUE(waitFor([&] { return out.calls > 0; }));
        EXPECT_EQ(out.succeeded, c.accepted) << out.error;
        if (c.accepted) {
            EXPECT_EQ(out.body, "hello from the fixture");
        } else {
            EXPECT_EQ(out.code, -1);
            EXPECT_FALSE(out.error.empty());
        }
    }
    // Setting bundle bytes clears the CA file path, so the getter reports "".
    client->setSSLVerificationBundle(caPem);
    EXPECT_EQ(client->getSSLVerification(), "") << "no file while the bytes are the CA";
}

} // namespace

/*
 * Runs WebRequest against a loopback HTTP server and files in a temporary folder, and checks
 * results, error texts, progress and what is left behind. A test builds a request, sends it and
 * waits; the outcome of a transfer reaches the request when the main thread drains
 * MainThreadQueue. Most tests leave that to WaitUntilDone, while some drain by hand to look at the
 * state in between. The server's handlers share a flag under a mutex and an atomic counter with
 * the tests, so a test can hold back half a body or learn that clients have hung up.
 */
#include "platform/engine/web_request.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <mutex>
#include <string>
#include <vector>

#include "platform/engine/debug.h"
#include "platform/engine/file_address.h"
#include "platform/engine/main_thread_queue.h"
#include "platform/engine/settings.h"
#include "tests/support/temp_dir.h"
#include "tests/support/web_test_support.h"

namespace engine {
namespace {

using ::testing::HasSubstr;
using testing_support::Bytes;
using testing_support::Eventually;
using testing_support::Text;
using testing_support::WaitUntilDone;

// 64 KiB, so the whole body is 131072 bytes and its first half alone is well past the 1000-byte
// limit that one test sets.
constexpr std::size_t HalfBody = 64 * 1024;

class WebRequestTest : public ::testing::Test {
  protected:
    WebRequestTest() {
        auto& routes = _server.Routes();
        routes.Get("/hello",
                   [](const auto&, auto& res) { res.set_content("hello", "text/plain"); });
        routes.Get("/moved", [](const auto&, auto& res) { res.set_redirect("/hello"); });
        // Leads from HTTP to another scheme, which the client has to refuse rather than read a
        // local file for a server.
        routes.Get("/to-file",
                   [](const auto&, auto& res) { res.set_redirect("file:///etc/hostname"); });
        // Sends back what arrived, in a fixed order. A missing header reads as an empty string, so
        // "[]" means that no Injected header came through.
        auto echo = [](const httplib::Request& req, httplib::Response& res) {
            res.set_content(req.method + " " + req.get_header_value("Content-Type") + " " +
                                req.get_header_value("X-Album") + " [" +
                                req.get_header_value("Injected") + "] " + req.body,
                            "text/plain");
        };
        routes.Post("/echo", echo);
        routes.Put("/echo", echo);
        // Half the body, then nothing until the test releases the rest.
        routes.Get("/halves", [this](const auto&, auto& res) {
            // Giving the length here announces it to the client, which can then work out its
            // progress or refuse the body early.
            res.set_content_provider(
                2 * HalfBody, "application/octet-stream",
                [this](std::size_t offset, std::size_t, httplib::DataSink& sink) {
                    // The first call has offset 0 and writes at once; the call for the second half
                    // has offset 65536 and waits.
                    if (offset > 0) {
                        std::unique_lock lock(_mutex);
                        // The wait is bounded, so a test that never releases the half cannot hold
                        // the server's thread for ever. The condition is also checked before
                        // sleeping, so a release that came earlier still counts.
                        _released.wait_for(lock, testing_support::Patience,
                                           [this] { return _releaseSecondHalf; });
                    }
                    const std::string half(HalfBody, 'x');
                    return sink.write(half.data(), half.size());
                });
        });
        // Streams until the client goes away, and counts the clients that did.
        routes.Get("/endless", [this](const auto&, auto& res) {
            // A chunked body announces no length, so the client learns its size only as the bytes
            // come in.
            res.set_chunked_content_provider(
                "application/octet-stream",
                [](std::size_t, httplib::DataSink& sink) {
                    const std::string chunk(4096, 'x');
                    // A failed write means the client has gone. Returning false ends the stream,
                    // and the callback below is then told that it did not succeed.
                    if (!sink.write(chunk.data(), chunk.size())) return false;
                    // Holds the stream to about 2 MB a second at most: 4096 bytes every 2 ms.
                    std::this_thread::sleep_for(std::chrono::milliseconds(2));
                    return true;
                },
                [this](bool success) {
                    if (!success) ++_clientsGone;
                });
        });
        _server.Start();
    }

    // A handler may still be waiting for its second half when a test ends without releasing it;
    // this wakes it instead of letting it sit out its full wait.
    ~WebRequestTest() override { ReleaseSecondHalf(); }

    // The flag changes under the mutex, so a handler cannot find it false and then miss the
    // notification before it sleeps. All waiters are woken, since more than one transfer may be
    // held.
    void ReleaseSecondHalf() {
        {
            std::lock_guard lock(_mutex);
            _releaseSecondHalf = true;
        }
        _released.notify_all();
    }

    std::string WriteFile(const std::string& name, std::string_view content) {
        auto path = _temp.Path() / name;
        // The temporary stream closes at the end of this statement, so the content is in the file
        // before its path is returned.
        std::ofstream(path, std::ios::binary) << content;
        return path.string();
    }

    testing_support::LoopbackServer _server;
    testing_support::TempDir _temp;
    // Atomic because the server's handlers raise it while the test reads it.
    std::atomic<int> _clientsGone{0};
    std::mutex _mutex;
    std::condition_variable _released;
    // Guarded by _mutex. Once set it stays set, so later second halves in the same test go out
    // without waiting.
    bool _releaseSecondHalf = false;
};

TEST_F(WebRequestTest, BytesArriveOnlyWhenTheMainThreadQueueDrains) {
    for (const char* path : {"/hello", "/moved"}) {
        SCOPED_TRACE(path);
        auto request = WebRequest::Get(_server.Url(path));
        EXPECT_FALSE(request.IsDone());
        request.Send();
        while (!request.IsDone()) {
            ASSERT_TRUE(MainThreadQueue::Instance().WaitForWork(testing_support::Patience));
            // Work waiting in the queue must not change the request yet; Drain below is what
            // delivers it. The loop allows for a transfer that needs more than one round.
            EXPECT_FALSE(request.IsDone());
            EXPECT_EQ(request.Result(), WebRequestResult::InProgress);
            MainThreadQueue::Instance().Drain();
        }
        EXPECT_EQ(request.Result(), WebRequestResult::Success);
        EXPECT_EQ(request.ResponseCode(), 200);
        EXPECT_EQ(request.Error(), "");
        EXPECT_EQ(Text(request.Data()), "hello");
        EXPECT_EQ(request.DownloadedBytes(), 5u);
        EXPECT_EQ(request.DownloadProgress(), 1.0f);
        EXPECT_FALSE(request.Texture());
    }
}

TEST_F(WebRequestTest, FailuresReportTheirKindResponseCodeAndText) {
    testing_support::RefusingPort refusing;
    const auto refusedAddress = "http://127.0.0.1:" + std::to_string(refusing.Port()) + "/x";
    const auto missingFile = (_temp.Path() / "nope.bin").string();
    // The error is a matcher, so a case can ask for the exact text or just a part of it. Response
    // code 0 stands for no HTTP answer at all, while the refused redirect keeps the 302 that was
    // received before it failed.
    struct Case {
        std::string name;
        std::string url;
        WebRequestResult result;
        long responseCode;
        ::testing::Matcher<const std::string&> error;
    };
    const std::vector<Case> cases = {
        {"http status", _server.Url("/missing"), WebRequestResult::ProtocolError, 404,
         "HTTP/1.1 404 Not Found"},
        {"refused", refusedAddress, WebRequestResult::ConnectionError, 0,
         HasSubstr("127.0.0.1 port " + std::to_string(refusing.Port()))},
        {"redirect to a file", _server.Url("/to-file"), WebRequestResult::ConnectionError, 302,
         HasSubstr("\"file\" not supported")},
        {"missing file", "file://" + missingFile, WebRequestResult::ConnectionError, 0,
         "Cannot read file " + missingFile + ": No such file or directory"},
        {"relative file", "file://pages/1.jpg", WebRequestResult::ConnectionError, 0,
         "File address needs an absolute path: file://pages/1.jpg"},
        {"other scheme", "ftp://127.0.0.1/x", WebRequestResult::ConnectionError, 0,
         "Unsupported address: expected http://, https:// or file://"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto request = WebRequest::Get(c.url);
        request.Send();
        // A request that never finishes ends the whole test, whereas a wrong result below is noted
        // and the next case still runs.
        ASSERT_TRUE(WaitUntilDone(request));
        EXPECT_EQ(request.Result(), c.result);
        EXPECT_EQ(request.ResponseCode(), c.responseCode);
        EXPECT_THAT(request.Error(), c.error);
    }
}

TEST_F(WebRequestTest, ADownloadStreamsToItsFileAndAFailedOneLeavesNone) {
    const auto saved = _temp.Path() / "hello.txt";
    auto request = WebRequest::Download(_server.Url("/hello"), saved);
    request.Send();
    ASSERT_TRUE(WaitUntilDone(request));
    EXPECT_EQ(request.Result(), WebRequestResult::Success);
    EXPECT_TRUE(request.Data().empty()) << "the body is not kept in memory";
    EXPECT_EQ(request.DownloadedBytes(), 5u);
    std::ifstream in(saved, std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "hello");

    const auto missing = _temp.Path() / "missing.txt";
    auto failed = WebRequest::Download(_server.Url("/missing"), missing);
    failed.Send();
    ASSERT_TRUE(WaitUntilDone(failed));
    EXPECT_EQ(failed.Result(), WebRequestResult::ProtocolError);
    // The 404 answer must not end up on disk as if it were the wanted file.
    EXPECT_FALSE(std::filesystem::exists(missing));
}

// A body past the limit fails, whether its size was announced (the rest is
// not waited for) or it just keeps coming; nothing of it stays on disk.
TEST_F(WebRequestTest, ABodyPastTheLimitFails) {
    // The settings are shared by the whole process, so the old ones are kept to be put back.
    const Settings before = Settings::Current();
    Settings limited = before;
    limited.webBodyBytes = 1000;
    Settings::Set(limited);
    for (const char* path : {"/halves", "/endless"}) {
        SCOPED_TRACE(path);
        // Both rounds use the same name, so a file left by the first would also be found by the
        // second.
        const auto file = _temp.Path() / "body.bin";
        auto request = WebRequest::Download(_server.Url(path), file);
        request.Send();
        ASSERT_TRUE(WaitUntilDone(request));
        EXPECT_EQ(request.Result(), WebRequestResult::ConnectionError);
        EXPECT_EQ(request.Error(), "The response is larger than the limit of 1000 bytes");
        EXPECT_FALSE(std::filesystem::exists(file));
    }
    auto inMemory = WebRequest::Get(_server.Url("/endless"));
    inMemory.Send();
    // Kept in a variable so that the settings are restored before the ASSERT, which would
    // otherwise return with the small limit still in force for later tests.
    const bool done = WaitUntilDone(inMemory);
    Settings::Set(before);
    ASSERT_TRUE(done);
    EXPECT_EQ(inMemory.Error(), "The response is larger than the limit of 1000 bytes");
}

TEST_F(WebRequestTest, FileAddressesReadTheDecodedAbsolutePath) {
    const auto path = WriteFile("page 1%.bin", "abc");
    const auto folder = _temp.Path().string();
    // Three spellings of one file. The first holds the bare name, whose "%" is followed by ".b"
    // and so is no escape and must stay as it is. In the others %20 becomes the space and %25 the
    // percent sign, and the host "localhost" means the same as none.
    for (const auto& url : {"file://" + path, "file://" + folder + "/page%201%25.bin",
                            "file://localhost" + folder + "/page%201%25.bin"}) {
        SCOPED_TRACE(url);
        auto request = WebRequest::Get(url);
        request.Send();
        ASSERT_TRUE(WaitUntilDone(request));
        EXPECT_EQ(request.Result(), WebRequestResult::Success) << request.Error();
        // Reading a file involves no HTTP status, so the code stays 0 even on success.
        EXPECT_EQ(request.ResponseCode(), 0);
        EXPECT_EQ(Text(request.Data()), "abc");
        EXPECT_EQ(request.DownloadedBytes(), 3u);
    }
}

TEST_F(WebRequestTest, TheFileAddressOfAPathReadsThatVeryFile) {
    // The name itself contains "%41", which decodes to "A". The second file is the decoy: if
    // FileAddress left the percent sign unescaped, the request would read "decoded" instead.
    const auto literal = WriteFile("page%41.bin", "literal");
    WriteFile("pageA.bin", "decoded");
    auto request = WebRequest::Get(FileAddress(literal));
    request.Send();
    ASSERT_TRUE(WaitUntilDone(request));
    EXPECT_EQ(request.Result(), WebRequestResult::Success) << request.Error();
    EXPECT_EQ(Text(request.Data()), "literal");
}

TEST_F(WebRequestTest, PostAndPutSendTheirBodyAndHeadersButNoInjectedLine) {
    LogCapture log;
    struct Case {
        WebRequest request;
        std::string expected;
    };
    // A plain array builds each case in place, where a vector's initializer list would have to
    // copy the requests.
    Case cases[] = {
        {WebRequest::Post(_server.Url("/echo"), Bytes("{\"a\":1}"), "application/json"),
         "POST application/json 7 [] {\"a\":1}"},
        {WebRequest::Put(_server.Url("/echo"), Bytes("raw"), "application/octet-stream"),
         "PUT application/octet-stream 7 [] raw"},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.expected);
        c.request.SetRequestHeader("X-Album", "7");
        // The line break would end this header and start a new one called Injected. The header is
        // refused as a whole, so the echo shows empty brackets and the log names X-Note.
        c.request.SetRequestHeader("X-Note", "a\r\nInjected: 1");
        c.request.Send();
        ASSERT_TRUE(WaitUntilDone(c.request));
        EXPECT_EQ(Text(c.request.Data()), c.expected);
    }
    EXPECT_TRUE(
        log.Contains("WebRequest: refused the header \"X-Note\": empty name or a line break"));
}

TEST_F(WebRequestTest, ProgressFollowsTheBodyWhileItArrives) {
    auto request = WebRequest::Get(_server.Url("/halves"));
    EXPECT_EQ(request.DownloadProgress(), 0.0f);
    request.Send();

    // 65536 of 131072 bytes is exactly 0.5, which a float holds without rounding, so comparing
    // with == works.
    ASSERT_TRUE(Eventually([&] { return request.DownloadProgress() == 0.5f; }));
    // Delivers whatever is queued so far. The request must still be unfinished, because the server
    // is holding the second half.
    MainThreadQueue::Instance().Drain();
    EXPECT_EQ(request.DownloadedBytes(), HalfBody);
    EXPECT_FALSE(request.IsDone());

    ReleaseSecondHalf();
    ASSERT_TRUE(WaitUntilDone(request));
    EXPECT_EQ(request.Result(), WebRequestResult::Success);
    EXPECT_EQ(request.DownloadedBytes(), 2 * HalfBody);
    EXPECT_EQ(request.Data().size(), 2 * HalfBody);
    EXPECT_EQ(request.DownloadProgress(), 1.0f);
}

TEST_F(WebRequestTest, ReleasingAnUnfinishedRequestAbortsItsTransfer) {
    auto disposed = WebRequest::Get(_server.Url("/endless"));
    disposed.Send();
    {
        auto destroyed = WebRequest::Get(_server.Url("/endless"));
        destroyed.Send();
        // Waits until both transfers have received something, so that the release hits them in
        // full flow and not before they connect.
        ASSERT_TRUE(Eventually(
            [&] { return disposed.DownloadedBytes() > 0 && destroyed.DownloadedBytes() > 0; }));
        // One request is released by Dispose, the other by its destructor at the closing brace;
        // both ways have to stop the transfer.
        disposed.Dispose();
    }
    // Dispose finishes the request at once, with no Drain in between, and drops the bytes already
    // received.
    EXPECT_TRUE(disposed.IsDone());
    EXPECT_EQ(disposed.Result(), WebRequestResult::ConnectionError);
    EXPECT_EQ(disposed.Error(), "Request aborted");
    EXPECT_TRUE(disposed.Data().empty());

    // The server sees both clients hang up; nothing of theirs comes back.
    EXPECT_TRUE(Eventually([&] { return _clientsGone == 2; }));
    // Up to five waits of 20 ms give late work a chance to arrive and be delivered. Nothing
    // arriving is the good case, so the result of the wait is not checked.
    for (int i = 0; i < 5; ++i) {
        MainThreadQueue::Instance().WaitForWork(std::chrono::milliseconds(20));
        MainThreadQueue::Instance().Drain();
    }
    EXPECT_EQ(disposed.Error(), "Request aborted");
    EXPECT_TRUE(disposed.Data().empty());
}

TEST_F(WebRequestTest, ACompletionAlreadyPostedFindsTheReleasedRequestGone) {
    auto disposed = WebRequest::Get(_server.Url("/hello"));
    // Held by pointer so that the test can destroy it at a chosen moment, between the posting and
    // the draining.
    auto destroyed = std::make_unique<WebRequest>(WebRequest::Get(_server.Url("/hello")));
    disposed.Send();
    destroyed->Send();
    // Waits without draining: the work has to be in the queue, undelivered, when the requests are
    // released.
    ASSERT_TRUE(Eventually([] { return MainThreadQueue::Instance().Pending() >= 2; }));

    // The order is the point here. Drain then runs work whose request is already disposed of or
    // destroyed, and it must neither touch the deleted object nor replace "Request aborted" with
    // the "hello" that did arrive.
    disposed.Dispose();
    destroyed.reset();
    MainThreadQueue::Instance().Drain();

    EXPECT_EQ(disposed.Result(), WebRequestResult::ConnectionError);
    EXPECT_EQ(disposed.Error(), "Request aborted");
    EXPECT_TRUE(disposed.Data().empty());
}

}  // namespace
}  // namespace engine

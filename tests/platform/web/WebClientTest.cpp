// [web] WebClient against real loopback servers: answers, posts, time-outs, cancelling,
// main-thread delivery and certificate checks.
#include <gtest/gtest.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509.h>

#include <atomic>
#include <cstdio>
#include <optional>
#include <thread>

#include "platform/web/LoopbackServer.h"
#include "platform/web/WebClient.h"
#include "platform/web/WebTestSupport.h"

namespace tessary {
namespace {

using webtest::LoopbackServer;
using webtest::RunFrames;

// The server answers on its own threads while the test thread drives the client: an answer reaches
// its callback only through DispatchCompleted, which the tests call from RunFrames or directly.
class WebClientTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The routes are registered before Start, because the listening thread begins to serve
        // them there.
        auto& s = server_.server();
        s.Get("/hello", [](const httplib::Request&, httplib::Response& res) {
            res.set_header("X-Test", "yes");
            res.set_content("hello", "text/plain");
        });
        s.Get("/missing", [](const httplib::Request&, httplib::Response& res) {
            res.status = 404;
            res.set_content("nope", "text/plain");
        });
        s.Get("/redirect",
              [](const httplib::Request&, httplib::Response& res) { res.set_redirect("/hello"); });
        // The wait of up to five seconds outlasts the 0.3 second time-out and the sleeps of the
        // tests, so a request to this route is still in flight when they act on it.
        s.Get("/slow", [this](const httplib::Request&, httplib::Response& res) {
            server_.Wait(5);
            res.set_content("late", "text/plain");
        });
        // A tenth of a second makes this answer finish after a /hello requested just before it,
        // yet well within the 400 ms that the cancelling test sleeps.
        s.Get("/delayed", [this](const httplib::Request&, httplib::Response& res) {
            server_.Wait(0.1);
            res.set_content("later", "text/plain");
        });
        s.Get("/big", [](const httplib::Request&, httplib::Response& res) {
            res.set_content(std::string(10000, 'x'), "text/plain");
        });
        // The request headers are sent back under response header names, so the test can see what
        // the server received. Status 201 differs from the default 200 and must still count as
        // success.
        s.Post("/echo", [](const httplib::Request& req, httplib::Response& res) {
            res.set_header("X-Content-Type", req.get_header_value("Content-Type"));
            res.set_header("X-Custom", req.get_header_value("X-Custom"));
            res.status = 201;
            res.set_content(req.body, "application/octet-stream");
        });
        ASSERT_TRUE(server_.Start());
    }

    // Issues a GET and runs frames until its callback ran.
    HttpResponse GetAndWait(WebClient& client, const std::string& url, HttpRequestOptions options = {}) {
        // The callback fills this local through a reference, and it stays unset until a dispatch
        // runs the callback.
        std::optional<HttpResponse> result;
        client.Get(url, options, [&](const HttpResponse& r) { result = r; });
        // The check is an EXPECT because a fatal assertion cannot be used in a function that
        // returns a value. When no answer comes, the caller gets a default response and its own
        // checks go on.
        EXPECT_TRUE(RunFrames([&] { return result.has_value(); }, [&] { client.DispatchCompleted(); }));
        return result.value_or(HttpResponse{});
    }

    // The handlers reach the fixture through this member. Its destructor wakes the waiting ones
    // and joins the listening thread before the mutex and condition they use are destroyed.
    LoopbackServer server_;
};

TEST_F(WebClientTest, GetReportsStatusBodyAndHeaders) {
    struct Case {
        const char* path;
        long status;
        bool ok;
        const char* body;
    };
    const Case cases[] = {
        {"/hello", 200, true, "hello"},
        {"/missing", 404, false, "nope"},
        {"/redirect", 200, true, "hello"},  // followed
    };
    WebClient client;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        HttpResponse response = GetAndWait(client, server_.Url(c.path));
        EXPECT_EQ(response.status, c.status);
        EXPECT_EQ(response.Ok(), c.ok);
        EXPECT_EQ(response.error, "");  // an HTTP error status is not a transport error
        EXPECT_EQ(response.body, c.body);
        // Header names are stored in lower case, so X-Test is looked up as x-test. The redirect
        // row finds it because the headers are those of the final /hello answer; /missing never
        // sets it.
        if (c.ok) {
            EXPECT_EQ(response.headers["x-test"], "yes");
            EXPECT_EQ(response.headers["content-type"], "text/plain");
        }
    }
}

TEST_F(WebClientTest, PostSendsBodyContentTypeAndHeaders) {
    WebClient client;
    // If an interim 100 answer comes before the real one, the reported status must still be the
    // final 201, and the body must come back byte for byte.
    std::string body = webtest::RandomBytes(200000, 7);  // large enough for curl to consider 100-continue
    HttpRequestOptions options;
    options.headers["X-Custom"] = "42";
    std::optional<HttpResponse> result;
    client.Post(server_.Url("/echo"), body, "application/x-test", options,
                [&](const HttpResponse& r) { result = r; });
    ASSERT_TRUE(RunFrames([&] { return result.has_value(); }, [&] { client.DispatchCompleted(); }));
    EXPECT_EQ(result->status, 201);
    EXPECT_TRUE(result->Ok());
    EXPECT_EQ(result->body, body);
    EXPECT_EQ(result->headers["x-content-type"], "application/x-test");
    EXPECT_EQ(result->headers["x-custom"], "42");
}

// A transport failure still runs the callback, with the reason in the error text, so a caller
// needs no second path for requests that never got an answer.
TEST_F(WebClientTest, TransportFailuresReportAnError) {
    WebClient client;
    HttpRequestOptions shortTimeout;
    shortTimeout.timeoutSeconds = 0.3;
    HttpRequestOptions smallBody;
    smallBody.maxBodyBytes = 1000;
    struct Case {
        const char* what;
        std::string url;
        HttpRequestOptions options;
        // The search is case-sensitive, so "imed out" leaves off the first letter and matches the
        // message with either a capital or a small one.
        const char* fragment;
    };
    // The limits are crossed clearly: 0.3 seconds against a handler that waits up to five, and
    // 1000 allowed bytes against a body of 10000. The refused row uses a port that was bound and
    // released again, so nothing accepts the connection.
    const Case cases[] = {
        {"time-out", server_.Url("/slow"), shortTimeout, "imed out"},
        {"refused", "http://127.0.0.1:" + std::to_string(webtest::ClosedPort()) + "/x", {}, ""},
        {"body too long", server_.Url("/big"), smallBody, "exceeds 1000 bytes"},
        {"scheme", "file:///etc/passwd", {}, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        HttpResponse response = GetAndWait(client, c.url, c.options);
        EXPECT_FALSE(response.Ok());
        EXPECT_NE(response.error, "");
        EXPECT_NE(response.error.find(c.fragment), std::string::npos) << response.error;
    }
}

TEST_F(WebClientTest, CallbacksRunOnlyInDispatchOnTheCallingThread) {
    WebClient client;
    // The counter is atomic so that it can be read here even if a callback were wrongly run on
    // another thread.
    std::atomic<int> calls{0};
    std::thread::id callbackThread;
    client.Get(server_.Url("/hello"), {}, [&](const HttpResponse&) {
        ++calls;
        callbackThread = std::this_thread::get_id();
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(300));  // the answer has long arrived
    EXPECT_EQ(calls, 0);
    // A request stays pending until its callback has been dispatched, even when its answer has
    // already arrived.
    EXPECT_EQ(client.PendingCount(), 1u);
    ASSERT_TRUE(RunFrames([&] { return calls > 0; }, [&] { client.DispatchCompleted(); }));
    EXPECT_EQ(callbackThread, std::this_thread::get_id());
    // A second dispatch must find nothing left to deliver; otherwise the callback would run twice
    // for one request.
    client.DispatchCompleted();
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(client.PendingCount(), 0u);
}

TEST_F(WebClientTest, CancelledRequestsNeverCallBack) {
    WebClient client;
    int cancelledCalls = 0;
    // One cancelled while in flight, one cancelled after its answer arrived but before dispatch.
    uint64_t slow = client.Get(server_.Url("/slow"), {}, [&](const HttpResponse&) { ++cancelledCalls; });
    uint64_t fast = client.Get(server_.Url("/hello"), {}, [&](const HttpResponse&) { ++cancelledCalls; });
    // After this pause /slow is still waiting in its handler while /hello has finished, so the two
    // cancels meet different states. Dispatching in between would run the callback of the fast
    // request and spoil the second case.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    client.Cancel(slow);
    client.Cancel(fast);
    client.Cancel(12345);  // unknown: ignored

    // A callback may cancel a request that finished after it, in the same batch.
    std::optional<HttpResponse> first;
    // The variable exists before the first request because that callback captures it by reference.
    // Its id is filled in when the second Get returns, which is early enough since callbacks run
    // only during a dispatch.
    uint64_t second = 0;
    int secondCalls = 0;
    // This cancel happens while DispatchCompleted is working through its finished requests.
    // Cancellation therefore has to be checked just before each callback, not once for the whole
    // batch.
    client.Get(server_.Url("/hello"), {}, [&](const HttpResponse& r) {
        first = r;
        client.Cancel(second);
    });
    second = client.Get(server_.Url("/delayed"), {}, [&](const HttpResponse&) { ++secondCalls; });
    // Both answers arrive during this sleep, so the first dispatch finds them together.
    std::this_thread::sleep_for(std::chrono::milliseconds(400));
    ASSERT_TRUE(RunFrames([&] { return first.has_value(); }, [&] { client.DispatchCompleted(); }));
    // About 100 ms of further dispatches give a callback that was only postponed the chance to
    // show up in the counters.
    for (int i = 0; i < 20; ++i) {
        client.DispatchCompleted();
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    EXPECT_EQ(cancelledCalls, 0);
    EXPECT_EQ(secondCalls, 0);
    // Cancelled requests must leave the count too, even though the handler of the slow one may
    // still be waiting.
    EXPECT_EQ(client.PendingCount(), 0u);
}

TEST_F(WebClientTest, DestroyingTheClientDropsPendingCallbacks) {
    int calls = 0;
    {
        // The client is destroyed with one request in flight and one answered but not dispatched.
        // The counter outlives it, so a callback run during destruction would be seen.
        WebClient client;
        client.Get(server_.Url("/slow"), {}, [&](const HttpResponse&) { ++calls; });
        client.Get(server_.Url("/hello"), {}, [&](const HttpResponse&) { ++calls; });
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
    }
    EXPECT_EQ(calls, 0);

    // Even from inside a callback: the requests that finished with it are dropped.
    auto client = std::make_unique<WebClient>();
    // All three callbacks refer to the same pointer, and whichever runs first destroys the client
    // while its DispatchCompleted is still on the stack. After a callback, that method may not
    // touch its own members or go on to the next request, so the count goes up by exactly 1.
    for (int i = 0; i < 3; ++i) {
        client->Get(server_.Url("/hello"), {}, [&](const HttpResponse&) {
            ++calls;
            client.reset();
        });
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    // The step dereferences the client, so it must not run again once the condition has become
    // true.
    ASSERT_TRUE(RunFrames([&] { return client == nullptr; }, [&] { client->DispatchCompleted(); }));
    EXPECT_EQ(calls, 1);
}

// A self-signed certificate for 127.0.0.1, written as PEM files.
void WriteSelfSignedCertificate(const std::string& certPath, const std::string& keyPath) {
    // The same key supplies the public half of the certificate and signs it, which is what makes
    // it self-signed.
    EVP_PKEY* key = EVP_EC_gen("P-256");
    X509* cert = X509_new();
    ASN1_INTEGER_set(X509_get_serialNumber(cert), 1);
    // Both times are offsets in seconds from now. Starting a minute in the past keeps the
    // certificate valid when clocks or rounding differ slightly, and it lasts for one hour.
    X509_gmtime_adj(X509_getm_notBefore(cert), -60);
    X509_gmtime_adj(X509_getm_notAfter(cert), 3600);
    X509_set_pubkey(cert, key);
    // The name belongs to the certificate and is edited in place, so it is not freed separately.
    X509_NAME* name = X509_get_subject_name(cert);
    X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char*>("127.0.0.1"),
                               -1, -1, 0);
    // Issuer and subject are the same name, so the certificate can act as its own authority when a
    // client is told to trust it.
    X509_set_issuer_name(cert, name);
    // The signature covers the fields set above, so signing comes last; a later change would
    // invalidate it.
    X509_sign(cert, key, EVP_sha256());
    FILE* f = std::fopen(keyPath.c_str(), "w");
    // No cipher is given, so the key is written unencrypted and the server can load it without a
    // passphrase.
    PEM_write_PrivateKey(f, key, nullptr, nullptr, 0, nullptr, nullptr);
    std::fclose(f);
    f = std::fopen(certPath.c_str(), "w");
    PEM_write_X509(f, cert);
    std::fclose(f);
    X509_free(cert);
    EVP_PKEY_free(key);
}

TEST(WebClientTls, RefusesAnUntrustedCertificate) {
    webtest::ScratchFolder folder;
    std::string cert = (folder.path() / "cert.pem").string();
    std::string key = (folder.path() / "key.pem").string();
    WriteSelfSignedCertificate(cert, key);
    auto tls = std::make_unique<httplib::SSLServer>(cert.c_str(), key.c_str());
    ASSERT_TRUE(tls->is_valid());
    tls->Get("/hello", [](const httplib::Request&, httplib::Response& res) {
        res.set_content("secret", "text/plain");
    });
    LoopbackServer server(std::move(tls));
    ASSERT_TRUE(server.Start());

    WebClient client;
    std::optional<HttpResponse> result;
    // The default options name no authority file, so nothing vouches for this certificate and the
    // transfer must stop during the handshake.
    client.Get("https://127.0.0.1:" + std::to_string(server.port()) + "/hello", {},
               [&](const HttpResponse& r) { result = r; });
    ASSERT_TRUE(RunFrames([&] { return result.has_value(); }, [&] { client.DispatchCompleted(); }));
    EXPECT_FALSE(result->Ok());
    // The message has to mention the certificate; a refused connection or a time-out would also
    // fail the request but prove nothing about the check.
    EXPECT_NE(result->error.find("certificate"), std::string::npos) << result->error;
    EXPECT_EQ(result->body, "");
}

// An https address may be redirected to https only: a server cannot move the transfer to plain
// http. The same server's redirect to https shows the certificate is trusted.
TEST(WebClientTls, AnHttpsAddressIsNeverRedirectedToPlainHttp) {
    webtest::ScratchFolder folder;
    std::string cert = (folder.path() / "cert.pem").string();
    std::string key = (folder.path() / "key.pem").string();
    WriteSelfSignedCertificate(cert, key);

    // This server really runs and answers, as the direct request at the end shows, so the failed
    // redirect cannot be put down to an unreachable target.
    auto plain = std::make_unique<httplib::Server>();
    plain->Get("/hello", [](const httplib::Request&, httplib::Response& res) {
        res.set_content("plain", "text/plain");
    });
    LoopbackServer plainServer(std::move(plain));
    ASSERT_TRUE(plainServer.Start());
    // The /to-http handler captures this string by reference. It is declared before the TLS
    // server, so it is destroyed only after that server has stopped.
    const std::string plainUrl = "http://127.0.0.1:" + std::to_string(plainServer.port()) + "/hello";

    auto tls = std::make_unique<httplib::SSLServer>(cert.c_str(), key.c_str());
    ASSERT_TRUE(tls->is_valid());
    tls->Get("/hello",
             [](const httplib::Request&, httplib::Response& res) { res.set_content("tls", "text/plain"); });
    tls->Get("/to-http",
             [&](const httplib::Request&, httplib::Response& res) { res.set_redirect(plainUrl); });
    // A target that is only a path keeps the scheme, host and port of the request, so this
    // redirect stays on https.
    tls->Get("/to-https",
             [](const httplib::Request&, httplib::Response& res) { res.set_redirect("/hello"); });
    LoopbackServer server(std::move(tls));
    ASSERT_TRUE(server.Start());
    const std::string base = "https://127.0.0.1:" + std::to_string(server.port());

    WebClient client;
    HttpRequestOptions options;
    // The self-signed certificate serves as its own authority here, so the https requests pass the
    // check that fails in the test above.
    options.caFile = cert;
    auto get = [&](const std::string& url) {
        std::optional<HttpResponse> result;
        client.Get(url, options, [&](const HttpResponse& r) { result = r; });
        EXPECT_TRUE(RunFrames([&] { return result.has_value(); }, [&] { client.DispatchCompleted(); }));
        return result.value_or(HttpResponse{});
    };
    const HttpResponse secure = get(base + "/to-https");
    EXPECT_TRUE(secure.Ok()) << secure.error;
    EXPECT_EQ(secure.body, "tls");

    const HttpResponse downgraded = get(base + "/to-http");
    EXPECT_FALSE(downgraded.Ok());
    // The blocked redirect must be reported as a transport error, not handed back as a plain 302
    // answer that the caller might take for the server's last word.
    EXPECT_NE(downgraded.error, "") << "status " << downgraded.status;
    EXPECT_NE(downgraded.body, "plain");

    // Plain http may still be redirected (the development repository is plain http on loopback).
    const HttpResponse loopback = get(plainUrl);
    EXPECT_TRUE(loopback.Ok()) << loopback.error;
}

}  // namespace
}  // namespace tessary

namespace tessary {
namespace {

// The body in blocks while it arrives: the first block is handed over before the server sends the
// rest, the blocks make up the body, the callback comes last with an empty body, and a false
// return cancels the request.
TEST(WebClientStreamTest, BlocksArriveBeforeTheEndAndFalseCancels) {
    webtest::LoopbackServer server;
    // The block callback sets this flag and the server's handler thread reads it, hence the
    // atomic.
    std::atomic<bool> release{false};
    server.server().Get("/stream", [&](const httplib::Request&, httplib::Response& res) {
        res.set_header("X-Test", "streamed");
        res.set_chunked_content_provider("application/octet-stream", [&](size_t, httplib::DataSink& sink) {
            sink.write("first-", 6);
            // The second half is held until the client has handed over the first. The limit of 500
            // waits of 10 ms, about five seconds, keeps the handler from hanging if no block
            // callback ever runs.
            for (int i = 0; i < 500 && !release; ++i)
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            sink.write("second", 6);
            sink.done();
            return true;
        });
    });
    ASSERT_TRUE(server.Start());
    WebClient client;
    std::string received;
    std::vector<long> statuses;
    std::optional<HttpResponse> end;
    HttpRequestOptions options;
    // Status and headers must already be filled in when the first block comes. The block is only a
    // view, so its bytes are copied into the received text, and returning true lets the transfer
    // go on.
    options.onBodyBlock = [&](const HttpResponse& head, std::string_view block) {
        received += block;
        statuses.push_back(head.status);
        EXPECT_EQ(head.headers.at("x-test"), "streamed");
        EXPECT_FALSE(end.has_value());
        release = true;
        return true;
    };
    client.Get(server.Url("/stream"), options, [&](const HttpResponse& r) { end = r; });
    EXPECT_TRUE(webtest::RunFrames([&] { return end.has_value(); }, [&] { client.DispatchCompleted(); }));
    ASSERT_TRUE(end.has_value());
    EXPECT_EQ(received, "first-second");
    EXPECT_TRUE(release.load());
    EXPECT_EQ(statuses.front(), 200);
    EXPECT_EQ(end->status, 200);
    EXPECT_EQ(end->body, "");

    // Refusing the first block cancels: no further block and no callback.
    release = false;
    int blocks = 0;
    bool called = false;
    // The flag is set here as well, so the server sends its second half at once. Those bytes must
    // not reach this callback after it has returned false.
    options.onBodyBlock = [&](const HttpResponse&, std::string_view) {
        ++blocks;
        release = true;
        return false;
    };
    client.Get(server.Url("/stream"), options, [&](const HttpResponse&) { called = true; });
    // A cancelled request runs no completion callback, so the loop waits for the block itself and
    // for the pending count to fall to 0.
    EXPECT_TRUE(webtest::RunFrames([&] { return blocks > 0 && client.PendingCount() == 0; },
                                   [&] { client.DispatchCompleted(); }));
    // The extra dispatches, spread over about 100 ms, would reveal a late second block or a
    // completion callback.
    for (int i = 0; i < 20; ++i) {
        client.DispatchCompleted();
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    EXPECT_EQ(blocks, 1);
    EXPECT_FALSE(called);
}

}  // namespace
}  // namespace tessary

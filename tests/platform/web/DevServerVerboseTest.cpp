// [web] The development content server's request records: the bytes an answer announced
// against the bytes that really went out, as a cut fault, a departing client and the
// verbose tool line report them.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <httplib.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <tuple>

#include "platform/web/DevServer.h"
#include "platform/web/WebTestSupport.h"

namespace tessary {
namespace {

namespace fs = std::filesystem;
using webtest::RandomBytes;
using webtest::WriteFile;

// Collects what the request logger receives.
class LoggedRecords {
public:
    void Add(const DevServer::RequestRecord& record) {
        std::lock_guard lock(mutex_);
        records_.push_back(record);
        changed_.notify_all();
    }
    // Waits until `count` records arrived (false after the timeout).
    bool WaitFor(size_t count) {
        std::unique_lock lock(mutex_);
        return changed_.wait_for(lock, std::chrono::seconds(30), [&] { return records_.size() >= count; });
    }
    std::vector<DevServer::RequestRecord> Records() const {
        std::lock_guard lock(mutex_);
        return records_;
    }

private:
    mutable std::mutex mutex_;
    std::condition_variable changed_;
    std::vector<DevServer::RequestRecord> records_;
};

using Summary = std::tuple<std::string, std::string, int, uint64_t, uint64_t>;

std::vector<Summary> Summarize(const std::vector<DevServer::RequestRecord>& records) {
    std::vector<Summary> out;
    for (const auto& r : records) out.emplace_back(r.path, r.range, r.status, r.bodyBytes, r.sentBytes);
    std::sort(out.begin(), out.end());
    return out;
}

class DevServerVerboseTest : public ::testing::Test {
protected:
    void SetUp() override {
        root_ = folder_.path() / "repo";
        data_ = RandomBytes(1000, 7);
        WriteFile(root_ / "v1" / "a.bin", data_);
    }

    webtest::ScratchFolder folder_;
    fs::path root_;
    std::string data_;
};

TEST_F(DevServerVerboseTest, RecordsTheBytesACutBodySent) {
    LoggedRecords logged;
    DevServer server(root_);
    server.SetRequestLogger([&](const DevServer::RequestRecord& r) { logged.Add(r); });
    std::string error;
    ASSERT_TRUE(server.AddFault("cut:v1/a.bin:300", error)) << error;
    ASSERT_TRUE(server.Start(0, error)) << error;
    httplib::Client client("127.0.0.1", server.Port());

    auto cut = client.Get("/v1/a.bin");
    EXPECT_FALSE(cut && cut->body == data_);
    // The connection closes only after the provider stopped, so the count is already final.
    auto records = server.Requests();
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].bodyBytes, 1000u);
    EXPECT_EQ(records[0].sentBytes, 300u);

    auto whole = client.Get("/v1/a.bin");
    auto part = client.Get("/v1/a.bin", {{"Range", "bytes=100-"}});
    auto missing = client.Get("/nope.bin");
    ASSERT_TRUE(whole && part && missing);
    EXPECT_EQ(whole->body, data_);
    EXPECT_EQ(part->body, data_.substr(100));
    EXPECT_EQ(missing->status, 404);

    // Stopping waits for every answer to end: each request was logged exactly once, with its final count.
    server.Stop();
    const std::vector<Summary> expected = {
        {"nope.bin", "", 404, 10, 10},
        {"v1/a.bin", "", 200, 1000, 300},
        {"v1/a.bin", "", 200, 1000, 1000},
        {"v1/a.bin", "bytes=100-", 206, 900, 900},
    };
    EXPECT_EQ(Summarize(logged.Records()), expected);
    EXPECT_EQ(Summarize(server.Requests()), expected);
}

TEST_F(DevServerVerboseTest, RecordsTheBytesSentBeforeTheClientLeft) {
    // Far more than the loopback socket buffers hold, so most of the body cannot have gone out.
    const uint64_t size = 48ull << 20;
    WriteFile(root_ / "big.bin", std::string(size, 'x'));
    LoggedRecords logged;
    DevServer server(root_);
    server.SetRequestLogger([&](const DevServer::RequestRecord& r) { logged.Add(r); });
    std::string error;
    ASSERT_TRUE(server.Start(0, error)) << error;

    int sock = ::socket(AF_INET, SOCK_STREAM, 0);
    ASSERT_GE(sock, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<uint16_t>(server.Port()));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(::connect(sock, reinterpret_cast<sockaddr*>(&address), sizeof(address)), 0);
    const std::string request = "GET /big.bin HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n";
    ASSERT_EQ(::send(sock, request.data(), request.size(), MSG_NOSIGNAL),
              static_cast<ssize_t>(request.size()));
    // Read the headers, so the server is writing the body, then leave with a reset.
    std::string head;
    char c = 0;
    while (head.find("\r\n\r\n") == std::string::npos && ::recv(sock, &c, 1, 0) == 1) head += c;
    ASSERT_EQ(head.rfind("HTTP/1.1 200", 0), 0u) << head;
    linger reset{1, 0};
    ::setsockopt(sock, SOL_SOCKET, SO_LINGER, &reset, sizeof(reset));
    ::close(sock);

    ASSERT_TRUE(logged.WaitFor(1));
    server.Stop();
    auto records = logged.Records();
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].status, 200);
    EXPECT_EQ(records[0].bodyBytes, size);
    EXPECT_LT(records[0].sentBytes, size / 2);
    EXPECT_EQ(server.Requests()[0].sentBytes, records[0].sentBytes);
}

// The tool's verbose line tells a cut body from a whole one.
TEST_F(DevServerVerboseTest, ToolPrintsTheBytesSent) {
    if (!fs::exists(webtest::ServeTool::Path())) GTEST_SKIP() << "tessary-serve is not built";
    webtest::ServeTool tool(
        {"--repo", root_.string(), "--port", "0", "--verbose", "--fault", "cut:v1/*:300"});
    ASSERT_NE(tool.port, 0) << tool.firstLine;
    httplib::Client client("127.0.0.1", tool.port);
    auto cut = client.Get("/v1/a.bin", {{"Range", "bytes=0-"}});
    auto whole = client.Get("/v1/a.bin");
    ASSERT_TRUE(whole);
    EXPECT_FALSE(cut && cut->body == data_);
    EXPECT_EQ(whole->body, data_);
    const int status = tool.Terminate();
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    const std::string output = tool.RestOfOutput();
    EXPECT_NE(output.find("[info] GET /v1/a.bin Range bytes=0- -> 206 (300 of 1000 bytes sent)\n"),
              std::string::npos)
        << output;
    EXPECT_NE(output.find("[info] GET /v1/a.bin -> 200 (1000 bytes)\n"), std::string::npos) << output;
}

}  // namespace
}  // namespace tessary

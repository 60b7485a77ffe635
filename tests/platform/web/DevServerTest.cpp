// [web] The development content server: paths, ranges, validators and injected faults.
#include <gtest/gtest.h>
#include <httplib.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>

#include "platform/web/DevServer.h"
#include "platform/web/WebTestSupport.h"

namespace tessary {
namespace {

namespace fs = std::filesystem;
using webtest::RandomBytes;
using webtest::WriteFile;

// Prepares a small repository on disk and, beside it, a file the server must never hand out. SetUp
// starts nothing: each test calls StartServer itself, so it can add files first or try a start
// that has to fail.
class DevServerTest : public ::testing::Test {
protected:
    void SetUp() override {
        root_ = folder_.path() / "repo";
        data_ = RandomBytes(1000, 3);
        WriteFile(root_ / "v1" / "a.bin", data_);
        WriteFile(root_ / "empty.bin", "");
        WriteFile(folder_.path() / "secret.txt", "outside");
        // The link's own path lies inside the root and only its target lies outside, so checking
        // the requested path alone would not catch it.
        fs::create_symlink(folder_.path() / "secret.txt", root_ / "link.txt");
    }
    void StartServer() {
        server_ = std::make_unique<DevServer>(root_);
        std::string error;
        ASSERT_TRUE(server_->Start(0, error)) << error;
        // Port 0 lets the system choose a free port, so the client can be built only after Start,
        // when Port() is known.
        client_ = std::make_unique<httplib::Client>("127.0.0.1", server_->Port());
    }
    // The result is empty only when no response arrived; an error status such as 404 still gives a
    // result to look into.
    httplib::Result Get(const std::string& path, httplib::Headers headers = {}) {
        return client_->Get(path.c_str(), headers);
    }

    webtest::ScratchFolder folder_;
    fs::path root_;
    std::string data_;
    // Members are destroyed in reverse order: the client first, then the server, and last the
    // folder it serves from.
    std::unique_ptr<DevServer> server_;
    std::unique_ptr<httplib::Client> client_;
};

TEST_F(DevServerTest, ServesFilesInsideTheRootOnly) {
    StartServer();
    struct Case {
        const char* path;
        int status;
    };
    // Any ".." segment gives 403, even where the path would land inside the root again
    // (/v1/../v1/a.bin) or where the dots are percent-encoded. A folder is answered like a missing
    // file, and a doubled slash is tolerated.
    const Case cases[] = {
        {"/v1/a.bin", 200}, {"/v1//a.bin", 200},     {"/empty.bin", 200},      {"/v1", 404},
        {"/nope.bin", 404}, {"/../secret.txt", 403}, {"/v1/../v1/a.bin", 403}, {"/v1/%2e%2e/a.bin", 403},
        {"/link.txt", 403},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        auto result = Get(c.path);
        ASSERT_TRUE(result);
        EXPECT_EQ(result->status, c.status);
        if (c.status == 200) {
            EXPECT_EQ(result->body, std::string(c.path) == "/empty.bin" ? "" : data_);
        }
    }
}

TEST_F(DevServerTest, AnswersRangesWithValidators) {
    StartServer();
    auto whole = Get("/v1/a.bin");
    ASSERT_TRUE(whole);
    std::string etag = whole->get_header_value("ETag");
    std::string modified = whole->get_header_value("Last-Modified");
    // A leading quote marks a strong ETag; a weak one starts with W/ and could not be used in
    // If-Range.
    EXPECT_EQ(etag.front(), '"');
    EXPECT_NE(modified, "");
    EXPECT_EQ(whole->get_header_value("Content-Length"), "1000");

    struct Case {
        const char* what;
        httplib::Headers headers;
        int status;
        std::string contentRange;
        std::string body;
    };
    // Both ends of a range are inclusive: 10-19 is ten bytes, hence substr(10, 10), and the suffix
    // -10 means 990-999. Offset 1000 is one past the last byte, so it gives 416. An If-Range value
    // that does not match, or a list of ranges, gets the whole file with 200.
    const Case cases[] = {
        {"open range", {{"Range", "bytes=100-"}}, 206, "bytes 100-999/1000", data_.substr(100)},
        {"closed range", {{"Range", "bytes=10-19"}}, 206, "bytes 10-19/1000", data_.substr(10, 10)},
        {"suffix", {{"Range", "bytes=-10"}}, 206, "bytes 990-999/1000", data_.substr(990)},
        {"matching ETag",
         {{"Range", "bytes=500-"}, {"If-Range", etag}},
         206,
         "bytes 500-999/1000",
         data_.substr(500)},
        {"matching date",
         {{"Range", "bytes=500-"}, {"If-Range", modified}},
         206,
         "bytes 500-999/1000",
         data_.substr(500)},
        {"changed file", {{"Range", "bytes=500-"}, {"If-Range", "\"other\""}}, 200, "", data_},
        {"past the end", {{"Range", "bytes=1000-"}}, 416, "bytes */1000", ""},
        {"several ranges", {{"Range", "bytes=1-2,5-6"}}, 200, "", data_},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto result = Get("/v1/a.bin", c.headers);
        ASSERT_TRUE(result);
        EXPECT_EQ(result->status, c.status);
        // A missing header reads as an empty string, so the rows with 200 also check that no
        // Content-Range was sent.
        EXPECT_EQ(result->get_header_value("Content-Range"), c.contentRange);
        EXPECT_EQ(result->body, c.body);
        EXPECT_EQ(result->get_header_value("Content-Length"), std::to_string(c.body.size()));
    }
    auto records = server_->Requests();
    // Record 0 is the plain request made before the loop, so record 4 belongs to cases[3], the
    // matching ETag.
    ASSERT_EQ(records.size(), 1 + std::size(cases));
    EXPECT_EQ(records[4].ifRange, etag);
    EXPECT_EQ(records[4].range, "bytes=500-");
    EXPECT_EQ(records[4].status, 206);
}

TEST_F(DevServerTest, ParsesFaultSpecifications) {
    struct Case {
        const char* spec;
        bool valid;
    };
    // The fields are kind, path pattern and argument. fail needs a count, stall takes seconds and
    // then an optional count, cut takes a byte position, and corrupt takes no argument at all. An
    // empty pattern or an unknown kind is refused.
    const Case cases[] = {
        {"fail:*.bin:2", true}, {"stall:v1/*:0.5", true}, {"stall:v1/*:1.5:3", true}, {"cut:a.bin:100", true},
        {"corrupt:*", true},    {"fail:*.bin", false},    {"fail::2", false},         {"stall:x:-1", false},
        {"cut:x:abc", false},   {"corrupt:x:1", false},   {"explode:x:1", false},     {"", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.spec);
        std::string error;
        auto fault = ParseDevServerFault(c.spec, error);
        EXPECT_EQ(fault.has_value(), c.valid);
        // The error text must be filled exactly when parsing fails, so a caller can always report
        // a reason.
        EXPECT_EQ(error.empty(), c.valid);
    }
}

TEST_F(DevServerTest, FaultsApplyToTheFirstRequestsOfEachPath) {
    WriteFile(root_ / "v1" / "b.bin", data_);
    StartServer();
    std::string error;
    // Patterns are written without the leading slash of the request. The count 2 gives two answers
    // with 500 and then the real file; cut has no count here and spoils one request only.
    ASSERT_TRUE(server_->AddFault("fail:v1/a.bin:2", error)) << error;
    ASSERT_TRUE(server_->AddFault("cut:v1/b.bin:300", error)) << error;
    ASSERT_TRUE(server_->AddFault("corrupt:empty.bin", error)) << error;  // nothing to flip: harmless

    for (int i = 0; i < 2; ++i) EXPECT_EQ(Get("/v1/a.bin")->status, 500);
    EXPECT_EQ(Get("/v1/a.bin")->body, data_);

    auto cut = Get("/v1/b.bin");
    EXPECT_FALSE(cut && cut->body == data_);  // the connection closed after 300 bytes
    EXPECT_EQ(Get("/v1/b.bin")->body, data_);
    EXPECT_EQ(Get("/empty.bin")->status, 200);

    server_->ClearFaults();
    // A new fault counts from zero: a.bin was already requested three times above, yet its next
    // answer is corrupted.
    ASSERT_TRUE(server_->AddFault("corrupt:v1/*", error)) << error;
    std::string corrupted = Get("/v1/a.bin")->body;
    // The sizes must agree before the loop, which indexes both strings by the length of data_.
    ASSERT_EQ(corrupted.size(), data_.size());
    int differences = 0;
    // Each comparison adds 0 or 1, so the sum is the number of differing bytes; a corrupt fault
    // changes exactly one.
    for (size_t i = 0; i < data_.size(); ++i) differences += corrupted[i] != data_[i];
    EXPECT_EQ(differences, 1);
    EXPECT_EQ(Get("/v1/a.bin")->body, data_);
}

TEST_F(DevServerTest, RefusesAMissingRootAndABusyPort) {
    std::string error;
    // The constructor accepts a missing folder; Start is what reports it.
    DevServer missing(folder_.path() / "no-such-folder");
    EXPECT_FALSE(missing.Start(0, error));
    EXPECT_NE(error.find("not a folder"), std::string::npos);

    StartServer();
    // The running server_ holds the port, so a second listener has to get an error rather than
    // share it.
    DevServer second(root_);
    EXPECT_FALSE(second.Start(server_->Port(), error));
    EXPECT_NE(error.find("cannot listen"), std::string::npos);
}

// The tool itself: announces its port, serves with faults, stops on SIGTERM.
TEST_F(DevServerTest, ToolServesAFolderUntilTerminated) {
    if (!fs::exists(webtest::ServeTool::Path())) GTEST_SKIP() << "tessary-serve is not built";
    webtest::ServeTool tool({"--repo", root_.string(), "--port", "0", "--fault", "fail:v1/*:1"});
    ASSERT_NE(tool.port, 0) << tool.firstLine;
    httplib::Client client("127.0.0.1", tool.port);
    auto first = client.Get("/v1/a.bin");
    auto second = client.Get("/v1/a.bin");
    ASSERT_TRUE(first && second);
    EXPECT_EQ(first->status, 500);
    EXPECT_EQ(second->body, data_);
    const int status = tool.Terminate();
    // WIFEXITED is true only if the tool ended by itself: a process killed by the SIGTERM would
    // fail here even though it stopped.
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
}

TEST_F(DevServerTest, ToolRejectsABadFault) {
    fs::path tool = fs::path(TESSARY_BINARY_DIR) / "apps" / "serve" / "tessary-serve";
    if (!fs::exists(tool)) GTEST_SKIP() << "tessary-serve is not built";
    std::string command = tool.string() + " --repo " + root_.string() + " --fault explode:x 2>/dev/null";
    // system() returns a wait status, which is why the macros below apply. It blocks until the
    // tool ends, so the bad fault has to be refused before serving begins. Status 2 also differs
    // from the shell's 127 for a command it cannot find.
    int status = std::system(command.c_str());
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 2);
}

}  // namespace
}  // namespace tessary

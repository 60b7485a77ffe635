#pragma once
// The development content server: serves one folder's files over HTTP on
// loopback, with single byte ranges (206, Content-Range, 416), ETag and
// Last-Modified, If-Range, keep-alive, and injectable faults for tests.
//
// Implemented by the tessary_devserver library (apps/serve), which only
// tessary-serve, tests and benchmarks link: the client library never carries
// a server. Production content is plain static files behind any HTTP server.
//
// Paths: the URL path is taken relative to the root; a ".." segment is
// refused with 403, as is anything that resolves outside the root (symbolic
// links included); a missing file or a folder is 404.
//
// Faults (each matches URL paths relative to the root, "*" also crossing "/";
// the counts are per path):
//   fail:<glob>:<K>             the first K requests answer 500
//   stall:<glob>:<seconds>[:<K>] the answer waits (the first K requests; all without K)
//   cut:<glob>:<bytes>          the first request's body stops after that many bytes and the
//                               connection closes
//   corrupt:<glob>              the first request's body has one byte flipped
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tessary {

struct DevServerFault {
    enum class Kind { Fail, Stall, Cut, Corrupt };
    Kind kind = Kind::Fail;
    std::string glob;
    uint64_t count = 0;  // Fail: requests failed; Stall: requests delayed (0 = all)
    double seconds = 0;  // Stall
    uint64_t bytes = 0;  // Cut
};

// What a request's URL path (percent-decoding done, leading "/" optional) names in the served folder.
enum class RequestPathKind { File, Forbidden, NotFound };
// `canonicalRoot` must be canonical (std::filesystem::canonical). File: `file` is the canonical path of
// a regular file inside canonicalRoot. Forbidden: a NUL, a backslash, a ".." segment, or a path that
// resolves outside the root (symbolic links included). NotFound: nothing there, or not a regular file.
RequestPathKind ResolveRequestPath(const std::filesystem::path& canonicalRoot, std::string_view urlPath,
                                   std::filesystem::path& file);

// Parses one fault; on error returns none and sets `error`.
std::optional<DevServerFault> ParseDevServerFault(std::string_view spec, std::string& error);

class DevServer {
public:
    struct RequestRecord {
        std::string method;
        std::string path;     // relative to the root, as requested
        std::string range;    // the Range field, empty when absent
        std::string ifRange;  // the If-Range field, empty when absent
        int status = 0;
        uint64_t bodyBytes = 0;  // body bytes the answer announced (its Content-Length)
        // Body bytes written to the socket: fewer than bodyBytes when a cut fault stopped the
        // body or the client went away before the end. Answers without a streamed body (errors,
        // 404, 416, empty files, HEAD) count as sent in full.
        uint64_t sentBytes = 0;
        int remotePort = 0;  // the client's port: one per connection
    };

    explicit DevServer(std::filesystem::path root);
    ~DevServer();  // Stop()
    DevServer(const DevServer&) = delete;
    DevServer& operator=(const DevServer&) = delete;

    void AddFault(DevServerFault fault);
    bool AddFault(std::string_view spec, std::string& error);
    void ClearFaults();

    // Binds 127.0.0.1:`port` (0 = any free port) and serves on background threads.
    bool Start(int port, std::string& error);
    void Stop();
    int Port() const;
    std::string BaseUrl() const;  // "http://127.0.0.1:<port>"

    // Every request since the last ClearRequests(), listed as soon as its answer starts (so in
    // that order); while its body is still going out, sentBytes is the count so far.
    std::vector<RequestRecord> Requests() const;
    void ClearRequests();
    // The most requests that were being answered at the same moment.
    int MaxConcurrentRequests() const;

    // Called once per request, from a server thread, when its answer has ended: the body sent in
    // full, stopped by a cut fault, or abandoned by the client. The record's sentBytes is final.
    void SetRequestLogger(std::function<void(const RequestRecord&)> logger);

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace tessary

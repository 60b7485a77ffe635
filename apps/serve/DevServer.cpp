/*
 * Serves the files under one folder over HTTP on loopback, with ranges and validators, and can
 * inject failures, delays, cut connections and corrupted bytes for chosen paths. A request goes
 * through Handle, which resolves the path, applies fail and stall faults and calls Serve, which
 * answers ranges and streams the file in chunks with cut and corrupt faults applied. A streamed
 * body outlives Handle, so the record, the open file and the in-flight count are shared with the
 * body provider and released with the response. One mutex guards the faults, their counts, the
 * records and the logger; a second one serves only to wake stalled requests when the server stops.
 */
#include "platform/web/DevServer.h"

#include <fcntl.h>
#include <fnmatch.h>
#include <httplib.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <charconv>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <map>
#include <mutex>
#include <thread>

#include "platform/web/HttpRange.h"

namespace tessary {
namespace {

// 262144 bytes, the most of a file that one answer holds in memory at a time.
constexpr size_t kChunkBytes = 256 * 1024;
// A connection holds a thread while it is answered, stalled or idle, so at most 32 make progress
// at once.
constexpr size_t kServerThreads = 32;

// The whole text has to be digits: "12" passes, while "", "-1", "12x" and a number too large for
// 64 bits fail. `out` may have changed even when the result is false.
bool ParseUnsigned(std::string_view text, uint64_t& out) {
    if (text.empty()) return false;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
    return ec == std::errc() && end == text.data() + text.size();
}

// Accepts 0 to 3600. from_chars also reads "inf" and "nan", and the range test turns both away.
bool ParseSeconds(std::string_view text, double& out) {
    if (text.empty()) return false;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
    return ec == std::errc() && end == text.data() + text.size() && out >= 0 && out <= 3600;
}

// Uses gmtime_r because several server threads may format dates at once and gmtime shares one
// buffer. 0 gives "Thu, 01 Jan 1970 00:00:00 GMT".
std::string HttpDate(time_t seconds) {
    std::tm tm{};
    gmtime_r(&seconds, &tm);
    char text[64];
    std::strftime(text, sizeof(text), "%a, %d %b %Y %H:%M:%S GMT", &tm);
    return text;
}

// Without FNM_PATHNAME a "*" also matches slashes, so "*.bin" covers "a/b/c.bin". The paths passed
// in have no leading slash, so a glob must not start with one.
bool GlobMatches(const std::string& glob, const std::string& path) {
    return ::fnmatch(glob.c_str(), path.c_str(), 0) == 0;
}

// An open file shared by the body provider; closed when the answer is done.
struct OpenFile {
    explicit OpenFile(int descriptor) : fd(descriptor) {}
    ~OpenFile() { ::close(fd); }
    // A copy would close the same descriptor twice, and the second close could hit a file opened
    // in between.
    OpenFile(const OpenFile&) = delete;
    OpenFile& operator=(const OpenFile&) = delete;
    int fd;
};

}  // namespace

// `canonicalRoot` must already be canonical, as it is compared with a canonical path. Leading
// slashes are removed first because joining an absolute path would replace the root. `file` is
// written only when the result is File.
RequestPathKind ResolveRequestPath(const std::filesystem::path& canonicalRoot, std::string_view urlPath,
                                   std::filesystem::path& file) {
    while (!urlPath.empty() && urlPath.front() == '/') urlPath.remove_prefix(1);
    // A NUL would end the path early in the system calls, so the file opened would differ from the
    // path checked.
    if (urlPath.find('\0') != std::string_view::npos || urlPath.find('\\') != std::string_view::npos)
        return RequestPathKind::Forbidden;
    // Looks at whole segments: "a/../b" is refused and "a..b" is not. Refusing here means the
    // answer does not depend on whether the target exists.
    for (size_t start = 0; start <= urlPath.size();) {
        const size_t slash = urlPath.find('/', start);
        if (urlPath.substr(start, slash == std::string_view::npos ? std::string_view::npos : slash - start) ==
            "..")
            return RequestPathKind::Forbidden;
        if (slash == std::string_view::npos) break;
        start = slash + 1;
    }
    std::error_code ec;
    // canonical() follows symbolic links and fails for a path that does not exist.
    std::filesystem::path resolved = std::filesystem::canonical(canonicalRoot / urlPath, ec);
    if (ec) return RequestPathKind::NotFound;
    // Component by component, so "/srv/repo-old" is not taken for a file of "/srv/repo".
    const auto [rootEnd, fileIt] =
        std::mismatch(canonicalRoot.begin(), canonicalRoot.end(), resolved.begin(), resolved.end());
    // `resolved` is the target of any links, so a link inside the root that leads outside is
    // refused here.
    if (rootEnd != canonicalRoot.end()) return RequestPathKind::Forbidden;
    // Folders count as not found; there is no listing or index page.
    if (!std::filesystem::is_regular_file(resolved, ec)) return RequestPathKind::NotFound;
    file = std::move(resolved);
    return RequestPathKind::File;
}

// Splits at colons, so a glob cannot contain one. "stall:*.bin:1.5:2" becomes kind stall, glob
// "*.bin", 1.5 seconds, for the first 2 requests of each matching path.
std::optional<DevServerFault> ParseDevServerFault(std::string_view spec, std::string& error) {
    std::vector<std::string_view> parts;
    for (size_t start = 0;;) {
        size_t colon = spec.find(':', start);
        parts.push_back(
            spec.substr(start, colon == std::string_view::npos ? std::string_view::npos : colon - start));
        if (colon == std::string_view::npos) break;
        start = colon + 1;
    }
    DevServerFault fault;
    // The loop adds a part before it can end, so parts[0] exists even for an empty spec.
    std::string_view kind = parts[0];
    bool ok = false;
    if (parts.size() >= 2 && !parts[1].empty()) fault.glob = std::string(parts[1]);
    if (fault.glob.empty()) {
        error = "fault '" + std::string(spec) + "': expected <kind>:<path-glob>[:<value>]";
        return std::nullopt;
    }
    if (kind == "fail") {
        fault.kind = DevServerFault::Kind::Fail;
        ok = parts.size() == 3 && ParseUnsigned(parts[2], fault.count);
    } else if (kind == "stall") {
        fault.kind = DevServerFault::Kind::Stall;
        // The count is optional; without it the field keeps its default.
        ok = (parts.size() == 3 || parts.size() == 4) && ParseSeconds(parts[2], fault.seconds) &&
             (parts.size() == 3 || ParseUnsigned(parts[3], fault.count));
    } else if (kind == "cut") {
        fault.kind = DevServerFault::Kind::Cut;
        ok = parts.size() == 3 && ParseUnsigned(parts[2], fault.bytes);
    } else if (kind == "corrupt") {
        fault.kind = DevServerFault::Kind::Corrupt;
        ok = parts.size() == 2;
    } else {
        error = "fault '" + std::string(spec) + "': unknown kind (fail, stall, cut, corrupt)";
        return std::nullopt;
    }
    // A wrong number of parts and an unreadable value end in the same message, which lists the
    // accepted forms.
    if (!ok) {
        error =
            "fault '" + std::string(spec) +
            "': expected fail:<glob>:<K>, stall:<glob>:<seconds>[:<K>], cut:<glob>:<bytes> or corrupt:<glob>";
        return std::nullopt;
    }
    return fault;
}

struct DevServer::Impl {
    // Counts a request as being answered until the answer's body is sent.
    class InFlight {
    public:
        explicit InFlight(Impl& impl) : impl_(impl) {
            std::lock_guard lock(impl_.mutex);
            // Raises the count and the peak under one lock, so the peak cannot miss a moment of
            // overlap.
            impl_.maxInFlight = std::max(impl_.maxInFlight, ++impl_.inFlight);
        }
        ~InFlight() {
            std::lock_guard lock(impl_.mutex);
            --impl_.inFlight;
        }
        InFlight(const InFlight&) = delete;
        InFlight& operator=(const InFlight&) = delete;

    private:
        Impl& impl_;
    };

    // One request's record, shared by the list of requests and the body provider, which counts
    // the bytes written while the list may already be read.
    struct Entry {
        RequestRecord record;           // filled before the answer starts, then only read
        std::atomic<uint64_t> sent{0};  // the body bytes written so far
        // Set by the first End() call, so that later ones do not log again.
        std::atomic<bool> ended{false};
        RequestRecord Snapshot() const {
            RequestRecord copy = record;
            // `sent` may still be growing on a server thread, so it is read into the copy and
            // `record` itself stays untouched.
            copy.sentBytes = sent.load();
            return copy;
        }
    };

    void Handle(const httplib::Request& request, httplib::Response& response);
    // Answers with the file's bytes; true when the body is streamed, so the answer ends later.
    bool Serve(const std::string& path, const std::filesystem::path& file, const httplib::Request& request,
               httplib::Response& response, const std::shared_ptr<Entry>& entry,
               const std::shared_ptr<InFlight>& guard);
    // Hands the final record to the logger, once per request.
    void End(Entry& entry);
    // How many requests for `path` fault `index` has seen, this one included.
    uint64_t CountRequest(size_t index, const std::string& path) { return ++faultCounts[{index, path}]; }
    // Sleeps unless Stop() sets `stopping`, which ends the wait at once. The predicate also covers
    // spurious wakeups and a stop that came before the wait.
    void Stall(double seconds) {
        std::unique_lock lock(stopMutex);
        stopCondition.wait_for(lock, std::chrono::duration<double>(seconds), [this] { return stopping; });
    }

    std::filesystem::path root;
    // Set by Start() before the server thread exists, then only read by the handlers.
    std::filesystem::path canonicalRoot;
    httplib::Server server;
    std::thread thread;
    int port = 0;
    int listenSocket = -1;

    mutable std::mutex mutex;
    std::vector<DevServerFault> faults;
    // Keyed by fault index and path, so each path has its own count per fault. This relies on
    // faults being appended only, and cleared together with the counts.
    std::map<std::pair<size_t, std::string>, uint64_t> faultCounts;
    // Shared pointers, so ClearRequests() can drop an entry while its body is still being sent.
    std::vector<std::shared_ptr<Entry>> records;
    int inFlight = 0;
    int maxInFlight = 0;
    std::function<void(const RequestRecord&)> logger;

    std::mutex stopMutex;
    std::condition_variable stopCondition;
    bool stopping = false;
};

void DevServer::Impl::Handle(const httplib::Request& request, httplib::Response& response) {
    // Ranges are answered here (with If-Range); the library must not apply them a second time.
    const_cast<httplib::Request&>(request).ranges.clear();
    // Serve passes a copy on to the body provider, so a streamed request counts as in flight until
    // its response is destroyed; other requests stop counting when Handle returns.
    auto guard = std::make_shared<InFlight>(*this);

    auto entry = std::make_shared<Entry>();
    RequestRecord& record = entry->record;
    record.method = request.method;
    record.range = request.get_header_value("Range");
    record.ifRange = request.get_header_value("If-Range");
    record.remotePort = request.remote_port;
    std::string path = request.path;
    while (!path.empty() && path.front() == '/') path.erase(path.begin());
    record.path = path;

    // A short text answer goes out with the headers; it counts as sent.
    auto finish = [&](int status, const std::string& text) {
        response.status = status;
        response.set_content(text, "text/plain");
        record.status = status;
        record.bodyBytes = text.size();
        entry->sent = text.size();
    };

    std::filesystem::path file;
    const RequestPathKind kind = ResolveRequestPath(canonicalRoot, path, file);
    bool streamed = false;
    if (kind == RequestPathKind::Forbidden) {
        finish(403, "forbidden\n");
    } else if (kind == RequestPathKind::NotFound) {
        finish(404, "not found\n");
    } else {
        // Faults are considered only for files that exist, so 403 and 404 answers do not use up
        // their counts.
        bool failed = false;
        double stallSeconds = 0;
        {
            std::lock_guard lock(mutex);
            for (size_t i = 0; i < faults.size(); ++i) {
                const DevServerFault& fault = faults[i];
                if (!GlobMatches(fault.glob, path)) continue;
                // Once one fault has failed the request, later fail faults are not counted. Two
                // faults with K = 1 on one path therefore fail its first two requests, one each.
                if (fault.kind == DevServerFault::Kind::Fail && !failed) {
                    // With K = 2 the first and second request for a path fail and the third is
                    // served; K = 0 fails none.
                    failed = CountRequest(i, path) <= fault.count;
                } else if (fault.kind == DevServerFault::Kind::Stall) {
                    uint64_t n = CountRequest(i, path);
                    // A count of 0 stalls every matching request. Matching stalls add up: 1 and
                    // 0.5 seconds make 1.5.
                    if (fault.count == 0 || n <= fault.count) stallSeconds += fault.seconds;
                }
            }
        }
        // Done after the lock is released, or one stalled request would hold up all others. A path
        // with both faults waits first and then gets its 500.
        if (stallSeconds > 0) Stall(stallSeconds);
        if (failed) {
            finish(500, "injected failure\n");
        } else {
            streamed = Serve(path, file, request, response, entry, guard);
        }
    }

    {
        std::lock_guard lock(mutex);
        // Added only when the record is complete, because readers of the list do not expect
        // `record` to change afterwards. The list is thus in the order answers were prepared, not
        // the order requests arrived.
        records.push_back(entry);
    }
    // A streamed body is logged by its releaser, once the library has finished writing it.
    if (!streamed) End(*entry);
}

void DevServer::Impl::End(Entry& entry) {
    if (entry.ended.exchange(true)) return;
    std::function<void(const RequestRecord&)> log;
    {
        std::lock_guard lock(mutex);
        // Copied under the lock and called outside it, so a logger may call Requests() without a
        // deadlock on the mutex.
        log = logger;
    }
    if (log) log(entry.Snapshot());
}

bool DevServer::Impl::Serve(const std::string& path, const std::filesystem::path& file,
                            const httplib::Request& request, httplib::Response& response,
                            const std::shared_ptr<Entry>& entry, const std::shared_ptr<InFlight>& guard) {
    RequestRecord& record = entry->record;
    // Opened first and measured through the descriptor, so size, time and bytes belong to the same
    // file even if the path is replaced meanwhile.
    int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
    struct stat st {};
    if (fd < 0 || ::fstat(fd, &st) != 0) {
        // Saved first because close() may change errno.
        int failure = errno;
        if (fd >= 0) ::close(fd);
        const std::string text = "cannot open\n";
        response.status = failure == EACCES ? 403 : 404;
        response.set_content(text, "text/plain");
        record.status = response.status;
        record.bodyBytes = entry->sent = text.size();
        return false;
    }
    auto handle = std::make_shared<OpenFile>(fd);
    uint64_t size = static_cast<uint64_t>(st.st_size);
    char etag[64];
    // Size and modification time in nanoseconds, both in hex: 255 bytes modified one second after
    // the epoch give "ff-3b9aca00". A change of either gives a new tag.
    std::snprintf(etag, sizeof(etag), "\"%llx-%llx\"", static_cast<unsigned long long>(size),
                  static_cast<unsigned long long>(st.st_mtim.tv_sec) * 1000000000ull +
                      static_cast<unsigned long long>(st.st_mtim.tv_nsec));
    std::string lastModified = HttpDate(st.st_mtim.tv_sec);
    response.set_header("ETag", etag);
    response.set_header("Last-Modified", lastModified);
    response.set_header("Accept-Ranges", "bytes");

    RangeResolution range;
    // With an If-Range that matches neither validator exactly the Range header is not looked at,
    // so a client does not join a piece of a changed file to its old part.
    if (!record.range.empty() &&
        (record.ifRange.empty() || record.ifRange == etag || record.ifRange == lastModified)) {
        range = ResolveRange(record.range, size);
    }
    if (range.kind == RangeResolution::Kind::Unsatisfiable) {
        response.status = 416;
        response.set_header("Content-Range", "bytes */" + std::to_string(size));
        response.set_content("", "text/plain");
        record.status = 416;
        return false;
    }
    uint64_t first = 0, length = size;
    response.status = 200;
    if (range.kind == RangeResolution::Kind::Partial) {
        first = range.first;
        // Both ends are inclusive: bytes 100 to 199 are 100 bytes.
        length = range.last - range.first + 1;
        response.status = 206;
        response.set_header("Content-Range", "bytes " + std::to_string(range.first) + "-" +
                                                 std::to_string(range.last) + "/" + std::to_string(size));
    }
    record.status = response.status;
    record.bodyBytes = length;
    if (length == 0 || request.method == "HEAD") {
        // No body goes out: the answer is complete with its headers.
        entry->sent = length;
        if (length == 0) {
            response.set_content("", "application/octet-stream");
        } else {
            // The provider is there to give the library a length to announce; a HEAD answer has no
            // body to ask it for.
            response.set_content_provider(length, "application/octet-stream",
                                          [](size_t, size_t, httplib::DataSink&) { return false; });
        }
        return false;
    }

    // Cut and corrupt faults are looked up only once a body is certain, so HEAD requests, empty
    // files and 416 answers do not use them up.
    std::optional<uint64_t> cutAfter, corruptAt;
    {
        std::lock_guard lock(mutex);
        for (size_t i = 0; i < faults.size(); ++i) {
            const DevServerFault& fault = faults[i];
            if (!GlobMatches(fault.glob, path)) continue;
            // Counted before the length is compared, so the first request for a path uses up the
            // fault even if it is too short to cut: a cut at 1000 leaves a 500-byte body whole,
            // and the next request is served in full.
            if (fault.kind == DevServerFault::Kind::Cut && CountRequest(i, path) == 1 &&
                fault.bytes < length) {
                cutAfter = fault.bytes;
            } else if (fault.kind == DevServerFault::Kind::Corrupt && CountRequest(i, path) == 1) {
                // An offset in the body, not in the file: for bytes 100 to 1099 it is 500, which
                // is byte 600 of the file.
                corruptAt = length / 2;
            }
        }
    }
    // One buffer is reused for all chunks of an answer and is no larger than the body. It is
    // shared, like the descriptor, because the provider runs after this function has returned.
    auto buffer = std::make_shared<std::vector<char>>(std::min<uint64_t>(length, kChunkBytes));
    // The provider counts each chunk the socket accepted. The releaser runs when the response is
    // destroyed: after the last chunk, after the provider gave up, or when the connection failed;
    // its success flag is not relied on, the count tells how far the body got.
    response.set_content_provider(
        length, "application/octet-stream",
        [handle, buffer, first, cutAfter, corruptAt, guard, entry](size_t offset, size_t remaining,
                                                                   httplib::DataSink& sink) {
            if (cutAfter && offset >= *cutAfter) return false;  // drops the connection mid-body
            size_t chunk = std::min(remaining, buffer->size());
            // Ends a chunk exactly at the cut. For a cut at 300000 the chunks are 262144 and 37856
            // bytes, and the next call drops the connection.
            if (cutAfter) chunk = std::min<size_t>(chunk, *cutAfter - offset);
            size_t done = 0;
            // pread may return less than asked, so it is repeated until the chunk is full. It
            // takes an explicit offset and does not depend on the descriptor's position.
            while (done < chunk) {
                ssize_t n = ::pread(handle->fd, buffer->data() + done, chunk - done,
                                    static_cast<off_t>(first + offset + done));
                if (n < 0 && errno == EINTR) continue;
                // 0 means the file has become shorter since it was measured. The announced length
                // can no longer be met, so the connection is dropped.
                if (n <= 0) return false;
                done += static_cast<size_t>(n);
            }
            // Inverts one byte in the buffer, never in the file. With the byte at 500000 and a
            // chunk starting at 262144, it is buffer index 237856.
            if (corruptAt && *corruptAt >= offset && *corruptAt < offset + done) {
                (*buffer)[*corruptAt - offset] = static_cast<char>(~(*buffer)[*corruptAt - offset]);
            }
            if (!sink.write(buffer->data(), done)) return false;
            // Added after a successful write, so an aborted body reports only the chunks that were
            // accepted.
            entry->sent += done;
            return true;
        },
        [this, entry](bool) { End(*entry); });
    return true;
}

DevServer::DevServer(std::filesystem::path root) : impl_(std::make_unique<Impl>()) {
    // Kept as given; Start() resolves it, so the folder need not exist yet.
    impl_->root = std::move(root);
    // The library takes ownership of the pool and deletes it when listening ends.
    impl_->server.new_task_queue = [] { return new httplib::ThreadPool(kServerThreads); };
    impl_->server.set_keep_alive_max_count(100000);
    // Idle connections hold a server thread, and Stop() waits for them: keep the idle time short.
    impl_->server.set_keep_alive_timeout(2);
    impl_->server.set_tcp_nodelay(true);
    // SO_REUSEADDR only: the library's default adds SO_REUSEPORT, which would let a second
    // server share a busy port and take half of its connections. The socket is remembered to
    // widen its listen backlog after binding (see Start).
    Impl* self = impl_.get();
    impl_->server.set_socket_options([self](socket_t sock) {
        int yes = 1;
        ::setsockopt(sock, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof(yes));
        // Called by the library while binding, so Start() finds the socket here afterwards.
        self->listenSocket = sock;
    });
    Impl* impl = impl_.get();
    // The library sends HEAD requests to Get handlers too, which is why Serve checks the method.
    // Requests with other methods do not reach Handle and are not recorded.
    impl_->server.Get(".*", [impl](const httplib::Request& request, httplib::Response& response) {
        impl->Handle(request, response);
    });
}

DevServer::~DevServer() { Stop(); }

// May be called while the server runs. Appending leaves the indexes of earlier faults, and so
// their counts, unchanged.
void DevServer::AddFault(DevServerFault fault) {
    std::lock_guard lock(impl_->mutex);
    impl_->faults.push_back(std::move(fault));
}

bool DevServer::AddFault(std::string_view spec, std::string& error) {
    auto fault = ParseDevServerFault(spec, error);
    if (!fault) return false;
    AddFault(std::move(*fault));
    return true;
}

void DevServer::ClearFaults() {
    std::lock_guard lock(impl_->mutex);
    // Both must go together: the counts are keyed by index, and a new fault at index 0 would
    // otherwise inherit the old one's count.
    impl_->faults.clear();
    impl_->faultCounts.clear();
}

bool DevServer::Start(int port, std::string& error) {
    if (impl_->thread.joinable()) {
        error = "already running";
        return false;
    }
    std::error_code ec;
    // Resolved again on each start, because ResolveRequestPath compares canonical paths component
    // by component.
    impl_->canonicalRoot = std::filesystem::canonical(impl_->root, ec);
    if (ec || !std::filesystem::is_directory(impl_->canonicalRoot, ec)) {
        error = "not a folder: " + impl_->root.string();
        return false;
    }
    if (port < 0 || port > 65535) {
        error = "port out of range: " + std::to_string(port);
        return false;
    }
    // Kept for the error message; `port` is overwritten when binding fails.
    const int requested = port;
    if (port == 0) {
        port = impl_->server.bind_to_any_port("127.0.0.1");
    } else if (!impl_->server.bind_to_port("127.0.0.1", port)) {
        port = -1;
    }
    if (port <= 0) {
        error = "cannot listen on 127.0.0.1:" + std::to_string(requested) + ": " + std::strerror(errno);
        return false;
    }
    impl_->port = port;
    // The library listens with a backlog of 5: a burst of connections (ten parallel downloads
    // and more) overflows it, and each dropped connection attempt costs the client a one-second
    // retransmission. Listening again on the bound socket only raises the backlog.
    if (impl_->listenSocket >= 0) ::listen(impl_->listenSocket, SOMAXCONN);
    {
        std::lock_guard lock(impl_->stopMutex);
        // Reset before the thread starts, since a value left by an earlier Stop() would make all
        // stalls return at once.
        impl_->stopping = false;
    }
    Impl* impl = impl_.get();
    impl_->thread = std::thread([impl] { impl->server.listen_after_bind(); });
    // stop() only takes effect once the accept loop runs; wait for it so a quick Stop() cannot be lost.
    for (int i = 0; i < 5000 && !impl_->server.is_running(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    return true;
}

void DevServer::Stop() {
    if (!impl_->thread.joinable()) return;
    {
        std::lock_guard lock(impl_->stopMutex);
        // Set under the lock, so a request that has just tested the flag and is about to sleep
        // cannot miss the notification.
        impl_->stopping = true;
    }
    // Wakes stalled requests before the join, which waits for the handlers; otherwise Stop() could
    // take as long as the longest stall.
    impl_->stopCondition.notify_all();
    impl_->server.stop();
    impl_->thread.join();
}

int DevServer::Port() const { return impl_->port; }

// Has no trailing slash, so the caller adds one before the path. The port is 0 until a start has
// succeeded.
std::string DevServer::BaseUrl() const { return "http://127.0.0.1:" + std::to_string(impl_->port); }

// Returns copies, so the result does not change later. An answer still being streamed shows the
// bytes sent up to now.
std::vector<DevServer::RequestRecord> DevServer::Requests() const {
    std::lock_guard lock(impl_->mutex);
    std::vector<RequestRecord> out;
    out.reserve(impl_->records.size());
    for (const auto& entry : impl_->records) out.push_back(entry->Snapshot());
    return out;
}

void DevServer::ClearRequests() {
    std::lock_guard lock(impl_->mutex);
    impl_->records.clear();
    // Restarts the peak from the requests still being answered, not from 0: with three open it
    // starts at 3.
    impl_->maxInFlight = impl_->inFlight;
}

int DevServer::MaxConcurrentRequests() const {
    std::lock_guard lock(impl_->mutex);
    return impl_->maxInFlight;
}

void DevServer::SetRequestLogger(std::function<void(const RequestRecord&)> logger) {
    std::lock_guard lock(impl_->mutex);
    // Applies to answers that end from now on. An empty function turns logging off.
    impl_->logger = std::move(logger);
}

}  // namespace tessary

/*
 * Runs a TCP server as chains of asio callbacks on one thread, so session state needs no locks.
 * Each accepted socket becomes a session whose bytes pass from Read through its frame assembler to
 * Handle, which answers through Send and Write. Protocol errors go through Refuse, which queues a
 * reason before closing, while I/O errors, timeouts and overfull queues go straight to Drop. Start
 * arms the first accept before the thread runs, and Stop joins that thread before touching the
 * sessions.
 */
#include "GameServer.h"

#include <array>
#include <asio.hpp>
#include <atomic>
#include <chrono>
#include <deque>
#include <map>
#include <mutex>
#include <random>
#include <thread>

#include "GameMessages.h"
#include "net/FrameAssembler.h"
#include "platform/log/Log.h"

namespace tessary {
namespace {

using asio::ip::tcp;
using namespace game;

constexpr std::uint32_t kMaxFrameBytes = 64 * 1024;
// Counts the frame being written as well as those waiting. The largest broadcast frame is 4 + 2 +
// 4 + (2 + 32) + (2 + 1024) = 1070 bytes, so 979 of them fit and the 980th drops the reader.
constexpr std::size_t kMaxQueuedBytes = 1024 * 1024;
constexpr std::size_t kMaxSessions = 4096;
constexpr auto kLoginTime = std::chrono::seconds(10);

}  // namespace

struct GameServer::Impl {
    struct Session : std::enable_shared_from_this<Session> {
        Session(asio::io_context& io, std::int32_t sessionId) : socket(io), loginTimer(io), id(sessionId) {}
        tcp::socket socket;
        asio::steady_timer loginTimer;
        const std::int32_t id;
        std::array<std::uint8_t, 8192> readBuffer{};
        // Keeps its state between reads, because a TCP read can end in the middle of a frame.
        FrameAssembler assembler{kMaxFrameBytes};
        // The front frame is the one being written and must stay in place until its write
        // completes; appending to a deque does not move existing elements.
        std::deque<std::vector<std::uint8_t>> writes;
        std::size_t queuedBytes = 0;
        bool writing = false;
        bool closing = false;  // close once the queue is written
        bool closed = false;
        // Empty until login succeeds, so it doubles as the logged-in flag for the timer, the
        // online count and broadcasts.
        std::string name;
        std::vector<std::uint8_t> token;  // set at login; later messages are scrambled with it
    };
    using SessionPtr = std::shared_ptr<Session>;

    // Declared before the acceptor and the sessions so that it is destroyed after them; their
    // sockets and timers refer to it.
    asio::io_context io;
    tcp::acceptor acceptor{io};
    std::thread thread;
    std::map<std::int32_t, SessionPtr> sessions;  // I/O thread only
    // Mirrors sessions.size() after each change to the map, so other threads can ask for the count
    // without touching the map.
    std::atomic<std::size_t> sessionCount{0};
    std::int32_t nextId = 1;
    std::mt19937_64 random{std::random_device{}()};
    std::atomic<bool> verbose{false};
    int port = 0;

    void Accept() {
        acceptor.async_accept([this](const asio::error_code& ec, tcp::socket socket) {
            if (ec == asio::error::operation_aborted) return;
            if (!ec) {
                if (sessions.size() >= kMaxSessions) {
                    asio::error_code ignored;
                    socket.close(ignored);
                } else {
                    auto s = std::make_shared<Session>(io, nextId++);
                    s->socket = std::move(socket);
                    asio::error_code ignored;
                    // Turns off Nagle's algorithm, so small replies are not held back to be merged
                    // with later ones.
                    s->socket.set_option(tcp::no_delay(true), ignored);
                    sessions[s->id] = s;
                    sessionCount = sessions.size();
                    s->loginTimer.expires_after(kLoginTime);
                    s->loginTimer.async_wait([this, s](const asio::error_code& e) {
                        // The name is checked as well as the error because cancel() cannot recall
                        // a handler that is already queued with success when the login arrives.
                        if (!e && s->name.empty()) Drop(s, "no login within 10 seconds");
                    });
                    Read(s);
                }
            }
            Accept();
        });
    }

    // Keeps one read outstanding per session, since they all share readBuffer. The handler's copy
    // of the pointer keeps the session alive after Drop has removed it from the map.
    void Read(const SessionPtr& s) {
        s->socket.async_read_some(asio::buffer(s->readBuffer), [this, s](const asio::error_code& ec, std::size_t n) {
            if (s->closed) return;
            if (ec) return Drop(s, ec == asio::error::eof ? "left" : ec.message());
            std::string error;
            const bool ok = s->assembler.Append(
                s->readBuffer.data(), n,
                [this, &s](const std::uint8_t* body, std::size_t size) {
                    // Frames that follow a refused one in the same read are ignored. The body is
                    // copied because Unscramble edits it in place.
                    if (!s->closing) Handle(s, std::vector<std::uint8_t>(body, body + size));
                },
                error);
            if (!ok) return Refuse(s, error);
            if (!s->closed && !s->closing) Read(s);
        });
    }

    void Handle(const SessionPtr& s, std::vector<std::uint8_t> body) {
        // The token is empty until login, so the login message itself is read as plain bytes. With
        // a 16-byte token, offsets 0 to 9 are accepted and 10 is refused.
        if (!s->token.empty() && !Unscramble(body, s->token)) return Refuse(s, "bad scramble offset");
        ClientReader in(body.data(), body.size());
        const std::optional<std::uint16_t> id = in.Short();
        if (!id) return Refuse(s, "message without an id");
        if (*id == kLogin) {
            if (!s->name.empty()) return Refuse(s, "already logged in");
            const auto name = in.String(kMaxNameBytes);
            if (!name || name->empty() || !in.AtEnd()) return Refuse(s, "login: a name of 1..32 bytes expected");
            s->name = *name;
            s->loginTimer.cancel();
            s->token.resize(kTokenBytes);
            for (auto& b : s->token) b = static_cast<std::uint8_t>(random());
            // The name was set above, so the count includes the client that is logging in: two
            // named sessions and one unnamed give 2.
            std::size_t online = 0;
            for (const auto& [_, other] : sessions) online += other->name.empty() ? 0 : 1;
            Send(s, ServerWriter(kLogin).Int(s->id).Int(static_cast<std::int32_t>(online)).Bytes(s->token).Frame());
            const auto now = std::chrono::duration_cast<std::chrono::milliseconds>(
                std::chrono::system_clock::now().time_since_epoch());
            Send(s, ServerWriter(kPush).String("welcome, " + s->name).Long(now.count()).Frame());
            if (verbose) Log::InfoF("game server: session {0} logged in as {1}", s->id, s->name);
            return;
        }
        if (s->name.empty()) return Refuse(s, "log in first");
        if (*id == kEcho) {
            const auto seq = in.Int();
            const auto text = in.String(kMaxTextBytes);
            const auto value = in.Double();
            // The reads must run in wire order, as each one advances the same cursor. AtEnd also
            // refuses a message with surplus bytes.
            if (!seq || !text || !value || !in.AtEnd()) return Refuse(s, "echo: int, string, double expected");
            Send(s, ServerWriter(kEcho).Int(*seq).String(*text).Double(*value).Frame());
            return;
        }
        if (*id == kBroadcast) {
            const auto text = in.String(kMaxTextBytes);
            if (!text || !in.AtEnd()) return Refuse(s, "broadcast: a string expected");
            const std::vector<std::uint8_t> frame = ServerWriter(kBroadcastMessage).Int(s->id).String(s->name).String(*text).Frame();
            // Copy the list: a slow reader dropped while sending leaves the map.
            std::vector<SessionPtr> all;
            for (const auto& [_, other] : sessions) {
                if (!other->name.empty()) all.push_back(other);
            }
            // The sender is in the list too and receives its own broadcast. Each Send takes its
            // own copy of the frame.
            for (const SessionPtr& other : all) Send(other, frame);
            return;
        }
        Refuse(s, "unknown message id " + std::to_string(*id));
    }

    // Tells the client why, then closes once that is written.
    void Refuse(const SessionPtr& s, const std::string& reason) {
        if (s->closing || s->closed) return;
        if (verbose) Log::InfoF("game server: session {0} refused: {1}", s->id, reason);
        // Must come before closing is set, because Send ignores a closing session and the reason
        // would never be queued.
        Send(s, ServerWriter(kError).String(reason).Frame());
        s->closing = true;
        if (!s->writing) Drop(s, reason);
    }

    // Queues the frame and starts a write only if none is running; otherwise the running write's
    // handler picks it up. This keeps frames in order and never overlaps two writes on a socket.
    // It can drop the session, so callers must not assume it is still open afterwards.
    void Send(const SessionPtr& s, std::vector<std::uint8_t> frame) {
        if (s->closed || s->closing) return;
        s->queuedBytes += frame.size();
        if (s->queuedBytes > kMaxQueuedBytes) return Drop(s, "reads too slowly");
        s->writes.push_back(std::move(frame));
        if (!s->writing) Write(s);
    }

    void Write(const SessionPtr& s) {
        s->writing = true;
        asio::async_write(s->socket, asio::buffer(s->writes.front()), [this, s](const asio::error_code& ec, std::size_t) {
            s->writing = false;
            if (s->closed) return;
            if (ec) return Drop(s, ec.message());
            s->queuedBytes -= s->writes.front().size();
            s->writes.pop_front();
            if (!s->writes.empty()) return Write(s);
            // Reached only with an empty queue, so the error frame and everything queued before it
            // have been written.
            if (s->closing) Drop(s, "refused");
        });
    }

    // Safe to call repeatedly, as only the first call has an effect. Pass a pointer held outside
    // the map, because the erase below destroys the map's own entry.
    void Drop(const SessionPtr& s, const std::string& why) {
        if (s->closed) return;
        s->closed = true;
        // "refused" is skipped because Refuse has already logged the actual reason.
        if (verbose && why != "refused") Log::InfoF("game server: session {0} closed ({1})", s->id, why);
        asio::error_code ignored;
        s->loginTimer.cancel();
        s->socket.shutdown(tcp::socket::shutdown_both, ignored);
        s->socket.close(ignored);
        sessions.erase(s->id);
        sessionCount = sessions.size();
    }
};

GameServer::GameServer() : impl_(std::make_unique<Impl>()) {}

GameServer::~GameServer() { Stop(); }

bool GameServer::Start(int port, std::string& error) {
    if (port < 0 || port > 65535) {
        error = "game port out of range: " + std::to_string(port);
        return false;
    }
    asio::error_code ec;
    const tcp::endpoint endpoint(asio::ip::address_v4::loopback(), static_cast<std::uint16_t>(port));
    impl_->acceptor.open(endpoint.protocol(), ec);
    // Has to be set between open and bind to affect the bind.
    if (!ec) impl_->acceptor.set_option(tcp::acceptor::reuse_address(true), ec);
    if (!ec) impl_->acceptor.bind(endpoint, ec);
    if (!ec) impl_->acceptor.listen(asio::socket_base::max_listen_connections, ec);
    if (ec) {
        error = "cannot listen on 127.0.0.1:" + std::to_string(port) + ": " + ec.message();
        asio::error_code ignored;
        impl_->acceptor.close(ignored);
        return false;
    }
    // Asks the socket rather than copying the argument, since port 0 lets the system choose.
    impl_->port = impl_->acceptor.local_endpoint().port();
    // Gives the context pending work first; run() would return at once if there were none.
    impl_->Accept();
    Impl* impl = impl_.get();
    impl_->thread = std::thread([impl] { impl->io.run(); });
    return true;
}

void GameServer::Stop() {
    // Makes Stop harmless when Start never succeeded or Stop has already run, as happens when the
    // destructor follows an explicit Stop.
    if (!impl_->thread.joinable()) return;
    // The sessions' sockets close when the sessions go, after the I/O thread has stopped.
    impl_->io.stop();
    // After the join no handler can be running, so this thread may change the session map.
    impl_->thread.join();
    asio::error_code ignored;
    impl_->acceptor.close(ignored);
    impl_->sessions.clear();
    impl_->sessionCount = 0;
}

// Zero until Start succeeds.
int GameServer::Port() const { return impl_->port; }

std::size_t GameServer::SessionCount() const { return impl_->sessionCount.load(); }

void GameServer::SetVerbose(bool verbose) { impl_->verbose = verbose; }

}  // namespace tessary

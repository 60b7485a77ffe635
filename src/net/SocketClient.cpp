/*
 * Runs the game-server TCP connection on one I/O thread and turns its progress into events on
 * NetWorkManager's queue. Public methods post their work to that thread, where Start finds the
 * address, Connect opens the socket, and OnRead cuts frames and starts the next read until the
 * connection ends. Both Close and Finish advance the generation under Impl's lock: the first of
 * them ends the connection, and later completions see that they are stale and do nothing. Where
 * both locks are needed, Impl's is taken before the queue's.
 */
#include "net/SocketClient.h"

#include <arpa/inet.h>
#include <sys/socket.h>
#include <sys/time.h>

#include <array>
#include <asio.hpp>
#include <atomic>
#include <charconv>
#include <deque>
#include <limits>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <thread>

#include "net/ByteBuffer.h"
#include "net/FrameAssembler.h"
#include "net/FrameChunk.h"
#include "net/NetWorkManager.h"
#include "net/Protocal.h"
#include "platform/log/Log.h"

namespace tessary {
namespace {

using asio::ip::tcp;

// Guards gServerSource only; the frame limit is atomic.
std::mutex gSettingsLock;
std::function<SocketClient::ServerAddress()> gServerSource;
std::atomic<std::uint32_t> gMaxFrameLength{FrameAssembler::kDefaultMaxFrameLength};

// The payload of a disconnect event: the event id written as a short.
std::shared_ptr<ByteBuffer> DisconnectBuffer(std::int32_t id) {
    auto buffer = std::make_shared<ByteBuffer>();
    // For Protocal::Exception the bytes are 0 and 102, most significant first.
    buffer->WriteShort(static_cast<std::uint16_t>(id));
    return buffer;
}

// OnDisconnected: the reason decides the event.
std::int32_t DisconnectEvent(DisType reason) {
    return static_cast<std::int32_t>(reason == DisType::Exception ? Protocal::Exception : Protocal::Disconnect);
}

void SetTimeout(tcp::socket& socket, int option) {
    timeval tv{};
    tv.tv_sec = 1;  // 1000 ms
    ::setsockopt(socket.native_handle(), SOL_SOCKET, option, &tv, sizeof(tv));
}

}  // namespace

// One connection attempt and what follows from it. Handlers hold it by shared_ptr, so it outlives
// Close() until the last of them is gone; once posted, its changing fields are used only on the
// I/O thread.
struct SocketClient::Connection {
    Connection(asio::io_context& io, std::uint64_t gen, std::uint32_t maxFrame)
        : socket(io), resolver(io), generation(gen), assembler(maxFrame) {}

    tcp::socket socket;
    tcp::resolver resolver;
    const std::uint64_t generation;
    std::array<std::uint8_t, MAX_READ> byteBuffer{};
    FrameAssembler assembler;
    FrameChunkBuilder chunk;
    // The front frame is in flight while writing is true. A deque keeps it in place when more
    // frames are pushed behind it.
    std::deque<std::vector<std::uint8_t>> writes;
    std::vector<SocketEvent> batch;
    bool writing = false;
    bool connected = false;
    bool shut = false;
};

struct SocketClient::Impl {
    using ConnectionPtr = std::shared_ptr<Connection>;

    // One thread runs it: completions of work started on that thread skip the scheduler's lock.
    asio::io_context io{1};
    // Keeps io.run() from returning while no connection has work pending.
    std::optional<asio::executor_work_guard<asio::io_context::executor_type>> work;
    std::thread thread;

    mutable std::mutex lock;  // generation and current
    std::uint64_t generation = 0;
    ConnectionPtr current;
    // Lets IsConnected() answer without the lock; Connection::connected is the I/O thread's own
    // flag.
    std::atomic<bool> connected{false};

    Impl() : work(asio::make_work_guard(io)) {
        // Started in the body because lock, current and the other members declared after thread
        // must exist first.
        thread = std::thread([this] { io.run(); });
    }
    ~Impl() {
        work.reset();
        // stop() may leave posted handlers unrun; they are destroyed with io, releasing their
        // connections. The join must come first, as handlers use this object.
        io.stop();
        thread.join();
    }

    bool IsCurrent(const Connection& c) const {
        // The answer can be outdated once the lock is released, so Queue and Finish compare the
        // generation again under the lock they append with.
        std::lock_guard guard(lock);
        return c.generation == generation && current.get() == &c;
    }

    // Ends the current generation; returns the connection to shut on the I/O thread.
    ConnectionPtr EndCurrent() {
        std::lock_guard guard(lock);
        ++generation;
        connected = false;
        // Moving leaves current null, and the result is built before the guard unlocks.
        return std::move(current);
    }

    // Queues events of `c` while it is the current connection.
    void Queue(const Connection& c, std::vector<SocketEvent>& events) {
        if (events.empty()) return;
        // Held across the append, so once Close() has returned no further event of the old
        // connection can be queued.
        std::lock_guard guard(lock);
        if (c.generation != generation) return;
        NetWorkManager::AddEvents(events);
    }

    // The connection ends from the I/O thread: the frames already cut, then the disconnect event,
    // unless Close() ended it first.
    void Finish(Connection& c, DisType reason) {
        {
            std::lock_guard guard(lock);
            if (c.generation != generation) return;
            if (!c.batch.empty()) NetWorkManager::AddEvents(c.batch);
            ++generation;
            connected = false;
            // The calling handler still holds a shared_ptr, so c stays alive for Shutdown.
            current.reset();
            const std::int32_t id = DisconnectEvent(reason);
            NetWorkManager::AddEvent(id, DisconnectBuffer(id));
        }
        Shutdown(c);
    }

    static void Shutdown(Connection& c) {
        c.shut = true;
        c.connected = false;
        // A write in flight still reads its frame: its completion drops the queue.
        if (!c.writing) c.writes.clear();
        asio::error_code ignored;
        c.resolver.cancel();
        // Closing makes a pending connect, read or write complete with an error; the handlers then
        // see shut and leave without an event.
        if (c.socket.is_open()) {
            c.socket.shutdown(tcp::socket::shutdown_both, ignored);
            c.socket.close(ignored);
        }
    }

    void FailConnect(Connection& c, const std::string& message) {
        Log::Error("OnConnect" + message);
        c.batch.clear();
        // A failed attempt gives event 103, like a connection ended by the peer; 102 is for errors
        // after connecting.
        Finish(c, DisType::Disconnect);
    }

    void Start(const ConnectionPtr& c, const std::string& host, std::int32_t port) {
        // Close() or a newer connect may have run between the post and this call.
        if (c->shut || !IsCurrent(*c)) return;
        if (port < 0 || port > 65535) return FailConnect(*c, Format(" port {0} is out of range", port));
        if (CheckHostIsIPAddress(host)) {
            in_addr address{};
            if (::inet_aton(host.c_str(), &address) == 0) {
                return FailConnect(*c, " invalid IPv4 address: " + host);
            }
            // inet_aton stores network byte order, while address_v4 takes a host-order number.
            const tcp::endpoint endpoint(asio::ip::address_v4(ntohl(address.s_addr)),
                                         static_cast<std::uint16_t>(port));
            return Connect(c, endpoint);
        }
        c->resolver.async_resolve(
            host, std::to_string(port), tcp::resolver::numeric_service,
            [this, c, host](const asio::error_code& ec, const tcp::resolver::results_type& results) {
                if (c->shut || !IsCurrent(*c)) return;
                if (ec) return FailConnect(*c, " " + host + ": " + ec.message());
                if (results.empty()) return FailConnect(*c, " " + host + ": no address");
                // Only the first address is tried; if it fails, the attempt fails.
                Connect(c, results.begin()->endpoint());
            });
    }

    void Connect(const ConnectionPtr& c, const tcp::endpoint& endpoint) {
        asio::error_code ec;
        // The socket takes the family of the address it connects to.
        c->socket.open(endpoint.protocol(), ec);
        if (ec) return FailConnect(*c, " " + ec.message());
        c->socket.set_option(tcp::no_delay(true), ec);
        SetTimeout(c->socket, SO_SNDTIMEO);
        SetTimeout(c->socket, SO_RCVTIMEO);
        c->socket.async_connect(endpoint, [this, c](const asio::error_code& error) {
            if (c->shut || !IsCurrent(*c)) return;
            if (error) return FailConnect(*c, error.message());
            c->connected = true;
            connected = true;
            // The read starts before the Connect event is queued, yet its completion cannot run
            // until this handler returns, because one thread runs io. Connect therefore precedes
            // the first Message.
            StartRead(c);
            c->batch.clear();
            c->batch.push_back(SocketEvent{static_cast<std::int32_t>(Protocal::Connect), std::make_shared<ByteBuffer>()});
            Queue(*c, c->batch);
        });
    }

    void StartRead(const ConnectionPtr& c) {
        c->socket.async_read_some(asio::buffer(c->byteBuffer),
                                  [this, c](const asio::error_code& ec, std::size_t n) { OnRead(c, ec, n); });
    }

    void OnRead(const ConnectionPtr& c, const asio::error_code& ec, std::size_t n) {
        if (c->shut || !IsCurrent(*c)) return;
        c->batch.clear();
        if (ec == asio::error::eof || (!ec && n < 1)) {
            // The peer ended the connection.
            Log::Info("bytesRead < 1====================");
            return Finish(*c, DisType::Disconnect);
        }
        if (ec) {
            Log::Error("=======DisType.Exception============= msg == " + ec.message());
            return Finish(*c, DisType::Exception);
        }
        std::string error;
        // The bodies cut from this read never exceed the bytes waiting plus the bytes read.
        c->chunk.Begin(c->assembler.Buffered() + n);
        // With 6 bytes waiting and 10 read, two frames of length 8 yield two 4-byte bodies, 8 of
        // the 16 bytes announced to Begin.
        const bool ok = c->assembler.Append(
            c->byteBuffer.data(), n, [&c](const std::uint8_t* body, std::size_t size) { c->chunk.Add(body, size); },
            error);
        // Done before ok is tested, so frames ahead of a bad length are in the batch and reach the
        // queue before the disconnect event.
        c->chunk.Finish(static_cast<std::int32_t>(Protocal::Message), c->batch);
        if (!ok) {
            Log::Error("=======DisType.Exception============= msg == " + error);
            return Finish(*c, DisType::Exception);
        }
        Queue(*c, c->batch);
        // Comes last because the next read overwrites byteBuffer; by now the bodies are copied
        // into the chunk and the tail into the assembler.
        StartRead(c);
    }

    void Write(const ConnectionPtr& c, std::vector<std::uint8_t> frame) {
        // A frame sent before the connection is established is dropped, not kept for later.
        if (c->shut || !c->connected) return;
        c->writes.push_back(std::move(frame));
        // One write at a time, since overlapping async_write calls could mix the bytes of two
        // frames.
        if (!c->writing) StartWrite(c);
    }

    void StartWrite(const ConnectionPtr& c) {
        c->writing = true;
        // asio::buffer only refers to the front frame, so it is popped after completion, not
        // before.
        asio::async_write(c->socket, asio::buffer(c->writes.front()), [this, c](const asio::error_code& ec, std::size_t) {
            if (ec || c->shut) {
                if (ec && !c->shut && IsCurrent(*c)) Log::Error("OnWrite--->>>" + ec.message());
                c->writes.clear();
                c->writing = false;
                return;
            }
            c->writes.pop_front();
            if (c->writes.empty()) {
                c->writing = false;
            } else {
                StartWrite(c);
            }
        });
    }
};

SocketClient::SocketClient() : impl_(std::make_unique<Impl>()) {}

SocketClient::~SocketClient() { Close(); }

void SocketClient::SendConnect() {
    // OnRemove: the connection ends, its accumulated bytes with it; OnRegister: the next
    // connection starts with an empty accumulation stream of its own.
    Close();
    // Copied so that the source runs without the lock and may itself call SetServerSource.
    std::function<ServerAddress()> source;
    {
        std::lock_guard guard(gSettingsLock);
        source = gServerSource;
    }
    if (!source) {
        Log::Error("OnConnect no game-server address is configured");
        // There is no connection to finish, so the event goes straight to the queue; scripts see
        // the same 103 as for a failed attempt.
        NetWorkManager::AddEvent(DisconnectEvent(DisType::Disconnect), DisconnectBuffer(DisconnectEvent(DisType::Disconnect)));
        return;
    }
    const ServerAddress address = source();
    ConnectServer(address.host, address.port);
}

void SocketClient::ConnectServer(const std::string& host, std::int32_t port) {
    // After SendConnect this finds nothing to close; it matters when ConnectServer is called
    // directly.
    Close();
    std::shared_ptr<Connection> c;
    {
        std::lock_guard guard(impl_->lock);
        ++impl_->generation;
        // The frame limit is read here, so a later SetMaxFrameLength applies from the next
        // connection on.
        c = std::make_shared<Connection>(impl_->io, impl_->generation, MaxFrameLength());
        impl_->current = c;
    }
    Log::Info("BeginConnect!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!");
    // The bare pointer stays valid in the handler because ~Impl joins the thread before its
    // members go.
    Impl* impl = impl_.get();
    asio::post(impl->io, [impl, c, host, port] { impl->Start(c, host, port); });
}

void SocketClient::SendMessage(ByteBuffer& buffer) {
    // The bytes must be copied out first: a closed buffer raises an error.
    const std::vector<std::uint8_t> bytes = buffer.ToBytes();
    buffer.Close();
    SessionSend(bytes);
}

void SocketClient::SessionSend(const std::vector<std::uint8_t>& bytes) {
    // The length field counts its own 4 bytes and is read as signed, so the body may hold at most
    // 2^31 - 5 bytes.
    if (bytes.size() > static_cast<std::size_t>(std::numeric_limits<std::int32_t>::max()) - 4) {
        throw std::length_error("SocketClient.SessionSend: the message does not fit a frame");
    }
    std::shared_ptr<Connection> c;
    {
        std::lock_guard guard(impl_->lock);
        c = impl_->current;
    }
    if (!c) return;
    const std::uint32_t length = static_cast<std::uint32_t>(bytes.size() + 4);
    std::vector<std::uint8_t> frame;
    frame.reserve(length);
    // A 10-byte body gives length 14, sent as 0, 0, 0, 14.
    frame.push_back(static_cast<std::uint8_t>(length >> 24));
    frame.push_back(static_cast<std::uint8_t>(length >> 16));
    frame.push_back(static_cast<std::uint8_t>(length >> 8));
    frame.push_back(static_cast<std::uint8_t>(length));
    frame.insert(frame.end(), bytes.begin(), bytes.end());
    Impl* impl = impl_.get();
    asio::post(impl->io, [impl, c, frame = std::move(frame)]() mutable { impl->Write(c, std::move(frame)); });
}

void SocketClient::Close() {
    std::shared_ptr<Connection> c = impl_->EndCurrent();
    // A repeated call ends here. Closing queues no disconnect event, so the caller hears nothing
    // more of this connection.
    if (!c) return;
    asio::post(impl_->io, [c] { Impl::Shutdown(*c); });
}

bool SocketClient::IsConnected() const { return impl_->connected.load(); }

bool SocketClient::CheckHostIsIPAddress(const std::string& host) {
    std::size_t parts = 0;
    std::size_t start = 0;
    // The <= admits an empty last part, as in "1.2.", which is skipped like other empty parts; an
    // empty host ends with parts at 0 and is no address.
    while (start <= host.size()) {
        std::size_t dot = host.find('.', start);
        if (dot == std::string::npos) dot = host.size();
        if (dot > start) {
            std::int32_t value = 0;
            const char* first = host.data() + start;
            const char* last = host.data() + dot;
            // from_chars accepts a minus sign but no plus.
            if (*first == '+') ++first;
            const auto [end, ec] = std::from_chars(first, last, value);
            // Refuses "12a", a lone "+" and values beyond 32 bits; such a host is resolved as a
            // name instead.
            if (ec != std::errc() || end != last || first == last) return false;
            ++parts;
        }
        start = dot + 1;
    }
    return parts > 0;
}

void SocketClient::SetServerSource(std::function<ServerAddress()> source) {
    std::lock_guard guard(gSettingsLock);
    gServerSource = std::move(source);
}

// A limit of 1 is stored as 4, the length of a frame with an empty body.
void SocketClient::SetMaxFrameLength(std::uint32_t bytes) { gMaxFrameLength = std::max<std::uint32_t>(bytes, 4); }

std::uint32_t SocketClient::MaxFrameLength() { return gMaxFrameLength.load(); }

}  // namespace tessary

#pragma once
// A game-server stand-in for the socket tests: listens on a loopback port and, once the client has
// connected, writes and reads raw bytes on the test's thread. Waits are bounded, so a client that
// never connects fails the test instead of hanging it.
#include <sys/socket.h>

#include <asio.hpp>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <optional>
#include <stdexcept>
#include <thread>
#include <vector>

#include "net/NetWorkManager.h"

namespace tessary::test {

using Bytes = std::vector<std::uint8_t>;

inline Bytes Frame(const Bytes& body) {
    const std::uint32_t length = static_cast<std::uint32_t>(body.size() + 4);
    Bytes out{static_cast<std::uint8_t>(length >> 24), static_cast<std::uint8_t>(length >> 16),
              static_cast<std::uint8_t>(length >> 8), static_cast<std::uint8_t>(length)};
    out.insert(out.end(), body.begin(), body.end());
    return out;
}

class LoopbackPeer {
public:
    explicit LoopbackPeer(const asio::ip::address& address = asio::ip::address_v4::loopback())
        : acceptor_(io_, asio::ip::tcp::endpoint(address, 0)), socket_(io_) {
        acceptor_.non_blocking(true);
    }
    int port() const { return acceptor_.local_endpoint().port(); }

    bool Accept(std::chrono::milliseconds limit = std::chrono::seconds(10)) {
        const auto deadline = std::chrono::steady_clock::now() + limit;
        while (std::chrono::steady_clock::now() < deadline) {
            asio::error_code ec;
            acceptor_.accept(socket_, ec);
            if (!ec) {
                socket_.non_blocking(false);
                fd_ = socket_.native_handle();
                return true;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return false;
    }
    void Write(const Bytes& bytes) { asio::write(socket_, asio::buffer(bytes)); }
    // Reads exactly n bytes (empty when the connection ends first).
    Bytes Read(std::size_t n) {
        Bytes out(n);
        asio::error_code ec;
        asio::read(socket_, asio::buffer(out), ec);
        if (ec) out.clear();
        return out;
    }
    // True when the client closed its end.
    bool SeesEnd() {
        std::uint8_t byte;
        asio::error_code ec;
        socket_.read_some(asio::buffer(&byte, 1), ec);
        return ec == asio::error::eof || ec == asio::error::connection_reset;
    }
    // Ends a blocking write on another thread (the descriptor's own call, not the socket object's).
    void Unblock() { ::shutdown(fd_.load(), SHUT_RDWR); }
    void Close() {
        asio::error_code ec;
        socket_.close(ec);
    }
    asio::ip::tcp::socket& socket() { return socket_; }

private:
    asio::io_context io_;
    asio::ip::tcp::acceptor acceptor_;
    asio::ip::tcp::socket socket_;
    std::atomic<int> fd_{-1};
};

// Takes `count` queued events, waiting up to 10 s for them.
inline std::vector<SocketEvent> TakeEvents(std::size_t count,
                                           std::chrono::milliseconds limit = std::chrono::seconds(10)) {
    std::vector<SocketEvent> out;
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (out.size() < count && std::chrono::steady_clock::now() < deadline) {
        SocketEvent event;
        if (NetWorkManager::TakeEvent(event)) {
            out.push_back(std::move(event));
        } else {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }
    return out;
}

inline Bytes Body(const SocketEvent& event) {
    if (!event.Value) return {};
    try {
        return event.Value->ReadBuffer().buffer;  // a received frame
    } catch (const std::logic_error&) {
        return event.Value->ToBytes();  // a connection event's payload
    }
}

}  // namespace tessary::test

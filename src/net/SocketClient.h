#pragma once
// SocketClient: the one TCP connection to the game server.
//
// The main thread calls SendConnect, SendMessage / SessionSend and Close; connect, read and write
// completions run on one I/O thread owned by the client and only queue events for the main thread
// (NetWorkManager::AddEvent). The socket itself is touched only on the I/O thread.
//
//   closed --SendConnect--> connecting --connected: 101--> connected --read error/bad frame: 102--> closed
//                                |                             |
//                                +-- set-up or connect fails --+-- peer closes: 103 --> closed
//
// Every connection has a generation. Close() (and SendConnect, which closes first) ends the current
// generation under the client's lock; a completion of an older connection finds its generation
// ended and queues nothing, so once Close() has returned no event of that connection is queued and
// nothing of it reaches the next one.
//
// Writes: one write in flight at a time, the others wait in arrival order, so frames never interleave.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace tessary {

class ByteBuffer;

class SocketClient {
public:
    static constexpr std::size_t MAX_READ = 8192;

    struct ServerAddress {
        std::string host;
        std::int32_t port = 0;
    };

    SocketClient();
    ~SocketClient();
    SocketClient(const SocketClient&) = delete;
    SocketClient& operator=(const SocketClient&) = delete;

    // Closes any connection and connects to the configured server address (see SetServerSource).
    void SendConnect();
    // Connects to host:port (an IPv4 address in dotted or plain decimal form, else a name or an IPv6
    // address resolved by DNS).
    void ConnectServer(const std::string& host, std::int32_t port);
    // Frames and sends buffer.ToBytes(), then closes the buffer. Dropped when not connected.
    void SendMessage(ByteBuffer& buffer);
    // Frames and sends the bytes. Dropped when not connected.
    void SessionSend(const std::vector<std::uint8_t>& bytes);
    void Close();

    // True when `host`, split at "." without empty parts, has at least one part and every part is a
    // 32-bit integer.
    static bool CheckHostIsIPAddress(const std::string& host);

    // Where SendConnect finds the server (the boot component installs ApplicationConst's fields).
    static void SetServerSource(std::function<ServerAddress()> source);
    // The longest frame accepted from the server, its 4 length bytes included (default 16 MiB).
    static void SetMaxFrameLength(std::uint32_t bytes);
    static std::uint32_t MaxFrameLength();

    // Whether a connection is established (any thread; for tests and tools).
    bool IsConnected() const;

private:
    struct Impl;
    struct Connection;
    std::unique_ptr<Impl> impl_;
};

}  // namespace tessary

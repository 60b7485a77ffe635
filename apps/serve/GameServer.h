#pragma once
// GameServer: the sample game server on loopback, speaking the client's framed TCP protocol
// (docs/protocol.md): login, echo, a server push after login, and broadcasts to every logged-in
// client. It serves hundreds of clients on one I/O thread and drops a client that sends a bad frame
// or message, stays silent too long before logging in, or reads too slowly; other clients go on.
#include <cstddef>
#include <memory>
#include <string>

namespace tessary {

class GameServer {
public:
    GameServer();
    ~GameServer();
    GameServer(const GameServer&) = delete;
    GameServer& operator=(const GameServer&) = delete;

    // Listens on 127.0.0.1:port (0 picks a free port). False with `error` when it cannot.
    bool Start(int port, std::string& error);
    void Stop();
    int Port() const;
    // Connected clients, logged in or not.
    std::size_t SessionCount() const;
    // One log line per login and per dropped client.
    void SetVerbose(bool verbose);

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace tessary

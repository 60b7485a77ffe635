// [serve] The sample game server: the protocol with the client's own message buffer, 200 clients
// at once, and clients that send garbage or vanish while others go on.
#include <gtest/gtest.h>

#include <asio.hpp>
#include <chrono>
#include <random>
#include <thread>

#include "GameMessages.h"
#include "GameServer.h"
#include "net/ByteBuffer.h"
#include "net/NetWorkManager.h"
#include "net/SocketClient.h"

namespace tessary::test {
namespace {

using Bytes = std::vector<std::uint8_t>;
using asio::ip::tcp;

// Puts a four-byte length in front, highest byte first. The length counts itself: a body of 2
// bytes gives 0, 0, 0, 6.
Bytes Frame(const Bytes& body) {
    const std::uint32_t n = static_cast<std::uint32_t>(body.size() + 4);
    Bytes out{static_cast<std::uint8_t>(n >> 24), static_cast<std::uint8_t>(n >> 16), static_cast<std::uint8_t>(n >> 8),
              static_cast<std::uint8_t>(n)};
    out.insert(out.end(), body.begin(), body.end());
    return out;
}

// A blocking client that speaks the protocol with the client's ByteBuffer encodings.
class Player {
public:
    Player(asio::io_context& io, int port) : socket_(io) {
        socket_.connect(tcp::endpoint(asio::ip::address_v4::loopback(), static_cast<std::uint16_t>(port)));
    }
    // Before login the body goes out plain. Once a token is held, its first six bytes are
    // scrambled and the key byte is put in front, inside the length that Frame counts.
    void Send(ByteBuffer& message) {
        Bytes body = message.ToBytes();
        if (!token_.empty()) {
            // The key is the offset into the token where six bytes are taken, so the token must be
            // longer than 6 bytes. With 16 bytes the keys run from 0 to 9 and then repeat, and key
            // 9 uses bytes 9 to 14.
            const std::uint8_t key = static_cast<std::uint8_t>(next_++ % (token_.size() - 6));
            for (std::size_t i = 0; i < 6 && i < body.size(); ++i) body[i] ^= token_[key + i];
            // Inserted after the XOR, so the key itself stays readable for the server. Inserting
            // it earlier would scramble it and shift the body by one.
            body.insert(body.begin(), key);
        }
        asio::write(socket_, asio::buffer(Frame(body)));
    }
    // Skips both framing and scrambling, which lets a test send broken frames.
    void SendRaw(const Bytes& bytes) { asio::write(socket_, asio::buffer(bytes)); }
    // The next message (empty when the server closed the connection).
    std::shared_ptr<ByteBuffer> Receive() {
        std::uint8_t length[4];
        asio::error_code ec;
        // Blocks until all four bytes are there or the connection ends. Any error, a reset as well
        // as an orderly close, gives the null result.
        asio::read(socket_, asio::buffer(length), ec);
        if (ec) return nullptr;
        // Takes off the four length bytes already read: 0, 0, 0, 10 leaves a body of 6. The body
        // is used as it arrives, since only messages to the server are scrambled.
        const std::size_t n = (std::size_t{length[0]} << 24 | std::size_t{length[1]} << 16 | std::size_t{length[2]} << 8 | length[3]) - 4;
        Bytes body(n);
        asio::read(socket_, asio::buffer(body), ec);
        if (ec) return nullptr;
        return std::make_shared<ByteBuffer>(std::move(body));
    }
    // Returns the player's id, or -1 if either answer is not the expected one. It also takes the
    // welcome push off the stream, so the next Receive gets the answer to whatever is sent next.
    std::int32_t Login(const std::string& name) {
        ByteBuffer login;
        login.WriteShort(game::kLogin);
        login.WriteString(name);
        Send(login);
        auto reply = Receive();
        if (!reply || reply->ReadShort() != game::kLogin) return -1;
        const std::int32_t id = reply->ReadInt();
        // Read only to move past it, as the token comes after this number.
        reply->ReadInt();
        // Set only after the login was sent, because a held token makes Send scramble.
        token_ = reply->ReadBytes();
        auto push = Receive();
        if (!push || push->ReadShort() != game::kPush || push->ReadString() != "welcome, " + name) return -1;
        return id;
    }
    tcp::socket& socket() { return socket_; }

private:
    tcp::socket socket_;
    Bytes token_;
    unsigned next_ = 0;
};

// The fields are written in the order in which the tests read them back from the reply.
ByteBuffer Echo(std::int32_t seq, const std::string& text, double value) {
    ByteBuffer b;
    b.WriteShort(game::kEcho);
    b.WriteInt(seq);
    b.WriteString(text);
    b.WriteDouble(value);
    return b;
}

class GameServerTest : public ::testing::Test {
protected:
    GameServerTest() {
        std::string error;
        // Port 0 lets the system choose a free port, which the tests then ask for with Port().
        EXPECT_TRUE(server.Start(0, error)) << error;
    }
    GameServer server;
    asio::io_context io;
};

TEST_F(GameServerTest, TwoHundredPlayersLogInEchoAndAllReceiveABroadcast) {
    std::vector<std::unique_ptr<Player>> players;
    std::vector<std::int32_t> ids;
    // All connections are opened before the first login, so the server really holds 200 at once.
    for (int i = 0; i < 200; ++i) players.push_back(std::make_unique<Player>(io, server.Port()));
    for (int i = 0; i < 200; ++i) {
        ids.push_back(players[i]->Login("p" + std::to_string(i)));
        ASSERT_GT(ids.back(), 0) << i;
    }
    EXPECT_EQ(server.SessionCount(), 200u);
    for (int i = 0; i < 200; ++i) {
        // The length 8 is given because the text contains a zero byte, where a plain C string
        // would end. The quarter is exact in binary, so the doubles can be compared for equality.
        ByteBuffer echo = Echo(i, std::string("h\xC3\xA9\0llo ", 8) + std::to_string(i), i + 0.25);
        players[i]->Send(echo);
    }
    // Reading starts only after all 200 echoes were sent. It also empties every stream, so the
    // broadcast is the next message each player gets.
    for (int i = 0; i < 200; ++i) {
        auto reply = players[i]->Receive();
        ASSERT_TRUE(reply) << i;
        EXPECT_EQ(reply->ReadShort(), game::kEcho);
        EXPECT_EQ(reply->ReadInt(), i);
        EXPECT_EQ(reply->ReadString(), std::string("h\xC3\xA9\0llo ", 8) + std::to_string(i));
        EXPECT_EQ(reply->ReadDouble(), i + 0.25);
    }
    ByteBuffer shout;
    shout.WriteShort(game::kBroadcast);
    shout.WriteString("hello everyone");
    players[17]->Send(shout);
    // Includes player 17: the sender receives its own broadcast.
    for (int i = 0; i < 200; ++i) {
        auto message = players[i]->Receive();
        ASSERT_TRUE(message) << i;
        EXPECT_EQ(message->ReadShort(), game::kBroadcastMessage);
        EXPECT_EQ(message->ReadInt(), ids[17]);
        EXPECT_EQ(message->ReadString(), "p17");
        EXPECT_EQ(message->ReadString(), "hello everyone");
    }
}

TEST_F(GameServerTest, GarbageAndVanishingClientsAreDroppedWhileOthersGoOn) {
    Player good(io, server.Port());
    ASSERT_GT(good.Login("steady"), 0);
    // A fixed seed gives the same junk bytes on each run.
    std::mt19937 random(5);
    struct Case {
        const char* name;
        std::function<void(Player&)> act;
        bool errorReply;
    };
    // FF FF FF F0 is -16 as a signed 32-bit number. The last row announces 40 bytes but sends only
    // 2 of the 36 in the body and then closes, so no reply can be expected.
    const Case cases[] = {
        {"a negative length", [](Player& p) { p.SendRaw({0xFF, 0xFF, 0xFF, 0xF0, 1, 2}); }, true},
        {"a length above the server's limit", [](Player& p) { p.SendRaw({0x10, 0, 0, 0}); }, true},
        {"an unknown message", [](Player& p) { p.SendRaw(Frame({0x12, 0x34})); }, true},
        {"echo before login", [](Player& p) { ByteBuffer e = Echo(1, "x", 1); p.Send(e); }, true},
        {"a login name that runs past the body", [](Player& p) { p.SendRaw(Frame({0, 1, 0xFF, 0})); }, true},
        {"random bytes",
         [&random](Player& p) {
             Bytes junk(3000);
             for (auto& b : junk) b = static_cast<std::uint8_t>(random());
             junk[0] = 0x7F;  // a huge length
             p.SendRaw(junk);
         },
         true},
        {"half a frame, then gone", [](Player& p) { p.SendRaw({0, 0, 0, 40, 0, 1}); p.socket().close(); }, false},
    };
    for (const Case& c : cases) {
        Player bad(io, server.Port());
        c.act(bad);
        if (c.errorReply) {
            auto reply = bad.Receive();
            ASSERT_TRUE(reply) << c.name;
            EXPECT_EQ(reply->ReadShort(), game::kError) << c.name;
            EXPECT_FALSE(reply->ReadString().empty()) << c.name;
            EXPECT_FALSE(bad.Receive()) << c.name << ": the server closes after the error";
        }
        // The steady player is still served.
        ByteBuffer echo = Echo(7, c.name, 1.5);
        // The answer has to reach the steady player after each bad client, so a row that harms the
        // server is named at once.
        good.Send(echo);
        auto reply = good.Receive();
        ASSERT_TRUE(reply) << c.name;
        EXPECT_EQ(reply->ReadShort(), game::kEcho);
        EXPECT_EQ(reply->ReadInt(), 7);
    }
    // The server notices closed connections in its own time, so this waits up to 100 times 10 ms.
    // The one session left is the steady player's.
    for (int i = 0; i < 100 && server.SessionCount() != 1; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_EQ(server.SessionCount(), 1u);
}

TEST_F(GameServerTest, TheFrameworksSocketClientLogsInAndEchoesWithTheScramble) {
    // The event queue and the token are shared by the whole process, so the test empties the queue
    // at the start and clears both at the end.
    NetWorkManager::ClearEvents();
    SocketClient client;
    client.ConnectServer("127.0.0.1", server.Port());
    // Polls for up to about 5 seconds. On a timeout it returns a default event, which the key
    // checks of the callers are there to catch.
    auto next = [] {
        SocketEvent event;
        for (int i = 0; i < 5000; ++i) {
            if (NetWorkManager::TakeEvent(event)) return event;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return event;
    };
    ASSERT_EQ(next().Key, 101);
    ByteBuffer login;
    login.WriteShort(game::kLogin);
    login.WriteString("native");
    client.SendMessage(login);
    SocketEvent reply = next();
    ASSERT_EQ(reply.Key, 104);
    ASSERT_EQ(reply.Value->ReadShort(), game::kLogin);
    reply.Value->ReadInt();
    reply.Value->ReadInt();
    // Has to come before the first ToEncrypt, which is given no token of its own.
    ByteBuffer::SetToken(reply.Value->ReadBytes());
    // Takes the welcome push, so that the first event in the loop is the echo.
    ASSERT_EQ(next().Value->ReadShort(), game::kPush);
    for (int i = 0; i < 3; ++i) {
        ByteBuffer echo = Echo(40 + i, "scrambled", -0.5);
        // Unlike Player, this client scrambles only when asked, and that must happen before
        // sending. The fields coming back intact show that the server undid it.
        echo.ToEncrypt();
        client.SendMessage(echo);
        SocketEvent back = next();
        ASSERT_EQ(back.Key, 104);
        EXPECT_EQ(back.Value->ReadShort(), game::kEcho);
        EXPECT_EQ(back.Value->ReadInt(), 40 + i);
        EXPECT_EQ(back.Value->ReadString(), "scrambled");
        EXPECT_EQ(back.Value->ReadDouble(), -0.5);
    }
    ByteBuffer::ClearToken();
    client.Close();
    NetWorkManager::ClearEvents();
}

}  // namespace
}  // namespace tessary::test

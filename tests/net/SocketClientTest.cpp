// [net] SocketClient against a loopback peer: connect, frames both ways, bad frames, the peer
// leaving, set-up failures, address families, and closing or reconnecting while the I/O thread works.
#include <gtest/gtest.h>

#include <atomic>
#include <random>

#include "LoopbackPeer.h"
#include "net/ByteBuffer.h"
#include "net/SocketClient.h"
#include "platform/log/LogSinks.h"

namespace tessary::test {
namespace {

// No NetWorkManager object exists here, so nothing dispatches the events. They stay in the static
// queue until a test takes them with TakeEvents(), which is why the queue is cleared before and
// after each test.
class SocketClientTest : public ::testing::Test {
protected:
    SocketClientTest() { NetWorkManager::ClearEvents(); }
    ~SocketClientTest() override {
        // The limit is static and one test lowers it to 1024, so 16 MiB is put back for whichever
        // test runs next.
        SocketClient::SetMaxFrameLength(16u * 1024 * 1024);
        NetWorkManager::ClearEvents();
    }
    // Connects the client to the peer and takes event 101.
    void Connect(LoopbackPeer& peer, const std::string& host = "127.0.0.1") {
        client.ConnectServer(host, peer.port());
        ASSERT_TRUE(peer.Accept());
        // The connect event is taken here so that the counts in the tests start with their own
        // events.
        const auto events = TakeEvents(1);
        ASSERT_EQ(events.size(), 1u);
        ASSERT_EQ(events[0].Key, 101);
        EXPECT_EQ(Body(events[0]), Bytes{});
    }

    // Declared before the client, so the capture is destroyed after it and still sees what the
    // client logs while shutting down.
    ScopedLogCapture log;
    SocketClient client;
};

TEST_F(SocketClientTest, ReceivedFramesAreQueuedInOrderHoweverTheyAreSplit) {
    LoopbackPeer peer;
    Connect(peer);
    EXPECT_TRUE(log->Contains(LogLevel::Info, "BeginConnect!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!"));
    EXPECT_TRUE(client.IsConnected());
    peer.Write({0, 0, 0, 7, 0x41, 0x42, 0x43});
    auto events = TakeEvents(1);
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].Key, 104);
    EXPECT_EQ(Body(events[0]), (Bytes{0x41, 0x42, 0x43}));

    // A frame over three writes, then an empty body, then two frames in one write.
    peer.Write({0, 0});
    // The pause gives the I/O thread time to take in the part just written. Without it the empty
    // queue checked next would prove nothing.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_EQ(NetWorkManager::PendingEvents(), 0u);
    peer.Write({0, 7, 1});
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_EQ(NetWorkManager::PendingEvents(), 0u);
    // Completes the frame begun above: 0, 0 | 0, 7, 1 | 2, 3 is a length of 7 and the body {1, 2,
    // 3}.
    peer.Write({2, 3});
    peer.Write({0, 0, 0, 4});
    Bytes two = Frame({9});
    const Bytes second = Frame(Bytes(20000, 5));  // longer than one read
    two.insert(two.end(), second.begin(), second.end());
    peer.Write(two);
    events = TakeEvents(4);
    ASSERT_EQ(events.size(), 4u);
    EXPECT_EQ(Body(events[0]), (Bytes{1, 2, 3}));
    EXPECT_EQ(Body(events[1]), Bytes{}) << "an empty body arrives as soon as its length does";
    EXPECT_EQ(Body(events[2]), Bytes{9});
    EXPECT_EQ(Body(events[3]), Bytes(20000, 5));
}

TEST_F(SocketClientTest, EachMessageOfOneReadIsItsOwnBufferAndOutlivesTheOthers) {
    LoopbackPeer peer;
    Connect(peer);
    Bytes burst;
    for (std::uint8_t i = 0; i < 200; ++i) {
        // The body is a string of two bytes, i and a zero, behind its two-byte length, followed by
        // 0xFF. The zero shows that strings go by their length and do not end at a zero byte,
        // which is why the expected strings are built with an explicit size.
        const Bytes frame = Frame({0, 2, i, 0, 0xFF});
        burst.insert(burst.end(), frame.begin(), frame.end());
    }
    peer.Write(burst);
    std::vector<SocketEvent> events = TakeEvents(200);
    ASSERT_EQ(events.size(), 200u);
    // Reading one buffer moves no other's position.
    EXPECT_EQ(events[7].Value->ReadString(), std::string("\x07\0", 2));
    // All five bytes (2 of length, 2 of text, 1 behind) are still unread here, although the
    // neighbour from the same burst has been read.
    EXPECT_EQ(events[8].Value->Remaining(), 5u);
    // One buffer kept by a script after the others, the connection and the client are gone.
    std::shared_ptr<ByteBuffer> kept = events[150].Value;
    events.clear();
    client.Close();
    // Event 150 carries i = 150, which is 0x96.
    EXPECT_EQ(kept->ReadString(), std::string("\x96\0", 2));
    EXPECT_EQ(kept->ReadByte(), 0xFF);
    EXPECT_EQ(kept->Remaining(), 0u);
}

TEST_F(SocketClientTest, SentMessagesAreFramedAndNeverInterleave) {
    LoopbackPeer peer;
    Connect(peer);
    ByteBuffer three;
    three.WriteBuffer(LuaByteBuffer({0x61, 0x62, 0x63}));
    client.SendMessage(three);
    // SendMessage() closes the buffer it is given, so a message has to be built anew for each
    // send.
    EXPECT_TRUE(three.IsClosed());
    EXPECT_EQ(peer.Read(7), (Bytes{0, 0, 0, 7, 0x61, 0x62, 0x63}));

    // Many writes issued at once, some large: they arrive whole and in order.
    std::vector<Bytes> sent;
    std::mt19937 random(7);
    for (int i = 0; i < 300; ++i) {
        // Six of the 300 bodies (i = 0, 50, up to 250) have 200000 bytes. The peer reads nothing
        // until all are issued, so later sends are made while earlier ones may still be under way.
        // Each body is filled with the low byte of i, so bytes from a neighbouring frame would
        // show.
        Bytes body(i % 50 == 0 ? 200000 : std::uniform_int_distribution<std::size_t>(0, 500)(random),
                   static_cast<std::uint8_t>(i));
        client.SessionSend(body);
        sent.push_back(std::move(body));
    }
    for (std::size_t i = 0; i < sent.size(); ++i) {
        const Bytes length = peer.Read(4);
        // Read() returns nothing if the connection ended, so the size is checked before the four
        // bytes are indexed.
        ASSERT_EQ(length.size(), 4u);
        // Puts the big-endian length together and takes off its own four bytes: 0, 3, 0x0D, 0x44
        // is 200004, a body of 200000.
        const std::size_t n = (std::size_t{length[0]} << 24 | std::size_t{length[1]} << 16 |
                               std::size_t{length[2]} << 8 | length[3]) - 4;
        ASSERT_EQ(n, sent[i].size()) << "frame " << i;
        ASSERT_EQ(peer.Read(n), sent[i]) << "frame " << i;
    }
}

TEST_F(SocketClientTest, AWriteWhileNotConnectedIsDropped) {
    client.SessionSend({1, 2, 3});
    ByteBuffer b;
    b.WriteInt(1);
    client.SendMessage(b);
    EXPECT_EQ(NetWorkManager::PendingEvents(), 0u);
    // Dropping is silent: neither an event nor an error in the log tells the caller about it.
    EXPECT_EQ(log->Count(LogLevel::Error), 0u);
}

TEST_F(SocketClientTest, AnInvalidLengthFieldEndsTheConnectionWithEvent102) {
    struct Case {
        const char* name;
        Bytes lengthField;
    };
    const Case cases[] = {
        {"zero", {0, 0, 0, 0}},
        {"below four", {0, 0, 0, 2}},
        {"negative", {0x80, 0, 0, 0}},
        {"above the limit", {0, 0, 4, 1}},
    };
    // The last case announces 0x401, or 1025, one byte more than this limit.
    SocketClient::SetMaxFrameLength(1024);
    // The same client connects again for each case, so a connection ended by event 102 must leave
    // it usable without a call to Close().
    for (const Case& c : cases) {
        LoopbackPeer peer;
        Connect(peer);
        // A good frame goes out in the same write as the bad length, so its 104 has to be queued
        // before the 102.
        Bytes bytes = Frame({1});
        bytes.insert(bytes.end(), c.lengthField.begin(), c.lengthField.end());
        peer.Write(bytes);
        const auto events = TakeEvents(2);
        ASSERT_EQ(events.size(), 2u) << c.name;
        EXPECT_EQ(events[0].Key, 104) << c.name;
        EXPECT_EQ(events[1].Key, 102) << c.name;
        EXPECT_EQ(Body(events[1]), (Bytes{0, 102})) << c.name;
        EXPECT_TRUE(log->Contains(LogLevel::Error, "=======DisType.Exception============= msg == ")) << c.name;
        // This read blocks until the client's end is gone, which shows that the client really
        // closes its socket and does not just stop reading.
        EXPECT_TRUE(peer.SeesEnd()) << c.name;
        EXPECT_FALSE(client.IsConnected()) << c.name;
    }
}

TEST_F(SocketClientTest, APeerThatLeavesEndsTheConnectionWithEvent103) {
    LoopbackPeer peer;
    Connect(peer);
    // A length of 9 announces five body bytes but only one is sent. The fragment must not come out
    // as a 104 event, so 103 is the first event taken.
    peer.Write({0, 0, 0, 9, 1});  // a frame cut short by the peer leaving
    peer.Close();
    const auto events = TakeEvents(1);
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].Key, 103);
    EXPECT_EQ(Body(events[0]), (Bytes{0, 103}));
    EXPECT_TRUE(log->Contains(LogLevel::Info, "bytesRead < 1===================="));
    EXPECT_FALSE(client.IsConnected());
}

TEST_F(SocketClientTest, SetUpFailuresQueue103) {
    // A port nobody listens on: bind one, then free it.
    int refusedPort = 0;
    {
        // The system picks the free port, and the end of this block closes the listener, so a
        // connection to that port is refused.
        LoopbackPeer gone;
        refusedPort = gone.port();
    }
    struct Case {
        const char* name;
        std::string host;
        int port;
    };
    // The cases fail at different stages, such as the address, the name lookup or the connection
    // itself, yet each must report 103 and not 102.
    const Case cases[] = {
        {"refused", "127.0.0.1", refusedPort},
        {"not an address although all parts are numbers", "1.2.3.4.5", 80},
        {"a negative part", "-1", 80},
        {"a name that does not resolve", "no-such-host.invalid", 80},
        {"a port out of range", "127.0.0.1", 70000},
        {"an empty host", "", 80},
    };
    for (const Case& c : cases) {
        client.ConnectServer(c.host, c.port);
        // A lookup for a name that does not exist can be slow, so the wait is longer than the
        // usual 10 s.
        const auto events = TakeEvents(1, std::chrono::seconds(30));
        ASSERT_EQ(events.size(), 1u) << c.name;
        EXPECT_EQ(events[0].Key, 103) << c.name;
        EXPECT_TRUE(log->Contains(LogLevel::Error, "OnConnect")) << c.name;
        EXPECT_FALSE(client.IsConnected()) << c.name;
    }
}

TEST_F(SocketClientTest, WhatCountsAsAnIPv4Address) {
    // The rule is looser than four dotted numbers. Empty parts are accepted beside a number (10..1
    // and 1.2.3.4.) but not alone, and a minus sign passes. A single number passes too, though
    // 99999999999, which does not fit in 32 bits, is refused.
    const std::pair<const char*, bool> cases[] = {
        {"127.0.0.1", true}, {"2130706433", true}, {"10..1", true},  {"-1", true},
        {"localhost", false}, {"::1", false},      {"1.2.x.4", false}, {"", false},
        {"...", false},      {"99999999999", false}, {"1.2.3.4.", true},
    };
    for (const auto& [host, expected] : cases) EXPECT_EQ(SocketClient::CheckHostIsIPAddress(host), expected) << host;
}

TEST_F(SocketClientTest, AddressesConnectInTheirOwnFamily) {
    {
        LoopbackPeer peer;
        // 2130706433 is 0x7F000001, whose four bytes are 127, 0, 0 and 1.
        Connect(peer, "2130706433");  // 127.0.0.1 as one decimal number
        client.Close();
    }
    // A host name takes the family of its first resolved address.
    asio::io_context io;
    asio::ip::tcp::resolver resolver(io);
    asio::error_code ec;
    const auto results = resolver.resolve("localhost", "0", ec);
    ASSERT_FALSE(ec) << ec.message();
    {
        LoopbackPeer peer(results.begin()->endpoint().address());
        Connect(peer, "localhost");
        client.Close();
    }
    // The constructor throws when ::1 cannot be bound, which skips the rest of the test instead of
    // failing it. The optional keeps the peer alive beyond the try block.
    std::optional<LoopbackPeer> v6;
    try {
        v6.emplace(asio::ip::address_v6::loopback());
    } catch (const std::exception&) {
        GTEST_SKIP() << "no IPv6 loopback here";
    }
    Connect(*v6, "::1");
}

TEST_F(SocketClientTest, AfterCloseNothingOfTheOldConnectionIsQueuedOrReachesTheNextOne) {
    LoopbackPeer first;
    Connect(first);
    // The first peer keeps sending frames of 0xAA.
    std::atomic<bool> stop{false};
    std::thread flood([&] {
        const Bytes frame = Frame(Bytes(100, 0xAA));
        Bytes burst;
        for (int i = 0; i < 50; ++i) burst.insert(burst.end(), frame.begin(), frame.end());
        asio::error_code ec;
        while (!stop && !ec) asio::write(first.socket(), asio::buffer(burst), ec);
    });
    // Twenty events show that the flood is running, so Close() comes in the middle of receiving.
    ASSERT_EQ(TakeEvents(20).size(), 20u);
    client.Close();
    // Whatever was queued before Close() stays; nothing is added after it.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    NetWorkManager::ClearEvents();
    // By now the events queued before Close() are gone, so whatever turns up during this pause was
    // added after it.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_EQ(NetWorkManager::PendingEvents(), 0u);
    // The client no longer reads, so the flood may be stuck in a blocking write. Setting stop
    // first keeps the loop from starting another, Unblock() ends the current one, and the socket
    // object is closed only after the join, when no other thread uses it.
    stop = true;
    first.Unblock();
    flood.join();
    first.Close();

    LoopbackPeer second;
    // Reuses the same client. Any rest of a 0xAA frame kept from the first peer would stand before
    // the new five-byte frame and spoil its length.
    Connect(second);
    second.Write(Frame({0x0B}));
    const auto events = TakeEvents(1);
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].Key, 104);
    EXPECT_EQ(Body(events[0]), Bytes{0x0B}) << "the new connection starts from an empty stream";
    // Leaves time for a stray event of the old connection to show up behind the expected one.
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    EXPECT_EQ(NetWorkManager::PendingEvents(), 0u);
}

TEST_F(SocketClientTest, ClosingAndReconnectingWhileCompletionsRunIsSafe) {
    LoopbackPeer peer;
    std::mt19937 random(99);
    for (int round = 0; round < 15; ++round) {
        // Connects directly and not through Connect(), so event 101 is not awaited. The sends and
        // Close() below may therefore run before the client has noticed that it is connected.
        client.ConnectServer("127.0.0.1", peer.port());
        ASSERT_TRUE(peer.Accept());
        std::atomic<bool> stop{false};
        std::thread flood([&] {
            const Bytes frame = Frame(Bytes(60, 1));
            Bytes burst;
            for (int i = 0; i < 100; ++i) burst.insert(burst.end(), frame.begin(), frame.end());
            asio::error_code ec;
            while (!stop && !ec) asio::write(peer.socket(), asio::buffer(burst), ec);
        });
        // Sends go out while frames pour in, so both reads and writes can be pending when Close()
        // is called.
        for (int i = 0; i < 20; ++i) client.SessionSend(Bytes(100, 2));
        // A pause of 0 to 3 ms moves Close() to a different point of the traffic in each round.
        std::this_thread::sleep_for(std::chrono::microseconds(std::uniform_int_distribution<int>(0, 3000)(random)));
        client.Close();
        stop = true;
        peer.Unblock();
        flood.join();
        // Closes the accepted connection but not the listener, so the next round connects to the
        // same port.
        peer.Close();
        // What a round queued depends on timing, so it is thrown away unchecked; the rounds only
        // have to end without a crash or a hang.
        NetWorkManager::ClearEvents();
    }
    EXPECT_FALSE(client.IsConnected());
}

}  // namespace
}  // namespace tessary::test

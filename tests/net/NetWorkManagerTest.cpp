// NetWorkManager: the locked event queue and its per-frame dispatch to Network.OnSocket().
#include <gtest/gtest.h>

#include <deque>
#include <thread>
#include <vector>

#include "LoopbackPeer.h"
#include "net/SocketClient.h"
#include "script/ScriptHost.h"
#include "net/ByteBuffer.h"
#include "net/NetTypes.h"
#include "net/NetWorkManager.h"
#include "platform/log/LogSinks.h"
#include "platform/reflect/ClassRegistry.h"
#include "platform/scene/World.h"

namespace tessary::test {
namespace {

// Lets the test scripts read the id of the pair being dispatched.
struct NetProbe {
    // Gives -1 while there is no manager, a value that none of the dispatched test events uses as
    // its id.
    static int CurrentId() {
        NetWorkManager* manager = NetWorkManager::GetInstance();
        return manager ? manager->mBuffValue.Key : -1;
    }
};

// The event queue and the script environment are static and so shared by all tests in the process.
// The constructor starts both afresh and the destructor empties them again.
class NetWorkManagerTest : public ::testing::Test {
protected:
    NetWorkManagerTest() : world(std::make_shared<ManualClock>()), scope(world) {
        RegisterNetTypes();
        ClassRegistry::Instance().Register<NetProbe>(
            "NetProbe", [](ClassBuilder<NetProbe>& c) { c.StaticMethod("CurrentId", &NetProbe::CurrentId); });
        // Events left by an earlier test would otherwise be dispatched to this test's handler in
        // its first frame.
        NetWorkManager::ClearEvents();
        ScriptHost::env = std::make_shared<LuaEnv>();
        // The handler records the id before it may raise an error, so the failing event shows up
        // in seen as well. It clears failOn first, which limits the failure to one event.
        EXPECT_TRUE(ScriptHost::env
                        ->DoString("seen = {}\nNetwork = {}\n"
                                   "function Network.OnSocket()\n"
                                   "  local id = native.NetProbe.CurrentId()\n"
                                   "  table.insert(seen, id)\n"
                                   "  if id == failOn then failOn = nil; error('socket handler failed') end\n"
                                   "end")
                        .ok);
        manager = world.CreateObject("Main")->AddComponent<NetWorkManager>();
    }
    // This body runs before the members are destroyed, so the shared environment is released while
    // the world and its manager still exist.
    ~NetWorkManagerTest() override {
        NetWorkManager::ClearEvents();
        ScriptHost::env.reset();
    }
    // A script error is returned as text, so it appears in the failure message of the comparison
    // that called this.
    std::string Seen() {
        LuaResult r = ScriptHost::env->DoString("return table.concat(seen, ',')");
        return r.ok ? r.values[0].AsString() : r.error;
    }

    ScopedLogCapture log;
    World world;
    World::Scope scope;
    NetWorkManager* manager = nullptr;
};

// Batches added while part of the queue was taken: the array is compacted and refilled in place.
TEST(NetWorkManagerQueueTest, TakingAndAddingInTurnsKeepsEveryEventOnceInOrder) {
    // This test runs without the fixture and has to empty the shared queue itself.
    NetWorkManager::ClearEvents();
    // next is the key the next added event gets, expected the key the next taken event must have.
    // Their difference is therefore the number of events that should be pending.
    std::int32_t next = 0;
    std::int32_t expected = 0;
    const auto add = [&](int count) {
        std::vector<SocketEvent> batch;
        for (int i = 0; i < count; ++i) batch.push_back(SocketEvent{next++, nullptr});
        NetWorkManager::AddEvents(batch);
        // AddEvents() has to leave the caller's array empty, ready for the next batch.
        EXPECT_TRUE(batch.empty());
    };
    const auto take = [&](int count) {
        SocketEvent event;
        for (int i = 0; i < count; ++i) {
            ASSERT_TRUE(NetWorkManager::TakeEvent(event));
            ASSERT_EQ(event.Key, expected++);
        }
    };
    add(3000);
    take(2500);
    add(700);  // compacts: 2500 taken of 3000
    NetWorkManager::AddEvent(next++, nullptr);
    take(1);
    add(3);
    // 3000 + 700 + 1 + 3 events were added and 2500 + 1 taken, so next is 3704, expected is 2501
    // and 1203 must be pending.
    EXPECT_EQ(NetWorkManager::PendingEvents(), static_cast<std::size_t>(next - expected));
    std::deque<SocketEvent> rest;
    rest.push_back(SocketEvent{-1, nullptr});  // what the caller had stays first
    EXPECT_EQ(NetWorkManager::TakeAllEvents(rest), static_cast<std::size_t>(next - expected));
    ASSERT_EQ(rest.size(), static_cast<std::size_t>(next - expected) + 1);
    EXPECT_EQ(rest.front().Key, -1);
    // Runs through keys 2501 to 3703 and brings expected level with next, which the later take()
    // calls rely on.
    for (std::size_t i = 1; i < rest.size(); ++i) ASSERT_EQ(rest[i].Key, expected++);
    SocketEvent none;
    EXPECT_FALSE(NetWorkManager::TakeEvent(none));
    EXPECT_EQ(NetWorkManager::PendingEvents(), 0u);
    // The queue must go on working after TakeAllEvents() has emptied it.
    add(2);
    take(2);

    // Into an array: taken whole when the array is empty, appended after what it holds otherwise.
    std::vector<SocketEvent> batch;
    const std::int32_t first = next;
    add(3);
    EXPECT_EQ(NetWorkManager::TakeAllEvents(batch), 3u);
    // TakeAllEvents() bypasses the take helper, so expected is moved on by hand.
    expected += 3;
    add(2);
    take(1);
    EXPECT_EQ(NetWorkManager::TakeAllEvents(batch), 1u);
    ASSERT_EQ(batch.size(), 4u);
    for (std::int32_t i = 0; i < 3; ++i) EXPECT_EQ(batch[static_cast<std::size_t>(i)].Key, first + i);
    // Of the two events added last, first + 3 went to take(1). Only first + 4 was left to be
    // appended behind the three already in the array.
    EXPECT_EQ(batch[3].Key, first + 4);
    EXPECT_EQ(NetWorkManager::PendingEvents(), 0u);
    EXPECT_EQ(NetWorkManager::TakeAllEvents(batch), 0u);
}

// Each producer has its own thousand: thread 0 queues 1000 to 1049, thread 3 queues 4000 to 4049.
// The script can thus find the producer with id // 1000. How the threads interleave is left open.
TEST_F(NetWorkManagerTest, EventsQueuedByOtherThreadsAreAllDispatchedInTheNextFrameInOrder) {
    EXPECT_EQ(NetWorkManager::GetInstance(), manager);
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([t] {
            for (int i = 0; i < 50; ++i) NetWorkManager::AddEvent(1000 * (t + 1) + i, nullptr);
        });
    }
    // Joining first makes the count of 200 exact and ensures that nothing is added during the
    // frame.
    for (std::thread& thread : threads) thread.join();
    EXPECT_EQ(NetWorkManager::PendingEvents(), 200u);
    world.RunFrame(0.02);
    EXPECT_EQ(NetWorkManager::PendingEvents(), 0u);
    // Per producer, arrival order is kept.
    LuaResult r = ScriptHost::env->DoString(
        "local last = {}\n"
        "for _, id in ipairs(seen) do\n"
        "  local t = id // 1000\n"
        "  if last[t] and last[t] >= id then return false end\n"
        "  last[t] = id\n"
        "end\n"
        "return #seen");
    ASSERT_TRUE(r.ok) << r.error;
    // The script returns the count only if the ids of each producer kept rising; 4 threads with 50
    // events each make 200.
    EXPECT_EQ(r.values[0].AsInteger(), 200);
}

TEST_F(NetWorkManagerTest, AScriptErrorLeavesTheRestOfTheQueueForTheNextFrame) {
    ScriptHost::env->SetGlobal("failOn", 102);
    // 104 is queued before 103 on purpose, so that dispatch in order of arrival can be told from
    // dispatch by id.
    for (int id : {101, 102, 104, 103}) NetWorkManager::AddEvent(id, nullptr);
    world.RunFrame(0.02);
    EXPECT_EQ(Seen(), "101,102");
    EXPECT_TRUE(log->Contains(LogLevel::Error, "socket handler failed"));
    // The event whose handler failed is used up and not tried again; only 104 and 103 wait for the
    // next frame.
    EXPECT_EQ(NetWorkManager::PendingEvents(), 2u);
    world.RunFrame(0.02);
    EXPECT_EQ(Seen(), "101,102,104,103");
}

// mBuffValue and its Value are read in place: one userdata each for the whole session, always the
// event being dispatched (a handler that keeps them sees later events, not a copy of its own).
TEST_F(NetWorkManagerTest, TheDispatchedEventIsReadInPlace) {
    // rawequal compares identity, so a new userdata for the second event would trip the assert.
    // The handler would then stop before adding to got, and the comparison of the joined string
    // would fail.
    ASSERT_TRUE(ScriptHost::env
                    ->DoString("got = {}\n"
                               "function Network.OnSocket()\n"
                               "  local ev = native.NetWorkManager.GetInstance().mBuffValue\n"
                               "  if not keptEvent then keptEvent, keptBuffer = ev, ev.Value end\n"
                               "  assert(rawequal(ev, keptEvent) and rawequal(ev.Value, keptBuffer))\n"
                               "  table.insert(got, keptEvent.Key .. ':' .. keptBuffer:ReadShort())\n"
                               "end")
                    .ok);
    // The two bytes are one big-endian short, so {0, 7} reads as 7. The second event can only
    // yield 8 if keptBuffer has moved on to the new buffer.
    NetWorkManager::AddEvent(104, std::make_shared<ByteBuffer>(std::vector<std::uint8_t>{0, 7}));
    NetWorkManager::AddEvent(101, std::make_shared<ByteBuffer>(std::vector<std::uint8_t>{0, 8}));
    world.RunFrame(0.02);
    LuaResult r = ScriptHost::env->DoString("return table.concat(got, ',')");
    ASSERT_TRUE(r.ok) << r.error;
    EXPECT_EQ(r.values[0].AsString(), "104:7,101:8");
    // After the dispatch the kept references see the last event; without a buffer, Value is nil.
    NetWorkManager::AddEvent(103, nullptr);
    // The old handler would call ReadShort() for an event that has no buffer, so an empty one
    // takes its place for this frame.
    ScriptHost::env->DoString("function Network.OnSocket() end");
    world.RunFrame(0.02);
    // keptBuffer is still a userdata on the script side and not nil, so its missing target is
    // asked for with native.IsNull.
    r = ScriptHost::env->DoString("return keptEvent.Key, keptEvent.Value == nil, native.IsNull(keptBuffer)");
    ASSERT_TRUE(r.ok) << r.error;
    EXPECT_EQ(r.values[0].AsInteger(), 103);
    EXPECT_TRUE(r.values[1].AsBool());
    EXPECT_TRUE(r.values[2].AsBool());
}

TEST_F(NetWorkManagerTest, TheInstanceIsNullOnceDestroyed) {
    ASSERT_TRUE(ScriptHost::env->DoString("assert(native.NetWorkManager.GetInstance() ~= nil)").ok);
    // The fixture's manager pointer is not used after this; the instance is looked up again
    // through GetInstance(), in C++ and from the script.
    DestroyImmediate(manager);
    EXPECT_EQ(NetWorkManager::GetInstance(), nullptr);
    LuaResult r = ScriptHost::env->DoString("return native.NetWorkManager.GetInstance() == nil");
    ASSERT_TRUE(r.ok) << r.error;
    EXPECT_TRUE(r.values[0].AsBool());
}

TEST_F(NetWorkManagerTest, CallMethodRunsAChunkAndReturnsItsResults) {
    LuaResult r = manager->CallMethod("return 1 + 2, 'x'");
    ASSERT_TRUE(r.ok);
    ASSERT_EQ(r.values.size(), 2u);
    EXPECT_EQ(r.values[0].AsInteger(), 3);
    // An error inside the chunk comes back as a result that is not ok, not as a C++ exception.
    EXPECT_FALSE(manager->CallMethod("error('nope')").ok);
}

TEST_F(NetWorkManagerTest, ScriptsConnectReceiveInArrivalOrderAndAnswer) {
    LoopbackPeer peer;
    const int port = peer.port();
    // The source is static and is asked for the address when the script calls SendConnect(). The
    // lambda holds its own copy of the port.
    SocketClient::SetServerSource([port] { return SocketClient::ServerAddress{"127.0.0.1", port}; });
    // For a 104 event the handler reads a number and a string and answers with the number doubled.
    // For others it notes the key and the second payload byte, or '-' when the payload is shorter.
    // A connect event thus gives 101:- and a closed one, with payload {0, 103}, gives 103:103.
    ASSERT_TRUE(ScriptHost::env
                    ->DoString("got = {}\n"
                               "function Network.OnSocket()\n"
                               "  local mgr = native.NetWorkManager.GetInstance()\n"
                               "  local ev = mgr.mBuffValue\n"
                               "  if ev.Key == 104 then\n"
                               "    local b = ev.Value\n"
                               "    local n, s = b:ReadInt(), b:ReadString()\n"
                               "    table.insert(got, n .. '=' .. s)\n"
                               "    local reply = native.ByteBuffer()\n"
                               "    reply:WriteInt(n * 2)\n"
                               "    mgr:SendMessage(reply)\n"
                               "  else\n"
                               "    table.insert(got, tostring(ev.Key) .. ':' .. (ev.Value:ToBytes():byte(2) or '-'))\n"
                               "  end\n"
                               "end\n"
                               "native.NetWorkManager.GetInstance():SendConnect()")
                    .ok);
    ASSERT_TRUE(peer.Accept());
    // Frames of one write, then the peer leaves: all are queued on the I/O thread before the frame runs.
    Bytes stream;
    for (int i = 1; i <= 5; ++i) {
        // The body is a four-byte number, a two-byte string length and two characters. For i = 3
        // the handler reads 3 and "a3" and notes 3=a3.
        const Bytes frame = Frame({0, 0, 0, static_cast<std::uint8_t>(i), 0, 2, 'a', static_cast<std::uint8_t>('0' + i)});
        stream.insert(stream.end(), frame.begin(), frame.end());
    }
    peer.Write(stream);
    // Waits for six events, the connect event and five frames. Nothing is dispatched while
    // polling, because that happens in RunFrame().
    for (int i = 0; i < 5000 && NetWorkManager::PendingEvents() < 6; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    ASSERT_EQ(NetWorkManager::PendingEvents(), 6u);
    world.RunFrame(0.02);
    LuaResult r = ScriptHost::env->DoString("return table.concat(got, ',')");
    ASSERT_TRUE(r.ok) << r.error;
    EXPECT_EQ(r.values[0].AsString(), "101:-,1=a1,2=a2,3=a3,4=a4,5=a5");
    // Each reply is a frame of eight bytes, four of length and four of number. Reading them in
    // sequence also shows that the answers left in the order the frames came in.
    for (int i = 1; i <= 5; ++i) EXPECT_EQ(peer.Read(8), (Bytes{0, 0, 0, 8, 0, 0, 0, static_cast<std::uint8_t>(2 * i)}));
    peer.Close();
    for (int i = 0; i < 5000 && NetWorkManager::PendingEvents() < 1; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    world.RunFrame(0.02);
    r = ScriptHost::env->DoString("return got[#got]");
    EXPECT_EQ(r.values[0].AsString(), "103:103");
    // The source outlives this test, so it is taken away again before another test could connect
    // to this peer's port.
    SocketClient::SetServerSource(nullptr);
}

}  // namespace
}  // namespace tessary::test

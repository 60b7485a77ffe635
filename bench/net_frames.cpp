// Game-server frames over loopback from a plain asio sender: frames decoded per second by the
// socket client (reassembly, one message buffer per frame, the locked event queue) against a plain
// asio reader that only cuts the frames and copies each body out, in the same iteration; and frames
// dispatched to a Lua handler that reads two fields. Goals: decode >= 10 M frames/s and >= 0.8x the
// plain reader; dispatch >= 1 M frames/s.
//
// The argument is the frame size in bytes, its 4 length bytes included (32 or 256).
#include <benchmark/benchmark.h>

#include <asio.hpp>
#include <chrono>
#include <thread>
#include <vector>

#include "net/ByteBuffer.h"
#include "net/NetTypes.h"
#include "net/NetWorkManager.h"
#include "net/SocketClient.h"
#include "platform/log/Log.h"
#include "platform/scene/World.h"
#include "script/ScriptHost.h"

namespace {

using namespace tessary;
using asio::ip::tcp;
using Clock = std::chrono::steady_clock;

constexpr std::size_t kFrames = 2'000'000;

// kFrames frames of `size` bytes: a short id, an int, then filler.
std::vector<std::uint8_t> Stream(std::size_t size) {
    std::vector<std::uint8_t> frame(size, 0x5A);
    const std::uint32_t n = static_cast<std::uint32_t>(size);
    frame[0] = static_cast<std::uint8_t>(n >> 24), frame[1] = static_cast<std::uint8_t>(n >> 16);
    frame[2] = static_cast<std::uint8_t>(n >> 8), frame[3] = static_cast<std::uint8_t>(n);
    frame[4] = 0, frame[5] = 7, frame[6] = 0, frame[7] = 0, frame[8] = 1, frame[9] = 2;
    std::vector<std::uint8_t> stream;
    stream.reserve(size * kFrames);
    for (std::size_t i = 0; i < kFrames; ++i) stream.insert(stream.end(), frame.begin(), frame.end());
    return stream;
}

// Accepts one connection and writes the stream to it.
class Sender {
public:
    explicit Sender(const std::vector<std::uint8_t>& stream)
        : acceptor_(io_, tcp::endpoint(asio::ip::address_v4::loopback(), 0)) {
        thread_ = std::thread([this, &stream] {
            tcp::socket socket(io_);
            acceptor_.accept(socket);
            asio::error_code ec;
            asio::write(socket, asio::buffer(stream), ec);
            socket.shutdown(tcp::socket::shutdown_send, ec);
            std::uint8_t byte;
            socket.read_some(asio::buffer(&byte, 1), ec);  // until the reader closes
        });
    }
    ~Sender() { thread_.join(); }
    int port() const { return acceptor_.local_endpoint().port(); }

private:
    asio::io_context io_;
    tcp::acceptor acceptor_;
    std::thread thread_;
};

// The baseline: read 8 KiB at a time, cut frames, copy each body into its own vector.
double PlainReader(const std::vector<std::uint8_t>& stream) {
    Sender sender(stream);
    asio::io_context io;
    tcp::socket socket(io);
    const auto start = Clock::now();
    socket.connect(tcp::endpoint(asio::ip::address_v4::loopback(), static_cast<std::uint16_t>(sender.port())));
    std::vector<std::uint8_t> pending;
    std::uint8_t read[8192];
    std::size_t frames = 0;
    std::vector<std::vector<std::uint8_t>> bodies;
    asio::error_code ec;
    while (frames < kFrames) {
        const std::size_t n = socket.read_some(asio::buffer(read), ec);
        if (ec) break;
        pending.insert(pending.end(), read, read + n);
        std::size_t at = 0;
        bodies.clear();
        while (pending.size() - at >= 4) {
            const std::size_t length = std::size_t{pending[at]} << 24 | std::size_t{pending[at + 1]} << 16 |
                                       std::size_t{pending[at + 2]} << 8 | pending[at + 3];
            if (pending.size() - at < length) break;
            bodies.emplace_back(pending.begin() + static_cast<std::ptrdiff_t>(at + 4),
                                pending.begin() + static_cast<std::ptrdiff_t>(at + length));
            at += length;
            ++frames;
        }
        benchmark::DoNotOptimize(bodies.data());
        pending.erase(pending.begin(), pending.begin() + static_cast<std::ptrdiff_t>(at));
    }
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    socket.close(ec);
    return seconds;
}

// The socket client: frames become queued (104, message buffer) events; this thread drains them.
double ClientReader(const std::vector<std::uint8_t>& stream) {
    Sender sender(stream);
    NetWorkManager::ClearEvents();
    SocketClient client;
    const auto start = Clock::now();
    client.ConnectServer("127.0.0.1", sender.port());
    std::size_t frames = 0;
    std::vector<SocketEvent> events;  // each batch is taken whole and released here
    bool ended = false;
    while (frames < kFrames && !ended) {
        if (NetWorkManager::TakeAllEvents(events) == 0) {
            std::this_thread::sleep_for(std::chrono::microseconds(50));
            continue;
        }
        for (const SocketEvent& event : events) {
            frames += event.Key == 104;
            ended = ended || event.Key == 102 || event.Key == 103;
        }
        events.clear();
    }
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    client.Close();
    return seconds;
}

void BM_DecodeFrames(benchmark::State& state) {
    Log::SetMinimumLevel(LogLevel::Error);
    const std::vector<std::uint8_t> stream = Stream(static_cast<std::size_t>(state.range(0)));
    double client = 0, plain = 0;
    int rounds = 0;
    for (auto _ : state) {
        const bool clientFirst = rounds % 2 == 0;
        if (!clientFirst) plain += PlainReader(stream);
        const double c = ClientReader(stream);
        if (clientFirst) plain += PlainReader(stream);
        client += c;
        ++rounds;
        state.SetIterationTime(c);
    }
    state.counters["client_Mframes_per_s"] = kFrames * rounds / client / 1e6;
    state.counters["plain_Mframes_per_s"] = kFrames * rounds / plain / 1e6;
    state.counters["ratio_to_plain"] = plain / client;
    state.SetItemsProcessed(static_cast<std::int64_t>(kFrames) * rounds);
}
BENCHMARK(BM_DecodeFrames)->Arg(32)->Arg(256)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(4);

// Queued frames dispatched to "Network.OnSocket()", whose handler reads the id and an int.
void BM_DispatchToLua(benchmark::State& state) {
    Log::SetMinimumLevel(LogLevel::Error);
    RegisterNetTypes();
    ScriptHost::env = std::make_shared<LuaEnv>();
    ScriptHost::env->DoString(
        "Network = {}\n"
        "local sum = 0\n"
        "function Network.OnSocket()\n"
        "  local b = native.NetWorkManager.GetInstance().mBuffValue.Value\n"
        "  sum = sum + b:ReadShort() + b:ReadInt()\n"
        "end");
    NetWorkManager::ClearEvents();
    World world(std::make_shared<ManualClock>());
    World::Scope scope(world);
    world.CreateObject("Main")->AddComponent<NetWorkManager>();
    const std::size_t size = static_cast<std::size_t>(state.range(0));
    std::vector<std::uint8_t> body(size - 4, 0x5A);
    body[0] = 0, body[1] = 7, body[2] = 0, body[3] = 0, body[4] = 1, body[5] = 2;
    constexpr std::size_t kBatch = 20000;
    std::vector<SocketEvent> batch;
    for (auto _ : state) {
        state.PauseTiming();
        for (std::size_t i = 0; i < kBatch; ++i) batch.push_back(SocketEvent{104, std::make_shared<ByteBuffer>(body)});
        NetWorkManager::AddEvents(batch);
        state.ResumeTiming();
        world.RunFrame(0.016);
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(kBatch * state.iterations()));
    state.counters["Mframes_per_s"] =
        benchmark::Counter(static_cast<double>(kBatch * state.iterations()) / 1e6, benchmark::Counter::kIsRate);
    ScriptHost::env.reset();
}
BENCHMARK(BM_DispatchToLua)->Arg(32)->Arg(256)->Unit(benchmark::kMillisecond);

}  // namespace

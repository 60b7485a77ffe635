// The hex world map: A* path search on 256 x 256 and 1024 x 1024 blocks with 20 % obstacles, corner to
// corner - expansions per second of HexPathSearch (the grid's search, run to the end without frame
// waits) against a plain binary-heap A* on flat arrays with the same costs, estimate, tie order and
// stopping rule (so both expand the same cells); and loading the default 180 x 180 block from map-file
// text: parse and check, build the cells, draw the mesh - time and heap use.
#include <benchmark/benchmark.h>
#include <malloc.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <queue>
#include <random>
#include <string>
#include <vector>

#include "MedianTimes.h"
#include "modules/RegisterModules.h"
#include "platform/log/Log.h"
#include "platform/scene/SceneObject.h"
#include "platform/scene/World.h"
#include "platform/time/Clock.h"
#include "worldmap/hex/FileUtils.h"
#include "worldmap/hex/HexGrid.h"
#include "worldmap/hex/HexMap.h"
#include "worldmap/hex/HexMapFileLoad.h"
#include "worldmap/hex/HexMetrics.h"
#include "worldmap/hex/HexPathSearch.h"

namespace tessary {
namespace {

using Clock = std::chrono::steady_clock;

// Filled by the two search benchmarks under a name they spell out themselves, such as
// BM_PlainAStar/size:256/withReset:0, and read back by main under the same spelling. main reads it
// with operator[], so a key that differs would silently count as 0 expansions.
std::map<std::string, double> gExpansions;  // per search, by benchmark name

// Bytes currently allocated as glibc's malloc counts them. One reading says little; the load
// benchmarks subtract two readings to get what a step kept.
std::size_t HeapInUse() { return mallinfo2().uordblks; }

// One world holding one block of n x n cells with 20 % obstacles (start and goal corners kept free).
struct Block {
    // Declared before world, because members are initialised in declaration order and world takes
    // this clock in its initialiser.
    std::shared_ptr<ManualClock> clock = std::make_shared<ManualClock>();
    World world{clock};
    HexGrid* grid = nullptr;
    std::vector<HexCell*> cells;
    // The same obstacles as set on the cells, at the same index z * n + x. The plain search reads
    // only this array, so it must stay in step with SetIsObstacle for the comparison to hold.
    std::vector<std::uint8_t> blocked;
    int n = 0;

    explicit Block(int size) : n(size) {
        World::Scope scope(world);
        RegisterModules();
        HexMetrics::OuterRadius = 1.0f;
        HexMetrics::InnerRadius = 0.8660254f;
        HexMetrics::RefreshCorners();
        grid = world.CreateObject("Grid")->AddComponent<HexGrid>();
        grid->InitMesh(n, n);
        // The fixed seed gives the same obstacle map on repeated runs of the same build, so
        // expansion counts can be compared between runs.
        std::mt19937 rng(20);
        std::bernoulli_distribution obstacle(0.2);
        blocked.assign(static_cast<std::size_t>(n) * n, 0);
        for (int z = 0; z < n; ++z) {
            for (int x = 0; x < n; ++x) {
                const int i = z * n + x;
                HexCell* c = grid->CreateCellFromFile(i, HexCoordinate::FromOffsetCoordinate(x, z), Color{}, {}, x, z);
                // The corner tests come first and short-circuit, so no random number is drawn for
                // index 0 or n * n - 1. Moving the draw in front of them would shift the sequence
                // and give a different map.
                blocked[i] = (i != 0 && i != n * n - 1 && obstacle(rng)) ? 1 : 0;
                c->SetIsObstacle(blocked[i] != 0);
                cells.push_back(c);
            }
        }
    }
};

// Builds the block for a size on first use and keeps it until the program ends, so the four
// benchmarks share two worlds. Callers fetch it before their timing loop, which keeps the building
// of up to 1,048,576 cells out of the results.
Block& BlockOf(int n) {
    static std::map<int, std::unique_ptr<Block>> blocks;
    auto& b = blocks[n];
    if (!b) b = std::make_unique<Block>(n);
    return *b;
}

// The plain search: flat score arrays, neighbours from offset coordinates (odd rows shifted right),
// std::priority_queue with stale entries skipped. Ordered by (F, opening order) like the grid's search.
struct PlainAStar {
    struct Entry {
        float f;
        std::uint32_t order;
        int index;
        // Reversed on purpose: std::priority_queue pops its largest element, so the entry with the
        // smaller f must compare as the larger one. Among (10.0, order 7), (10.0, order 3) and
        // (9.5, order 9) the last pops first, then order 3, then order 7.
        bool operator<(const Entry& o) const { return f > o.f || (f == o.f && order > o.order); }
    };
    std::vector<float> g, h;
    std::vector<std::uint32_t> order;
    std::vector<int> parent;
    std::vector<std::uint8_t> state;  // 0 new, 1 open, 2 closed

    // Must run before each Run, which takes state 0 to mean an unseen cell and would skip cells
    // left closed by the search before. With an unchanged count the vectors keep their storage, so
    // repeated resets only write memory.
    void Reset(std::size_t count) {
        g.assign(count, 0.0f);
        h.assign(count, 0.0f);
        order.assign(count, 0);
        parent.assign(count, -1);
        state.assign(count, 0);
    }
    // Returns the number of expanded cells, negated when the open list runs dry before the goal is
    // reached. The search stops as soon as the goal has been opened, without waiting for it to be
    // popped.
    long long Run(const std::vector<std::uint8_t>& blocked, int n, int from, int to) {
        std::priority_queue<Entry> open;
        std::uint32_t next = 0;
        const int gx = to % n, gz = to / n;
        order[from] = next++;
        state[from] = 1;
        // The start goes in with f = 0, which equals its g + h after Reset, so it passes the stale
        // test below.
        open.push({0.0f, order[from], from});
        long long expansions = 0;
        while (!open.empty()) {
            const Entry top = open.top();
            open.pop();
            // An improved cell is pushed again while its old entry stays in the heap. If a cell
            // went in at 12.0 and then at 11.5, the 11.5 entry closes it and the 12.0 entry is
            // dropped here. Exact comparison works because f was formed by the same addition of
            // the same stored values.
            if (state[top.index] != 1 || top.f != g[top.index] + h[top.index]) continue;  // stale
            const int cur = top.index;
            state[cur] = 2;
            ++expansions;
            const int cx = cur % n, cz = cur / n;
            // NE, E, SE, SW, W, NW
            const int shift = cz & 1;
            // Even rows have shift 0, odd rows 1. From (3,2) NE is (3,3) and NW is (2,3); from
            // (3,3) NE is (4,4) and NW is (3,4). The order of directions also decides the opening
            // order, and with it how ties are broken.
            const int dx[6] = {shift, 1, shift, shift - 1, -1, shift - 1};
            const int dz[6] = {1, 0, -1, -1, 0, 1};
            for (int d = 0; d < 6; ++d) {
                const int x = cx + dx[d], z = cz + dz[d];
                if (x < 0 || x >= n || z < 0 || z >= n) continue;
                const int k = z * n + x;
                if (blocked[k] || state[k] == 2) continue;
                // Half the offset distance, so a diagonal step depends on the row: (3,2) to (3,3)
                // costs 0.5, but (3,2) to (2,3) costs 1.0.
                const float step = static_cast<float>(std::abs(x - cx) + std::abs(z - cz)) * 0.5f;
                const float ng = g[cur] + step;
                if (state[k] == 0) {
                    state[k] = 1;
                    parent[k] = cur;
                    g[k] = ng;
                    // Computed once, when the cell is opened. At size 256 with the goal at
                    // (255,255), cell (1,0) gets 254 + 127.5 = 381.5 and cell (0,1) gets 255 + 127
                    // = 382.
                    h[k] = static_cast<float>(std::abs(gx - x)) + 0.5f * static_cast<float>(std::abs(gz - z));
                    order[k] = next++;
                    open.push({ng + h[k], order[k], k});
                } else if (ng < g[k]) {
                    // A cheaper way to a cell already open. It keeps its h and its opening order,
                    // so its rank among equal f values stays the same; the older heap entry is now
                    // stale.
                    parent[k] = cur;
                    g[k] = ng;
                    open.push({ng + h[k], order[k], k});
                }
            }
            if (state[to] == 1) return expansions;
        }
        return -expansions;  // not found
    }
};

// withReset 1 times the whole search (the reset of every cell's scores included), 0 only the
// expansions (manual timing around the expansion loop).
void BM_HexPathSearch(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    const bool withReset = state.range(1) != 0;
    Block& b = BlockOf(n);
    World::Scope scope(b.world);
    HexPathSearch search;
    long long expansions = 0;
    bool found = false;
    for (auto _ : state) {
        const auto start = Clock::now();
        search.Begin(b.grid->PathTable(), b.cells.front(), b.cells.back(), 1 << 30);
        const auto begun = Clock::now();
        HexPathSearch::State s;
        // s has no value until the first Step, hence the do loop. Step is repeated for as long as
        // it reports Running.
        do s = search.Step();
        while (s == HexPathSearch::State::Running);
        const auto end = Clock::now();
        // Both time stamps are always taken, so the two variants run the same code and differ only
        // in whether the time spent in Begin is counted.
        state.SetIterationTime(std::chrono::duration<double>(end - (withReset ? start : begun)).count());
        found = s == HexPathSearch::State::Found;
        expansions = search.Expansions();
    }
    if (!found) state.SkipWithError("no path between the corners");
    gExpansions["BM_HexPathSearch/size:" + std::to_string(n) + "/withReset:" + std::to_string(withReset ? 1 : 0)] = static_cast<double>(expansions);
    state.counters["expansions"] = static_cast<double>(expansions);
    // One search's expansions times the iterations gives the total; kIsRate then divides it by the
    // measured time, which here is the manual time.
    state.counters["expansions/s"] =
        benchmark::Counter(static_cast<double>(expansions) * static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}

void BM_PlainAStar(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    const bool withReset = state.range(1) != 0;
    Block& b = BlockOf(n);
    // Kept outside the loop so that its arrays are allocated once and later iterations time the
    // clearing and the search.
    PlainAStar plain;
    long long expansions = 0;
    for (auto _ : state) {
        const auto start = Clock::now();
        plain.Reset(b.blocked.size());
        const auto begun = Clock::now();
        expansions = plain.Run(b.blocked, n, 0, n * n - 1);
        const auto end = Clock::now();
        state.SetIterationTime(std::chrono::duration<double>(end - (withReset ? start : begun)).count());
    }
    if (expansions <= 0) state.SkipWithError("no path between the corners");
    gExpansions["BM_PlainAStar/size:" + std::to_string(n) + "/withReset:" + std::to_string(withReset ? 1 : 0)] = static_cast<double>(expansions);
    state.counters["expansions"] = static_cast<double>(expansions);
    state.counters["expansions/s"] =
        benchmark::Counter(static_cast<double>(expansions) * static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}

// ArgNames produces the size:256/withReset:0 part of the name, and UseManualTime makes the library
// append /manual_time. main relies on both spellings when it pairs the results.
BENCHMARK(BM_HexPathSearch)->ArgsProduct({{256, 1024}, {0, 1}})->ArgNames({"size", "withReset"})->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlainAStar)->ArgsProduct({{256, 1024}, {0, 1}})->ArgNames({"size", "withReset"})->UseManualTime()->Unit(benchmark::kMillisecond);

// The default block: 180 x 180 cells, every cell with one event layer, as a map file.
const std::string& DefaultBlockText() {
    static const std::string text = [] {
        SLGMapData map;
        map.Width = map.Height = 180;
        map.OuterRadius = 1.0f;
        map.InnerRadius = 0.8660254f;
        map.gridLists.resize(1);
        SLGGridItem block;
        block.GridWidth = block.GridHeight = 180;
        // The layer number splits the map into 9 x 9 squares of 20 x 20 cells, numbered 0 to 80.
        // Cell (45,130) gets 2 + 9 * 6 = 56.
        for (int z = 0; z < 180; ++z)
            for (int x = 0; x < 180; ++x) block.CellItems.push_back({{x, z}, {(x / 20) + 9 * (z / 20)}});
        map.gridLists[0].cellGrids.push_back(std::move(block));
        return WriteSLGMapData(map);
    }();
    return text;
}

void BM_ReadDefaultBlock(benchmark::State& state) {
    const std::string& text = DefaultBlockText();
    std::size_t retained = 0;
    for (auto _ : state) {
        // Taken inside the loop, after the previous HexData has been destroyed. The second reading
        // comes while data is still alive, so the difference is what the parsed map holds on to.
        const std::size_t before = HeapInUse();
        HexData data;
        std::string error;
        if (!SLGTools::FileUtils::ConvertJsonToHexData(text, data, error)) state.SkipWithError(error.c_str());
        retained = HeapInUse() - before;
        benchmark::DoNotOptimize(data);
    }
    state.counters["text MB"] = static_cast<double>(text.size()) / 1e6;
    state.counters["HexData MB"] = static_cast<double>(retained) / 1e6;
    state.SetBytesProcessed(static_cast<std::int64_t>(text.size()) * state.iterations());
}

// Reading, building the 32,400 cells and drawing the mesh; reloads reuse the pooled cells, the first
// load (reported as "first load MB") makes them.
void BM_LoadDefaultBlock(benchmark::State& state) {
    const std::string& text = DefaultBlockText();
    auto clock = std::make_shared<ManualClock>();
    World world{clock};
    World::Scope scope(world);
    RegisterModules();
    HexMap* map = world.CreateObject("Map")->AddComponent<HexMap>();
    // Read after the map object exists, so the first-load figure covers the load alone. That load
    // happens before the timing loop, which therefore measures reloads only.
    const std::size_t before = HeapInUse();
    std::string error;
    if (!LoadHexMapText(*map, text, Color{}, error)) state.SkipWithError(error.c_str());
    const std::size_t firstLoad = HeapInUse() - before;
    for (auto _ : state) {
        if (!LoadHexMapText(*map, text, Color{}, error)) state.SkipWithError(error.c_str());
    }
    state.counters["first load MB"] = static_cast<double>(firstLoad) / 1e6;
    state.counters["objects"] = static_cast<double>(world.objectCount());
}

BENCHMARK(BM_ReadDefaultBlock)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoadDefaultBlock)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace tessary

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    tessary::Log::SetMinimumLevel(tessary::LogLevel::Warning);
    tessary::bench::MedianTimes reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    const auto& t = reporter.times;
    for (const char* size : {"size:256/withReset:0", "size:256/withReset:1", "size:1024/withReset:0", "size:1024/withReset:1"}) {
        const std::string grid = std::string("BM_HexPathSearch/") + size, plain = std::string("BM_PlainAStar/") + size;
        // The reporter's names carry the /manual_time suffix, while the keys of gExpansions do
        // not. A pair with either side missing, for example after a benchmark filter, is skipped
        // below.
        const auto tg = t.find(grid + "/manual_time"), tp = t.find(plain + "/manual_time");
        if (tg == t.end() || tp == t.end() || tg->second <= 0 || tp->second <= 0) continue;
        // Times are in milliseconds per search.
        const double gridRate = tessary::gExpansions[grid] / (tg->second / 1e3);
        // Milliseconds become seconds before dividing: 50,000 expansions in 4 ms are 50,000 /
        // 0.004 = 12.5 million per second.
        const double plainRate = tessary::gExpansions[plain] / (tp->second / 1e3);
        std::printf("%s: HexPathSearch %.1f M expansions/s, plain A* %.1f M/s: %.2fx the plain search "
                    "(goal >= 10 M/s and >= 1x); expansions %.0f vs %.0f\n",
                    size, gridRate / 1e6, plainRate / 1e6, gridRate / plainRate, tessary::gExpansions[grid],
                    tessary::gExpansions[plain]);
    }
    return 0;
}

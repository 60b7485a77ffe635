// A 256 x 256 m navigation mesh: baking it (ground plus a 10 x 10 grid of 6 x 6 m obstacles, agent
// radius 0.5, voxel 1/6 m) and 10,000 path queries between random points on it.
#include <benchmark/benchmark.h>

#include <memory>
#include <random>
#include <string>
#include <vector>

#include "platform/nav/NavMeshData.h"

namespace tessary {
namespace {

// Generates the triangles of a square level with a grid of blocks, then times baking them and
// finding paths on the baked mesh. Input collects vertices, indices and one area value per
// triangle; Level fills it once and both benchmarks read that same copy. The path benchmark bakes
// its own mesh before its timed loop, so it does not depend on the bake benchmark having run.
struct Input {
    std::vector<Vector3> vertices;
    std::vector<int> indices;
    std::vector<std::uint8_t> areas;

    void Quad(const Vector3& a, const Vector3& b, const Vector3& c, const Vector3& d, std::uint8_t area) {
        const int base = static_cast<int>(vertices.size());
        vertices.insert(vertices.end(), {a, b, c, d});
        // Quads share no corners, so base is the offset of the four just added: the second quad
        // has base 4 and yields triangles 4, 5, 6 and 4, 6, 7, both with the winding of a, b, c,
        // d.
        indices.insert(indices.end(), {base, base + 1, base + 2, base, base + 2, base + 3});
        areas.insert(areas.end(), {area, area});
    }
    // An axis-aligned block standing on the ground (top and four sides), as an obstacle.
    void Block(float x0, float z0, float x1, float z1, float h) {
        // In each of these five quads the corner order makes (b - a) x (c - a) point out of the
        // block, upwards for the top; reordering corners can turn a face round.
        Quad({x0, h, z0}, {x0, h, z1}, {x1, h, z1}, {x1, h, z0}, NavMeshData::kNotWalkable);
        Quad({x0, 0, z0}, {x0, h, z0}, {x1, h, z0}, {x1, 0, z0}, NavMeshData::kNotWalkable);
        Quad({x1, 0, z1}, {x1, h, z1}, {x0, h, z1}, {x0, 0, z1}, NavMeshData::kNotWalkable);
        Quad({x0, 0, z1}, {x0, h, z1}, {x0, h, z0}, {x0, 0, z0}, NavMeshData::kNotWalkable);
        Quad({x1, 0, z0}, {x1, h, z0}, {x1, h, z1}, {x1, 0, z1}, NavMeshData::kNotWalkable);
    }
};

const Input& Level() {
    static const Input input = [] {
        Input in;
        in.Quad({0, 0, 0}, {0, 0, 256}, {256, 0, 256}, {256, 0, 0}, 0);
        for (int i = 0; i < 10; ++i)
            for (int j = 0; j < 10; ++j) {
                // Blocks start every 24 m and are 6 m wide, leaving 18 m lanes: i = 0 covers 15 to
                // 21 and i = 9 covers 231 to 237.
                const float x = 15.0f + 24.0f * static_cast<float>(i), z = 15.0f + 24.0f * static_cast<float>(j);
                in.Block(x, z, x + 6, z + 6, 3);
            }
        return in;
    }();
    return input;
}

void BM_Bake256(benchmark::State& state) {
    const Input& in = Level();
    int polys = 0;
    for (auto _ : state) {
        std::string error;
        auto mesh = NavMeshData::Bake(in.vertices, in.indices, in.areas, NavBakeSettings{}, error);
        if (!mesh) {
            state.SkipWithError(error.c_str());
            return;
        }
        polys = mesh->polygonCount();
    }
    state.counters["polygons"] = polys;
}

void BM_Paths10k(benchmark::State& state) {
    std::string error;
    const Input& in = Level();
    auto mesh = NavMeshData::Bake(in.vertices, in.indices, in.areas, NavBakeSettings{}, error);
    if (!mesh) {
        state.SkipWithError(error.c_str());
        return;
    }
    std::mt19937 rng(3);
    std::uniform_real_distribution<float> p(1, 255);
    std::vector<std::pair<Vector3, Vector3>> queries;
    for (int i = 0; i < 10000; ++i) queries.push_back({{p(rng), 0, p(rng)}, {p(rng), 0, p(rng)}});
    std::vector<Vector3> corners;
    long long complete = 0;
    for (auto _ : state) {
        // Reset on each pass, so the counter reports one pass over the queries, not a sum that
        // grows with the iteration count.
        complete = 0;
        for (const auto& [a, b] : queries)
            complete += mesh->FindPath(a, b, 0xFFFF, corners) == NavPathResult::Complete ? 1 : 0;
    }
    state.counters["complete"] = static_cast<double>(complete);
    // Inverting the rate gives time per query: a pass of 50 ms comes to 0.05 / 10,000 = 5e-6 s.
    state.counters["us/query"] = benchmark::Counter(10000.0, benchmark::Counter::kIsIterationInvariantRate |
                                                                 benchmark::Counter::kInvert);
}

BENCHMARK(BM_Bake256)->Name("Nav/Bake256x256")->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_Paths10k)->Name("Nav/10000Paths")->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace tessary

BENCHMARK_MAIN();

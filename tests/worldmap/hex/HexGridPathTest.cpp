// [worldmap/hex] Hex grids: cell creation and links, pooled reloads, cell queries, event colouring,
// and the path search spread over frames - checked against a plain list-scan form of the same search
// and against a brute-force Dijkstra on random small maps with obstacles.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <optional>
#include <random>
#include <tuple>
#include <utility>
#include <vector>

#include "modules/RegisterModules.h"
#include "platform/log/LogSinks.h"
#include "platform/scene/SceneObject.h"
#include "platform/scene/World.h"
#include "platform/script/LuaEnv.h"
#include "platform/time/Clock.h"
#include "worldmap/hex/HexGrid.h"
#include "worldmap/hex/HexMetrics.h"
#include "worldmap/hex/HexPathSearch.h"

namespace tessary {
namespace {

struct GridWorld {
    ScopedLogCapture log;
    std::shared_ptr<ManualClock> clock = std::make_shared<ManualClock>();
    World world{clock};
    World::Scope scope{world};
    HexGrid* grid = nullptr;

    GridWorld() {
        RegisterModules();
        HexMetrics::OuterRadius = 1.0f;
        HexMetrics::InnerRadius = 0.8660254f;
        HexMetrics::RefreshCorners();
        grid = world.CreateObject("Grid")->AddComponent<HexGrid>();
    }
    void Load(int width, int height, const std::vector<int>& layers = {}) {
        grid->RecycleHexCell();
        grid->InitMesh(width, height);
        for (int z = 0; z < height; ++z) {
            for (int x = 0; x < width; ++x) {
                const int i = z * width + x;
                grid->CreateCellFromFile(i, HexCoordinate::FromOffsetCoordinate(x, z), Color{1, 1, 1, 1},
                                         layers.empty() ? std::vector<int>{} : std::vector<int>{layers[i]}, x, z);
            }
        }
    }
    HexCell* At(int x, int z) { return grid->GetCell(x, z); }
    void Frame() {
        clock->Advance(0.02);
        world.RunFrame(0.02);
    }
};

TEST(HexGridTest, NeighbourLinksOfABlockStopAtItsEdges) {
    GridWorld w;
    w.Load(3, 3);
    using D = HexDirection;
    HexCell* centre = w.At(1, 1);  // odd row: shifted right
    EXPECT_EQ(centre->GetNeighbor(D::NE), w.At(2, 2));
    EXPECT_EQ(centre->GetNeighbor(D::E), w.At(2, 1));
    EXPECT_EQ(centre->GetNeighbor(D::SE), w.At(2, 0));
    EXPECT_EQ(centre->GetNeighbor(D::SW), w.At(1, 0));
    EXPECT_EQ(centre->GetNeighbor(D::W), w.At(0, 1));
    EXPECT_EQ(centre->GetNeighbor(D::NW), w.At(1, 2));
    EXPECT_EQ(w.At(0, 1)->GetNeighbor(D::SW), w.At(0, 0));
    EXPECT_EQ(w.At(0, 1)->GetNeighbor(D::SE), w.At(1, 0));
    EXPECT_EQ(w.At(0, 2)->GetNeighbor(D::SE), w.At(0, 1));
    EXPECT_EQ(w.At(0, 2)->GetNeighbor(D::SW), nullptr);
    EXPECT_EQ(w.At(2, 1)->GetNeighbor(D::E), nullptr);
    EXPECT_EQ(w.At(2, 1)->GetNeighbor(D::SE), nullptr);
    // Linked cells are also neighbours in the hex geometry: their centres are 2 * inner radius apart.
    for (int k = 0; k < 9; ++k) {
        HexCell* c = w.grid->GetCell(k);
        for (int d = 0; d < 6; ++d) {
            if (HexCell* n = c->GetNeighbor(static_cast<D>(d))) {
                const Vector3 gap = c->Coordinate.ToPosition() - n->Coordinate.ToPosition();
                EXPECT_NEAR(std::sqrt(gap.x * gap.x + gap.z * gap.z), 2 * 0.8660254f, 1e-4f);
            }
        }
    }
}

TEST(HexGridTest, QueriesRangeCheckIndexColumnAndRow) {
    GridWorld w;
    w.Load(3, 2);
    for (int bad : {-1, 6}) {
        EXPECT_EQ(w.grid->GetCell(bad), nullptr);
        EXPECT_TRUE(w.log->Contains(LogLevel::Error, "total: 6. index:" + std::to_string(bad)));
    }
    EXPECT_EQ(w.At(3, 0), nullptr);   // past the end of row 0: not the first cell of row 1
    EXPECT_EQ(w.At(-1, 1), nullptr);  // before row 1: not the last cell of row 0
    EXPECT_EQ(w.At(0, 2), nullptr);
    // World positions: cell centres, and a point just past the right end of a row.
    w.grid->transform()->SetLocalPosition({10, 0, 20});
    for (int k = 0; k < 6; ++k) {
        HexCell* c = w.grid->GetCell(k);
        EXPECT_EQ(w.grid->GetCell(c->transform()->position()), c) << k;
    }
    const Vector3 pastRow = w.At(2, 0)->transform()->position() + Vector3{2 * 0.8660254f, 0, 0};
    EXPECT_EQ(w.grid->GetCell(pastRow), nullptr);
    HexCell* bad = w.grid->CreateCellFromFile(7, {0, 0}, {}, {}, 1, 2);
    EXPECT_EQ(bad, nullptr);
}

TEST(HexGridTest, EventColouringAndPooledReloadWithClearedLinks) {
    GridWorld w;
    w.Load(3, 3, {5, 6, 5, 6, 5, 6, 5, 6, 5});
    EXPECT_EQ(w.At(0, 0)->CurrentEventId, 5);
    EXPECT_TRUE(w.At(0, 0)->IsMasked);
    EXPECT_EQ(w.grid->GetCellsByEventId(6).size(), 4u);
    const Color red{1, 0, 0, 1};
    w.grid->ShowEventColor(6, red);
    EXPECT_EQ(w.At(1, 0)->Color_, red);
    EXPECT_EQ(w.At(0, 0)->Color_, (Color{1, 1, 1, 1}));
    w.grid->ShowEventColor(42, red);  // nobody carries it
    EXPECT_EQ(w.grid->GetCellsByEventId(5).size(), 5u);

    std::vector<HexCell*> before;
    for (int k = 0; k < 9; ++k) before.push_back(w.grid->GetCell(k));
    w.Load(9, 1);  // a different shape reuses every pooled cell
    for (int k = 0; k < 9; ++k) {
        HexCell* c = w.grid->GetCell(k);
        EXPECT_NE(std::find(before.begin(), before.end(), c), before.end());
        EXPECT_EQ(c->CurrentEventId, -1);
        for (int d = 0; d < 6; ++d) {
            HexCell* n = c->GetNeighbor(static_cast<HexDirection>(d));
            if (d == static_cast<int>(HexDirection::W)) {
                EXPECT_EQ(n, k > 0 ? w.grid->GetCell(k - 1) : nullptr);
            } else if (d == static_cast<int>(HexDirection::E)) {
                EXPECT_EQ(n, k < 8 ? w.grid->GetCell(k + 1) : nullptr);
            } else {
                EXPECT_EQ(n, nullptr) << "stale link in slot " << d << " of cell " << k;
            }
        }
    }
}

TEST(HexMeshTest, MeshHoldsSixSolidCornersPerCellAndWidensItsIndices) {
    GridWorld w;
    w.Load(2, 2, {1, 2, 2, 1});
    w.grid->ShowEventColor(2, Color{1, 0, 0, 1});  // colours and rebuilds
    HexMesh* mesh = w.grid->hexMesh();
    ASSERT_NE(mesh, nullptr);
    const Mesh& m = *mesh->mesh();
    EXPECT_EQ(m.name(), "Hex Mesh");
    ASSERT_EQ(m.vertexCount(), 24);
    const std::vector<int> triangles = m.triangles();
    ASSERT_EQ(triangles.size(), 48u);
    const Vector3 centre = w.At(1, 0)->transform()->localPosition();
    const Vector3 top = m.vertices()[6];
    EXPECT_NEAR(top.x, centre.x, 1e-5f);
    EXPECT_NEAR(top.z, centre.z + 0.95f, 1e-5f);
    EXPECT_EQ(m.colors()[6], (Color{1, 0, 0, 1}));
    EXPECT_EQ(m.colors()[0], (Color{1, 1, 1, 1}));
    const std::vector<int> firstCell = {0, 1, 2, 0, 2, 3, 0, 3, 4, 0, 4, 5};
    EXPECT_EQ(std::vector<int>(triangles.begin(), triangles.begin() + 12), firstCell);

    w.Load(110, 100);  // 66,000 vertices: beyond 16-bit indices
    w.grid->Refresh();
    EXPECT_EQ(mesh->mesh()->vertexCount(), 66000);
    EXPECT_EQ(mesh->mesh()->indexFormat(), IndexFormat::UInt32);
    EXPECT_EQ(mesh->mesh()->triangles().back(), 65999);
}

struct PathResult {
    int calls = 0;
    bool found = false;
    std::vector<HexCell*> path;
};

HexGrid::PathCallback Record(PathResult& r) {
    return [&r](bool found, const std::vector<HexCell*>* path) {
        ++r.calls;
        r.found = found;
        r.path = path ? *path : std::vector<HexCell*>{};
    };
}

TEST(HexPathTest, SearchIsSpreadOverFramesAndCapped) {
    GridWorld w;
    w.Load(6, 6);
    PathResult r;
    w.grid->FindPath(w.At(0, 0), w.At(5, 0), 1000, Record(r));
    EXPECT_EQ(r.calls, 0);
    int frames = 0;
    while (r.calls == 0 && frames < 100) {
        w.Frame();
        ++frames;
    }
    ASSERT_TRUE(r.found);
    EXPECT_EQ(frames, w.grid->SearchTime());  // the start runs at the call, then one expansion per frame
    EXPECT_GT(frames, 2);
    ASSERT_EQ(r.path.size(), 6u);
    EXPECT_EQ(r.path.front(), w.At(0, 0));
    EXPECT_EQ(r.path.back(), w.At(5, 0));
    EXPECT_EQ(r.path[1]->G(), 0.5f);

    PathResult capped;
    w.grid->FindPath(w.At(0, 0), w.At(5, 5), 1, Record(capped));
    EXPECT_EQ(capped.calls, 0);
    w.Frame();  // the first expansion frame
    EXPECT_EQ(capped.calls, 1);
    EXPECT_FALSE(capped.found);

    PathResult same;
    w.grid->FindPath(w.At(2, 2), w.At(2, 2), 1000, Record(same));
    for (int k = 0; k < 60 && same.calls == 0; ++k) w.Frame();
    EXPECT_EQ(same.calls, 1);
    EXPECT_FALSE(same.found);  // the start is closed before the goal test
}

TEST(HexPathTest, SecondSearchCancelsTheFirstAndRecyclingStopsIt) {
    GridWorld w;
    w.Load(5, 5);
    PathResult first, second;
    w.grid->FindPath(w.At(0, 0), w.At(4, 4), 1000, Record(first));
    w.Frame();
    w.grid->FindPath(w.At(0, 0), w.At(1, 0), 1000, Record(second));
    for (int k = 0; k < 60; ++k) w.Frame();
    EXPECT_EQ(first.calls, 0);
    EXPECT_EQ(second.calls, 1);
    EXPECT_TRUE(second.found);

    PathResult stopped;
    w.grid->FindPath(w.At(0, 0), w.At(4, 4), 1000, Record(stopped));
    w.Frame();
    w.grid->RecycleHexCell();
    for (int k = 0; k < 60; ++k) w.Frame();
    EXPECT_EQ(stopped.calls, 0);
}

// The search as a plain scan over lists, step by step as the grid is meant to run it, with the
// scores every cell must show afterwards (empty for the cells it never reached).
struct ListSearch {
    struct Scores {
        float f = 0, g = 0, h = 0;
        HexCell* parent = nullptr;
    };
    bool found = false;
    std::vector<HexCell*> path;
    std::vector<Scores> scores;
    int expansions = 0;
};

// `beforeStep(step, scores, open)` runs before each step (from 1), as a script between frames would.
using BeforeStep = std::function<void(int, std::vector<ListSearch::Scores>&, const std::vector<HexCell*>&)>;

ListSearch ScanSearch(const std::vector<HexCell*>& cells, HexCell* from, HexCell* to, int maxSearch,
                      const BeforeStep& beforeStep = {}) {
    auto step = [](HexCell* a, HexCell* b) { return (std::abs(a->x - b->x) + std::abs(a->z - b->z)) * 0.5f; };
    auto ours = [&](HexCell* c) {
        return c->i >= 0 && static_cast<std::size_t>(c->i) < cells.size() && cells[c->i] == c;
    };
    ListSearch out;
    out.scores.assign(cells.size(), {});
    std::vector<ListSearch::Scores>& s = out.scores;
    std::vector<HexCell*> open{from}, closed;
    for (int searchTime = 1;; ++searchTime) {
        if (beforeStep) beforeStep(searchTime, s, open);
        if (searchTime >= maxSearch) return out;
        std::size_t best = 0;
        for (std::size_t k = 1; k < open.size(); ++k) {
            if (s[open[k]->i].f < s[open[best]->i].f) best = k;
        }
        HexCell* cur = open[best];
        open.erase(open.begin() + static_cast<long>(best));
        closed.push_back(cur);
        ++out.expansions;
        for (int d = 0; d < 6; ++d) {
            HexCell* c = cur->GetNeighbor(static_cast<HexDirection>(d));
            if (!c || !ours(c) || c->IsObstacle() || std::find(closed.begin(), closed.end(), c) != closed.end()) continue;
            ListSearch::Scores& sc = s[c->i];
            if (std::find(open.begin(), open.end(), c) == open.end()) {
                sc.parent = cur;
                sc.g = step(c, cur) + s[cur->i].g;
                sc.h = std::abs(to->x - c->x) + 0.5f * std::abs(to->z - c->z);
                sc.f = sc.g + sc.h;
                open.push_back(c);
            } else {
                const float g = step(c, cur) + s[cur->i].g;
                if (g < sc.g) {
                    sc.parent = cur;
                    sc.g = g;
                    sc.f = g + sc.h;
                }
            }
        }
        if (std::find(open.begin(), open.end(), to) != open.end()) {
            for (HexCell* c = to; c; c = s[c->i].parent) out.path.push_back(c);
            std::reverse(out.path.begin(), out.path.end());
            out.found = true;
            return out;
        }
        if (open.empty()) return out;
    }
}

// Every cell shows the scores the list search left (the search empties all of them at its start).
void ExpectScoresOnCells(const std::vector<HexCell*>& cells, const ListSearch& expected, int round) {
    for (std::size_t k = 0; k < cells.size(); ++k) {
        const ListSearch::Scores& e = expected.scores[k];
        EXPECT_EQ(cells[k]->F(), e.f) << "round " << round << " cell " << k;
        EXPECT_EQ(cells[k]->G(), e.g) << "round " << round << " cell " << k;
        EXPECT_EQ(cells[k]->H(), e.h) << "round " << round << " cell " << k;
        EXPECT_EQ(cells[k]->PathParent().TryGet(), e.parent) << "round " << round << " cell " << k;
    }
}

// Least total step cost from `from` to every cell, by repeated relaxation (no ordering tricks).
std::vector<float> BruteForceCosts(const std::vector<HexCell*>& cells, HexCell* from) {
    const float inf = std::numeric_limits<float>::infinity();
    std::vector<float> cost(cells.size(), inf);
    cost[from->i] = 0;
    for (bool changed = true; changed;) {
        changed = false;
        for (HexCell* c : cells) {
            if (cost[c->i] == inf) continue;
            for (int d = 0; d < 6; ++d) {
                HexCell* n = c->GetNeighbor(static_cast<HexDirection>(d));
                if (!n || n->IsObstacle()) continue;
                const float v = cost[c->i] + (std::abs(c->x - n->x) + std::abs(c->z - n->z)) * 0.5f;
                if (v < cost[n->i]) {
                    cost[n->i] = v;
                    changed = true;
                }
            }
        }
    }
    return cost;
}

TEST(HexPathTest, RandomMapsMatchTheListSearchAndTheBruteForceCosts) {
    GridWorld w;
    // A cell of another grid that some cells get linked to: the search never enters it.
    HexGrid* other = w.world.CreateObject("Other")->AddComponent<HexGrid>();
    other->InitMesh(1, 1);
    HexCell* stranger = other->CreateCellFromFile(0, {0, 0}, {}, {}, 0, 0);
    std::mt19937 rng(20261226);
    int foundCount = 0, unreachable = 0, rewired = 0;
    for (int round = 0; round < 40; ++round) {
        const int width = 3 + static_cast<int>(rng() % 8);
        const int height = 3 + static_cast<int>(rng() % 8);
        w.Load(width, height);
        std::vector<HexCell*> cells;
        for (int k = 0; k < width * height; ++k) {
            cells.push_back(w.grid->GetCell(k));
            cells.back()->SetIsObstacle(rng() % 100 < 25);
        }
        // Several searches on one map; between them the map and the cells' scores change as scripts
        // would change them.
        for (int search = 0; search < 3; ++search) {
            if (search > 0) {
                cells[rng() % cells.size()]->SetIsObstacle(rng() % 2 == 0);
                HexCell* scribbled = cells[rng() % cells.size()];
                scribbled->SetG(7.5f);
                scribbled->SetH(1.25f);
                scribbled->SetF(-3.0f);  // would be picked first if it survived the start
                scribbled->SetPathParent(Handle<HexCell>(cells[rng() % cells.size()]));
                const auto d = static_cast<HexDirection>(rng() % 6);
                if (rng() % 3 == 0) {
                    cells[rng() % cells.size()]->SetNeighbor(d, stranger);
                } else {
                    cells[rng() % cells.size()]->SetNeighbor(d, cells[rng() % cells.size()]);  // off the layout
                }
                ++rewired;
            }
            HexCell* from = cells[rng() % cells.size()];
            HexCell* to = cells[rng() % cells.size()];
            from->SetIsObstacle(false);
            to->SetIsObstacle(false);
            const int maxSearch = search == 2 ? 1 + static_cast<int>(rng() % 12) : 10000;  // also cut short
            const ListSearch expected = ScanSearch(cells, from, to, maxSearch);

            PathResult r;
            w.grid->FindPath(from, to, maxSearch, Record(r));
            for (int k = 0; k < width * height + 5 && r.calls == 0; ++k) w.Frame();
            ASSERT_EQ(r.calls, 1) << round;
            ASSERT_EQ(r.found, expected.found) << round;
            EXPECT_EQ(r.path, expected.path) << round;
            ExpectScoresOnCells(cells, expected, round);
            if (search == 2) continue;

            const std::vector<float> best = BruteForceCosts(cells, from);
            const bool reachable = from != to && best[to->i] != std::numeric_limits<float>::infinity();
            EXPECT_EQ(r.found, reachable) << round;
            if (!r.found) {
                ++unreachable;
                continue;
            }
            ++foundCount;
            float cost = 0;
            for (std::size_t k = 1; k < r.path.size(); ++k) {
                HexCell* a = r.path[k - 1];
                HexCell* b = r.path[k];
                EXPECT_FALSE(b->IsObstacle());
                bool linked = false;
                for (int d = 0; d < 6; ++d) linked |= a->GetNeighbor(static_cast<HexDirection>(d)) == b;
                EXPECT_TRUE(linked) << round;
                cost += (std::abs(a->x - b->x) + std::abs(a->z - b->z)) * 0.5f;
            }
            // The estimate weighs a column step twice its cost, and an off-layout link costs its
            // column and row distance, so the path may be dearer than the least cost but never cheaper.
            EXPECT_GE(cost + 1e-4f, best[to->i]) << round;
            EXPECT_FLOAT_EQ(to->G(), cost);
        }
    }
    EXPECT_GT(foundCount, 20);
    EXPECT_GT(unreachable, 0);
    EXPECT_GT(rewired, 50);
    EXPECT_EQ(stranger->G(), 0.0f);
}

// Scripts writing G or H of open cells while a search runs: keys that stay multiples of a half (an
// estimate raised, a cost lowered to 0) and keys that do not (G 0.3, H 0.25) must give the same
// expansions, path and scores as the list search with the same writes.
TEST(HexPathTest, ScoresWrittenDuringTheSearchAreFollowedLikeTheListSearch) {
    GridWorld w;
    std::mt19937 rng(5150);
    struct Write {
        int step;
        int cell;
        int kind;
    };
    const auto newValues = [](int kind, float g, float h) {
        switch (kind) {
            case 0: return std::pair{0.3f, h};
            case 1: return std::pair{g, h + 3.0f};
            case 2: return std::pair{0.0f, h};
            default: return std::pair{g, 0.25f};
        }
    };
    int kindsSeen[4] = {};
    for (int round = 0; round < 60; ++round) {
        // Small maps, and some wide enough for cells to be lowered into a bucket opened into later.
        const int span = round % 4 == 0 ? 40 : 8;
        const int width = 4 + static_cast<int>(rng() % span), height = 4 + static_cast<int>(rng() % span);
        w.Load(width, height);
        std::vector<HexCell*> cells;
        for (int k = 0; k < width * height; ++k) {
            cells.push_back(w.grid->GetCell(k));
            cells.back()->SetIsObstacle(rng() % 100 < 20);
        }
        HexCell* from = cells[rng() % cells.size()];
        HexCell* to = cells[rng() % cells.size()];
        from->SetIsObstacle(false);
        to->SetIsObstacle(false);
        const int kinds[2] = {static_cast<int>(rng() % 4), static_cast<int>(rng() % 4)};
        std::vector<Write> writes;
        const ListSearch expected = ScanSearch(cells, from, to, 10000, [&](int step, auto& scores, const auto& open) {
            if ((step != 3 && step != 6) || open.empty()) return;
            HexCell* c = open[(static_cast<std::size_t>(step) * 7) % open.size()];
            const int kind = kinds[step == 3 ? 0 : 1];
            std::tie(scores[c->i].g, scores[c->i].h) = newValues(kind, scores[c->i].g, scores[c->i].h);
            writes.push_back({step, c->i, kind});
            ++kindsSeen[kind];
        });

        HexPathSearch search;
        search.Begin(w.grid->PathTable(), from, to, 10000);
        HexPathSearch::State state = HexPathSearch::State::Running;
        for (int step = 1; state == HexPathSearch::State::Running; ++step) {
            for (const Write& wr : writes) {
                if (wr.step != step) continue;
                HexCell* c = cells[wr.cell];
                const auto [g, h] = newValues(wr.kind, c->G(), c->H());
                c->SetG(g);
                c->SetH(h);
            }
            state = search.Step();
        }
        ASSERT_EQ(state == HexPathSearch::State::Found, expected.found) << round;
        if (expected.found) {
            EXPECT_EQ(search.Path(), expected.path) << round;
        }
        EXPECT_EQ(search.Expansions(), expected.expansions) << round;
        ExpectScoresOnCells(cells, expected, round);
    }
    for (int seen : kindsSeen) EXPECT_GT(seen, 3);
}

TEST(HexPathTest, CellsKeepTheirScoresWhenPooledAndForgetLinksToDestroyedCells) {
    GridWorld w;
    w.Load(4, 1);
    PathResult r;
    w.grid->FindPath(w.At(0, 0), w.At(3, 0), 100, Record(r));
    for (int k = 0; k < 10 && r.calls == 0; ++k) w.Frame();
    ASSERT_TRUE(r.found);
    HexCell* second = w.At(1, 0);
    HexCell* third = w.At(2, 0);
    EXPECT_EQ(third->G(), 1.0f);
    EXPECT_EQ(third->H(), 1.0f);
    EXPECT_EQ(third->PathParent().TryGet(), second);
    w.grid->RecycleHexCell();  // pooled cells still show what the last search left
    EXPECT_EQ(third->G(), 1.0f);
    EXPECT_EQ(third->F(), 2.0f);
    EXPECT_EQ(third->PathParent().TryGet(), second);

    w.Load(4, 1);  // the same cells, relinked: a new search empties them all first
    EXPECT_EQ(w.At(2, 0)->G(), 1.0f);  // until a search starts, the cells keep what they showed
    DestroyImmediate(w.At(1, 0)->sceneObject());  // the only way from 0 to 3 is gone
    PathResult cut;
    w.grid->FindPath(w.At(0, 0), w.At(3, 0), 100, Record(cut));
    for (int k = 0; k < 10 && cut.calls == 0; ++k) w.Frame();
    ASSERT_EQ(cut.calls, 1);
    EXPECT_FALSE(cut.found);
    EXPECT_EQ(w.At(3, 0)->G(), 0.0f);
    EXPECT_EQ(w.At(2, 0)->PathParent().TryGet(), nullptr);
}

TEST(HexPathTest, ScriptsFindAPathThroughTheGrid) {
    GridWorld w;
    w.Load(4, 4);
    LuaEnv env;
    ASSERT_TRUE(env.SetGlobal("grid", w.grid));
    LuaResult r = env.DoString(R"(
        result = nil
        grid:GetCell(1, 0).IsObstacle = true
        grid:GetCell(3, 3).F = -1  -- emptied when the search starts
        grid:FindPath(grid:GetCell(0, 0), grid:GetCell(3, 0), 100, function(found, path)
            result = { found = found, count = path and #path or 0, last = path and path[#path],
                       lastG = path and path[#path].G, lastParent = path and path[#path].PathParent }
        end)
        missing = grid:GetCell(4, 0)
    )");
    ASSERT_TRUE(r.ok) << r.error;
    for (int k = 0; k < 40; ++k) w.Frame();
    r = env.DoString(R"(
        assert(result and result.found, "no result")
        assert(result.last == grid:GetCell(3, 0))
        assert(result.lastParent ~= nil)
        assert(grid:GetCell(1, 0).IsObstacle == true)
        assert(grid:GetCell(3, 3).F == 0, "score written before the search survived it")
        assert(missing == nil)
        lastG = result.lastG
        return result.count
    )");
    ASSERT_TRUE(r.ok) << r.error;
    EXPECT_GE(*r.values.at(0).To<int>(), 4);
    EXPECT_TRUE(w.At(1, 0)->IsObstacle());
    r = env.DoString("return lastG");
    ASSERT_TRUE(r.ok) << r.error;
    EXPECT_EQ(*r.values.at(0).To<float>(), w.At(3, 0)->G());
    EXPECT_GT(w.At(3, 0)->G(), 1.5f);  // the obstacle forces a detour
}

}  // namespace
}  // namespace tessary

// [worldmap/hex] Hex geometry: offset/axial/position conversions against hand-computed tables,
// the halfway rounding, radii that are not usable, directions, corners, distances and cell links.
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <vector>

#include "modules/RegisterModules.h"
#include "platform/log/LogSinks.h"
#include "platform/scene/SceneObject.h"
#include "platform/scene/World.h"
#include "platform/script/LuaEnv.h"
#include "platform/time/Clock.h"
#include "worldmap/hex/HexCell.h"
#include "worldmap/hex/HexCoordinate.h"
#include "worldmap/hex/HexMetrics.h"

namespace tessary {
namespace {

constexpr float kInner = 0.8660254f;  // sqrt(3) / 2 for an outer radius of 1

// Sets the radii for a regular hexagon of outer radius 1. They are static and shared by every test
// in the process, and nothing puts them back on destruction, so tests that change them create one
// of these at the end or when they need usable radii again.
struct UnitHexes {
    UnitHexes() {
        HexMetrics::OuterRadius = 1.0f;
        HexMetrics::InnerRadius = kInner;
        // The corners are stored values derived from the radii, so this has to follow both
        // assignments.
        HexMetrics::RefreshCorners();
    }
};

TEST(HexCoordinateTest, OffsetToAxialTable) {
    struct Case { int x, z, ax, az; };
    // The axial x is the column minus half the row, truncated toward zero; the row is unchanged.
    // {3, 2} gives 3 - 1 = 2. Negative rows tell truncation from flooring: {2, -3} gives 2 + 1 =
    // 3, where flooring would give 4.
    const std::vector<Case> cases = {
        {0, 0, 0, 0}, {3, 1, 3, 1}, {3, 2, 2, 2}, {0, -1, 0, -1}, {1, 3, 0, 3}, {5, 4, 3, 4}, {2, -3, 3, -3},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(HexCoordinate::FromOffsetCoordinate(c.x, c.z), HexCoordinate(c.ax, c.az)) << c.x << "," << c.z;
    }
}

TEST(HexCoordinateTest, PositionToAxialTable) {
    UnitHexes unit;
    const float e = 1e-3f;
    struct Case { float px, pz; int x, z; };
    // With columns 2 * kInner apart and rows 1.5 apart, {0, 0.9} has fractional x -0.3, z 0.6 and
    // implied third component -0.3. Rounding gives 0, 1, 0, which no longer sums to zero, so z,
    // furthest from its rounded value, is recomputed as 0. For {-0.1, 1.1} the x of about -0.42 is
    // furthest off and becomes -1.
    const std::vector<Case> cases = {
        {0, 0, 0, 0},                 // centre of the origin cell
        {2 * kInner, 0, 1, 0},        // centre of the east neighbour
        {kInner, 1.5f, 0, 1},         // centre of the upper-right neighbour
        {-kInner, 1.5f, -1, 1},       // centre of the upper-left neighbour
        {0, 3.0f, -1, 2},             // two rows up
        {kInner - e, 0, 0, 0},        // just inside the east edge
        {kInner + e, 0, 1, 0},        // just past it
        {0, 0.9f, 0, 0},              // below the top corner: the z component is corrected
        {0.1f, 1.1f, 0, 1},           // above the top corner, right of it
        {-0.1f, 1.1f, -1, 1},         // above the top corner, left of it: the x component is corrected
    };
    for (const Case& c : cases) {
        EXPECT_EQ(HexCoordinate::FromPosition({c.px, 0, c.pz}), HexCoordinate(c.x, c.z)) << c.px << "," << c.pz;
    }
    // Exactly on an edge (radii chosen so that the halves are exact): halves round to even.
    HexMetrics::InnerRadius = 1.0f;
    EXPECT_EQ(HexCoordinate::FromPosition({1, 0, 0}), HexCoordinate(0, 0));   // 0.5 -> 0
    EXPECT_EQ(HexCoordinate::FromPosition({3, 0, 0}), HexCoordinate(2, 0));   // 1.5 -> 2
    EXPECT_EQ(HexCoordinate::FromPosition({-3, 0, 0}), HexCoordinate(-2, 0)); // -1.5 -> -2
    // The corners were not refreshed while the radius was 1, so they still match the restored
    // value.
    HexMetrics::InnerRadius = kInner;
    // Every cell centre maps back to its own coordinate.
    for (int z = -4; z <= 4; ++z) {
        // Both signs are covered so that rounding which treats negative coordinates differently
        // would show.
        for (int x = -4; x <= 4; ++x) {
            EXPECT_EQ(HexCoordinate::FromPosition(HexCoordinate(x, z).ToPosition()), HexCoordinate(x, z));
        }
    }
}

TEST(HexCoordinateTest, UnusableRadiiLogAndGiveOrigin) {
    ScopedLogCapture log;
    // Zero and negative values in either place. Each pair must log exactly one error, which the
    // count after the loop relies on.
    const std::vector<std::pair<float, float>> radii = {{0, 0}, {1, 0}, {0, kInner}, {-1, kInner}, {1, -kInner}};
    for (const auto& [outer, inner] : radii) {
        HexMetrics::OuterRadius = outer;
        HexMetrics::InnerRadius = inner;
        EXPECT_EQ(HexCoordinate::FromPosition({5, 0, 7}), HexCoordinate(0, 0));
    }
    EXPECT_EQ(log->Count(LogLevel::Error), radii.size());
    // Usable radii again, so the origin results below are due to the positions alone. Neither NaN
    // nor a value near 1e30 fits an int, and converting such a float is undefined in C++.
    UnitHexes unit;
    EXPECT_EQ(HexCoordinate::FromPosition({NAN, 0, 1}), HexCoordinate(0, 0));
    EXPECT_EQ(HexCoordinate::FromPosition({1e30f, 0, 1}), HexCoordinate(0, 0));
}

TEST(HexCoordinateTest, DistanceIgnoresTheImpliedComponent) {
    // The result is half of |dx| + |dz|; the third component, -x - z, is left out. Hence {2, 0}
    // gives (2 + 0) / 2 = 1, and the last case gives (7 + 7) / 2 = 7.
    EXPECT_EQ(HexCoordinate(0, 0).DistanceTo({1, -1}), 1);
    EXPECT_EQ(HexCoordinate(0, 0).DistanceTo({2, 0}), 1);
    EXPECT_EQ(HexCoordinate(-3, 2).DistanceTo({4, -5}), 7);
}

TEST(HexDirectionTest, NeighboursOfDirectionsAndValuesOutOfRange) {
    using D = HexDirection;
    using X = HexDirectionExtension;
    // Directions run NE, E, SE, SW, W, NW from 0 to 5. Stepping wraps at both ends, and the
    // opposite is three places on: SE, 2, gives NW, 5.
    EXPECT_EQ(X::Next(D::NW), D::NE);
    EXPECT_EQ(X::Next(D::SE), D::SW);
    EXPECT_EQ(X::Previous(D::NE), D::NW);
    EXPECT_EQ(X::Previous(D::W), D::SW);
    EXPECT_EQ(X::Opposite(D::SE), D::NW);
    EXPECT_EQ(X::Opposite(D::NE), D::SW);
    EXPECT_EQ(X::Opposite(D::W), D::E);
    // Values outside 0 to 5 give an empty result and are not wrapped; 6 does not become NE.
    for (int bad : {-1, 6, 100}) {
        const auto d = static_cast<D>(bad);
        EXPECT_FALSE(X::Next(d));
        EXPECT_FALSE(X::Previous(d));
        EXPECT_FALSE(X::Opposite(d));
        EXPECT_FALSE(HexMetrics::GetFirstCorner(d));
        EXPECT_FALSE(HexMetrics::GetSecondSolidCorner(d));
    }
}

TEST(HexMetricsTest, CornersFollowTheRadiiAsStored) {
    HexMetrics::OuterRadius = 2.0f;  // no relation between the radii is enforced
    HexMetrics::InnerRadius = 1.5f;
    HexMetrics::RefreshCorners();
    // Corners start at the top and go clockwise, using the outer radius, half of it and the inner
    // radius: 2, 1 and 1.5 here. The seventh repeats the first, so the second corner of NW can be
    // read at index 6.
    const std::vector<Vector3> expected = {{0, 0, 2}, {1.5f, 0, 1}, {1.5f, 0, -1}, {0, 0, -2},
                                           {-1.5f, 0, -1}, {-1.5f, 0, 1}, {0, 0, 2}};
    for (int k = 0; k < 7; ++k) EXPECT_EQ(HexMetrics::Corners[k], expected[k]) << k;
    EXPECT_EQ(*HexMetrics::GetSecondCorner(HexDirection::NW), *HexMetrics::GetFirstCorner(HexDirection::NE));
    EXPECT_EQ(*HexMetrics::GetSecondCorner(HexDirection::E), expected[2]);
    const Vector3 solid = *HexMetrics::GetFirstSolidCorner(HexDirection::E);
    // Solid corners are the plain ones scaled by 0.95 toward the centre: {1.5, 0, 1} becomes
    // {1.425, 0, 0.95}.
    EXPECT_FLOAT_EQ(solid.x, 1.5f * 0.95f);
    EXPECT_FLOAT_EQ(solid.z, 0.95f);
    // Restores the shared radii and corners for the tests that follow.
    UnitHexes unit;
}

// Member order matters: the log capture comes first so that it outlives the world, and the clock
// and world must exist before what is built from them. The cells belong to the world, so their
// pointers are of no use after it is gone.
struct CellWorld {
    ScopedLogCapture log;
    std::shared_ptr<ManualClock> clock = std::make_shared<ManualClock>();
    World world{clock};
    World::Scope scope{world};
    CellWorld() { RegisterModules(); }
    HexCell* Cell() { return world.CreateObject("Cell")->AddComponent<HexCell>(); }
};

TEST(HexCellTest, LinksAreMadeBothWaysAndBadDirectionsGiveNothing) {
    CellWorld w;
    HexCell* a = w.Cell();
    HexCell* b = w.Cell();
    // One call fills two slots, E of the first cell and W of the second; the first cell's own W
    // stays empty.
    a->SetNeighbor(HexDirection::E, b);
    EXPECT_EQ(b->GetNeighbor(HexDirection::W), a);
    EXPECT_EQ(a->GetNeighbor(HexDirection::E), b);
    EXPECT_EQ(a->GetNeighbor(HexDirection::W), nullptr);
    EXPECT_EQ(a->GetNeighbor(static_cast<HexDirection>(6)), nullptr);
    a->SetNeighbor(static_cast<HexDirection>(-1), b);
    a->SetNeighbor(HexDirection::NE, nullptr);
    // One error for the bad direction and one for the null cell. The total also shows that reading
    // slot 6 above logged nothing.
    EXPECT_EQ(w.log->Count(LogLevel::Error), 2u);
    a->ClearNeighbors();
    EXPECT_EQ(a->GetNeighbor(HexDirection::E), nullptr);
}

TEST(HexCellTest, ShowLayerTakesTheFirstListedLayerTheCellCarries) {
    CellWorld w;
    HexCell* c = w.Cell();
    const Color start{0.1f, 0.2f, 0.3f, 1};
    const Color red{1, 0, 0, 1}, blue{0, 0, 1, 1};
    c->EventLayers = {4, 7};
    c->SetColor(start);
    const std::map<int, Color> colours = {{4, red}, {7, blue}};
    c->ShowLayer({}, colours);
    EXPECT_EQ(c->Color_, start);
    // The cell does not carry 9, so 7 is the first match and gives blue, although 4 comes first in
    // the cell's own list.
    c->ShowLayer({9, 7, 4}, colours);  // order of the shown ids decides, not the cell's order
    EXPECT_EQ(c->Color_, blue);
    // Without a match the cell keeps the colour it had.
    c->ShowLayer({9}, colours);
    EXPECT_EQ(c->Color_, blue);
    c->ShowLayer({4}, {{7, red}});  // matches, but has no colour
    EXPECT_EQ(c->Color_, blue);
    EXPECT_TRUE(w.log->Contains(LogLevel::Error, "'4'"));
    c->SetH(2.0f);
    c->UpdateParent(nullptr, 3.0f);
    // F is the sum of the new G and the H set before: 3 + 2 = 5. A null parent is accepted.
    EXPECT_EQ(c->F(), 5.0f);
}

TEST(HexScriptTest, GeometryFromLua) {
    CellWorld w;
    UnitHexes unit;
    LuaEnv env;
    // Results that are empty in C++ arrive as nil. The script form of ShowLayer takes the colour
    // table as two parallel lists, ids and then colours. The corner and radius checks depend on
    // the unit radii set above.
    const LuaResult r = env.DoString(R"(
        local c = native.HexCoordinate.FromOffsetCoordinate(3, 2)
        assert(c.x == 2 and c.z == 2, c:ToString())
        local p = native.HexCoordinate.FromPosition(native.Vector3(0.1, 0, 1.1))
        assert(p.x == 0 and p.z == 1, p:ToString())
        local X = native.HexDirectionExtension
        local D = native.HexDirection
        assert(X.Next(D.NW) == D.NE and X.Opposite(D.SE) == D.NW and X.Previous(D.NE) == D.NW)
        assert(X.Next(6) == nil and X.Opposite(-1) == nil)
        assert(native.HexMetrics.GetFirstCorner(7) == nil)
        local corner = native.HexMetrics.GetSecondCorner(D.NW)
        assert(corner.z == 1 and corner.x == 0)
        assert(native.HexMetrics.SolidFactor > 0.94 and native.HexMetrics.OuterRadius == 1)
        local a = native.SceneObject.Create("A"):AddComponent("HexCell")
        local b = native.SceneObject.Create("B"):AddComponent("HexCell")
        a:SetNeighbor(D.E, b)
        assert(b:GetNeighbor(D.W) == a and a:GetNeighbor(9) == nil)
        a.EventLayers = { 3, 5 }
        a:ShowLayer({ 5 }, { 5 }, { native.Color(1, 0, 0, 1) })
        assert(a.Color.r == 1 and a.Color.g == 0)
    )");
    EXPECT_TRUE(r.ok) << r.error;
    // The out-of-range directions in the script must stay quiet: they return nil without logging
    // an error.
    EXPECT_EQ(w.log->Count(LogLevel::Error), 0u) << w.log->Text();
}

}  // namespace
}  // namespace tessary

#pragma once
// A hex map in a headless world: the log captured, a manual clock, every module registered and one
// HexMap of at most 4 x 4 cells per block.
#include <memory>

#include "modules/RegisterModules.h"
#include "platform/log/LogSinks.h"
#include "platform/scene/SceneObject.h"
#include "platform/scene/World.h"
#include "platform/time/Clock.h"
#include "worldmap/hex/HexMap.h"
#include "worldmap/hex/HexMetrics.h"

namespace tessary::testing {

struct HexMapWorld {
    ScopedLogCapture log;
    std::shared_ptr<ManualClock> clock = std::make_shared<ManualClock>();
    World world{clock};
    World::Scope scope{world};
    HexMap* map = nullptr;

    // With `unitCells` the metrics take cells of outer radius 1 before the map is made; without, they
    // stay as the last map file left them.
    explicit HexMapWorld(bool unitCells) {
        RegisterModules();
        if (unitCells) {
            HexMetrics::OuterRadius = 1.0f;
            HexMetrics::InnerRadius = 0.8660254f;
            HexMetrics::RefreshCorners();
        }
        map = world.CreateObject("Map")->AddComponent<HexMap>();
        map->SetGridMaxWidthAdnHeight(4, 4);
    }
    void Frame() {
        clock->Advance(0.02);
        world.RunFrame(0.02);
    }
};

}  // namespace tessary::testing

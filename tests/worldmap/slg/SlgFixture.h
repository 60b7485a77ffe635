#pragma once
// The world map in a headless world: an 800 x 600 screen, the camera pair (main camera with its
// controller and the sibling "SLGBgCamera" looking straight down at a background plane), a hex map
// with its entry point, a full-screen input surface on an overlay canvas with an event system fed
// by injected pointer input, a manual clock and the process's script environment.
//
// The background plane lies at y = -50 under the background camera, well below the hex map at
// y = 0, so the main camera's rays meet the map first and the background camera's only the plane.
#include <gtest/gtest.h>

#include <string>

#include "platform/math/Quaternion.h"
#include "platform/physics/PrimitiveColliders.h"
#include "platform/render/Camera.h"
#include "platform/scene/SceneObject.h"
#include "platform/scene/Transform.h"
#include "platform/scene/World.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "ui/UiScreenFixture.h"
#include "worldmap/hex/HexMap.h"
#include "worldmap/hex/SLGMapData.h"
#include "worldmap/slg/SLGCameraController.h"
#include "worldmap/slg/SLGEnter.h"
#include "worldmap/slg/SLGInputController.h"
#include "worldmap/slg/SLGPlayer.h"

namespace tessary::testing {

// One block column of `rows` blocks of width x height cells; cell (x, z) carries layer
// layerOf(x, z) (none when negative).
template <class LayerOf>
std::string MapText(int rows, int width, int height, LayerOf layerOf) {
    SLGMapData map;
    map.Width = width;
    map.Height = height * rows;
    map.OuterRadius = 1.0f;
    map.InnerRadius = 0.8660254f;
    map.gridLists.emplace_back();
    for (int h = 0; h < rows; ++h) {
        SLGGridItem block;
        block.GridWidth = width;
        block.GridHeight = height;
        for (int z = 0; z < height; ++z) {
            for (int x = 0; x < width; ++x) {
                const int layer = layerOf(x, z);
                block.CellItems.push_back({{x, z}, layer < 0 ? std::vector<int>{} : std::vector<int>{layer}});
            }
        }
        map.gridLists.back().cellGrids.push_back(block);
    }
    return WriteSLGMapData(map);
}

struct SlgFixture : HeadlessScreen {
    // Where the main camera's view centre meets y = 0 when its rig sits at the origin.
    static constexpr float kViewReachX = 18.5f + 0.5f * 141.42136f;
    static constexpr float kViewReachZ = 11.0f + 0.5f * 141.42136f;

    ScopedScriptHost host{env};
    Transform* rig = nullptr;
    SLGCameraController* control = nullptr;
    Camera* mainCamera = nullptr;
    Camera* bgCamera = nullptr;
    HexMap* map = nullptr;
    SLGEnter* enter = nullptr;
    SLGInputController* input = nullptr;

    SlgFixture() : HeadlessScreen(0.02) {
        world.time().SetFixedDeltaTime(0.02);

        // The rig is placed so that the main camera looks at (3, 0, 2), over the test maps.
        rig = world.CreateObject("Cameras")->transform();
        rig->SetPosition({3.0f - kViewReachX, 0.0f, 2.0f - kViewReachZ});
        SceneObject* main = world.CreateObject("SLGMainCamera", rig);
        mainCamera = main->AddComponent<Camera>();
        mainCamera->SetOrthographic(true);
        control = main->AddComponent<SLGCameraController>();
        control->bgOriginPosition = {1.74f, -49.0f, 20.0f};
        SceneObject* bg = world.CreateObject("SLGBgCamera", rig);
        bgCamera = bg->AddComponent<Camera>();
        bgCamera->SetOrthographic(true);
        bg->transform()->SetRotation(Quaternion::Euler(90.0f, 0.0f, 0.0f));  // down, with up along +z
        SceneObject* plane = world.CreateObject("Background");
        plane->transform()->SetPosition({0.0f, -50.5f, 20.0f});
        plane->AddComponent<BoxCollider>()->SetSize({400.0f, 1.0f, 400.0f});

        SceneObject* mapObject = world.CreateObject("WorldMap");
        map = mapObject->AddComponent<HexMap>();
        enter = mapObject->AddComponent<SLGEnter>();
        enter->_hexMap = map;
        enter->_cameraControl = control;

        Canvas* canvas = AddPointerCanvas();
        RectTransform* surface = RectTransform::Of(
            world.CreateObjectWith<RectTransform>("InputSurface", canvas->transform())->transform());
        surface->SetSizeDelta({800, 600});
        surface->SetPosition({400, 300, 0});
        surface->sceneObject()->AddComponent<Image>();
        input = surface->sceneObject()->AddComponent<SLGInputController>();
        Frame();
    }
    // The background point under a screen point (what the controller's hit tests see).
    Vector3 BgPointUnder(Vector2 screen) const {
        Vector3 p;
        Camera::ScreenPointToPlane(bgCamera, screen, {0, -50, 0}, {0, 1, 0}, p);
        return p;
    }
};

}  // namespace tessary::testing

#pragma once
// The puzzle editor in a headless world: an 800 x 600 overlay canvas holding a 550 x 450 board
// (MapUI), a cell template (a Cell with an Image child), a drop-down and a MapEditor whose pieces
// are ground, wall, goal, box, player and goal with box, in that order. The writable data folder
// is a fresh temporary folder.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "modules/RegisterModules.h"
#include "platform/app/Application.h"
#include "platform/app/TempFolder.h"
#include "platform/log/LogSinks.h"
#include "platform/scene/World.h"
#include "platform/script/LuaEnv.h"
#include "platform/time/Clock.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Dropdown.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "worldmap/boxpuzzle/BoxAssets.h"
#include "worldmap/boxpuzzle/Cell.h"
#include "worldmap/boxpuzzle/MapEditor.h"
#include "worldmap/boxpuzzle/MapUI.h"

namespace tessary::testing {

struct BoxPuzzleFixture {
    ScopedLogCapture log;
    TempFolder data;
    Application app;
    ScopedCurrentApplication appScope{app};
    std::shared_ptr<ManualClock> clock = std::make_shared<ManualClock>();
    World world{clock};
    World::Scope scope{world};
    RectTransform* canvas = nullptr;
    RectTransform* board = nullptr;
    LittleGame::Cell* cellTemplate = nullptr;
    Dropdown* dropdown = nullptr;
    LittleGame::MapUI* ui = nullptr;
    LittleGame::MapEditor* editor = nullptr;

    BoxPuzzleFixture() {
        RegisterModules();
        app.SetPersistentDataPath(data.path().string());
        app.screen().SetSize(800, 600);
        SceneObject* canvasObject = world.CreateObjectWith<RectTransform>("Canvas");
        canvasObject->AddComponent<Canvas>();
        canvas = RectTransform::Of(canvasObject->transform());
        RectTransform* cell = NewRect("Cell", canvas, {48, 48});
        NewRect("Image", cell, {48, 48})->sceneObject()->AddComponent<Image>();
        cellTemplate = cell->sceneObject()->AddComponent<LittleGame::Cell>();
        cell->sceneObject()->SetActive(false);
        board = NewRect("Board", canvas, {550, 450});
        ui = board->sceneObject()->AddComponent<LittleGame::MapUI>();
        ui->cellPrefab = Handle<LittleGame::Cell>(cellTemplate);
        dropdown = NewRect("Pieces", canvas, {160, 30})->sceneObject()->AddComponent<Dropdown>();
        SceneObject* editorObject = world.CreateObject("Editor");
        editorObject->SetActive(false);  // wakes once configured, as a template's editor would
        editor = editorObject->AddComponent<LittleGame::MapEditor>();
        editor->dropdown = Handle<Dropdown>(dropdown);
        editor->mapUI = Handle<LittleGame::MapUI>(ui);
        editor->BoxConfig = Pieces();
        editorObject->SetActive(true);
    }

    static std::shared_ptr<LittleGame::BoxAssets> Pieces() {
        using LittleGame::AssetType;
        auto pieces = std::make_shared<LittleGame::BoxAssets>();
        const std::pair<const char*, AssetType> entries[] = {
            {"地面", AssetType::Ground}, {"墙体", AssetType::Wall},   {"终点", AssetType::Goal},
            {"箱子", AssetType::Box},    {"人物", AssetType::Player}, {"终点_箱子", AssetType::GoalWithBox}};
        for (const auto& [text, type] : entries) {
            LittleGame::BoxAssets::BoxAssetsModel model;
            model.Description = text;
            model.layer = type;
            model.Sprite.asset = "Assets/UI/Box/piece" + std::to_string(static_cast<int>(type)) + ".png";
            pieces->boxAssets.push_back(model);
        }
        return pieces;
    }

    RectTransform* NewRect(const std::string& name, Transform* parent, Vector2 size) {
        RectTransform* rt =
            RectTransform::Of(world.CreateObjectWith<RectTransform>(name, parent)->transform());
        rt->SetSizeDelta(size);
        return rt;
    }
    void Frame(int count = 1) {
        for (int i = 0; i < count; ++i) {
            clock->Advance(0.02);
            world.RunFrame(0.02);
        }
    }
    // Moves the pointer over a point of the board (local units) and presses it.
    void Press(Vector2 local) {
        const Vector3 screen = board->TransformPoint({local.x, local.y, 0});
        world.inputInjector().MouseMove(screen);
        world.inputInjector().MouseButtonDown(0);
    }
    void Release() { world.inputInjector().MouseButtonUp(0); }
    // The centre of a cell in the board's local units.
    static Vector2 CentreOf(int row, int column) {
        return {-275.0f + 24 + 50 * column, -225.0f + 24 + 50 * row};
    }
};

}  // namespace tessary::testing

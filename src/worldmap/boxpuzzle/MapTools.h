#pragma once
// MapTools: the piece a cell value shows, and the level files of the editor.
//
// A level file is JSON, written by Export and read by Load and LoadText:
//   {"format": "box-puzzle-level", "version": 1, "width": 11, "height": 9,
//    "cells": [<99 integers, row-major from the bottom row>]}
// Level files live in the folder "BoxLevels" of the writable data folder; a level is named by a
// plain file name (letters, digits, '_' and '-', at most 64 of them), saved as "<name>.json".
// Anything else is refused, so no name reaches outside that folder.
#include <filesystem>
#include <string>
#include <string_view>

#include "worldmap/boxpuzzle/BoxAssetType.h"

namespace tessary::LittleGame {

class MapData;

class MapTools {
public:
    static constexpr std::string_view LevelFolder = "BoxLevels";
    static constexpr std::size_t MaxLevelBytes = 64 * 1024;

    // Goal with box when both bits are set, else player, box, ground, wall, goal, none in that order.
    static AssetType GetAssetType(int value);

    // The level file's text of a board.
    static std::string ToText(const MapData& mapData);
    // Reads a level text into mapData; false with `error` (and mapData untouched) when it is not one.
    static bool LoadText(std::string_view text, MapData& mapData, std::string& error);

    // Saves the board as the level `name`; false with the reason logged.
    static bool Export(const MapData& mapData, std::string_view name);
    // Loads the level `name` into mapData; false with the reason logged and mapData kept.
    static bool Load(std::string_view name, MapData& mapData);

    // The file of level `name`, or empty with `error` when the name is refused.
    static std::filesystem::path LevelPath(std::string_view name, std::string& error);
};

}  // namespace tessary::LittleGame

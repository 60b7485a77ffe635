/*
 * Translates boards to and from level files and decides which piece stands for a cell value.
 * Export turns a board into text with ToText and writes it to the path LevelPath builds; Load goes
 * the other way through LevelPath, a size check and LoadText, which ends in MapData::LoadData.
 * Reasons for a failure travel upward as an error text that Export and Load log. ToText and
 * LoadText share the constants for format, version and board size, so raising kVersion makes
 * LoadText refuse levels saved before.
 */
#include "worldmap/boxpuzzle/MapTools.h"

#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <system_error>
#include <vector>

#include "platform/app/Application.h"
#include "platform/app/AtomicFile.h"
#include "platform/log/Log.h"
#include "worldmap/boxpuzzle/MapData.h"

namespace tessary::LittleGame {
namespace {

constexpr std::string_view kFormat = "box-puzzle-level";
constexpr int kVersion = 1;

// Explicit ASCII ranges keep the result independent of the locale. Dots and slashes fail, so
// "level_01" passes while "a.b" and "../a" do not.
bool IsPlainName(std::string_view name) {
    if (name.empty() || name.size() > 64) return false;
    for (const char ch : name) {
        const bool ok = (ch >= 'a' && ch <= 'z') || (ch >= 'A' && ch <= 'Z') || (ch >= '0' && ch <= '9') ||
                        ch == '_' || ch == '-';
        if (!ok) return false;
    }
    return true;
}

}  // namespace

AssetType MapTools::GetAssetType(int value) {
    // The pair is tested first because 516 (4 + 512) would otherwise end at the box test. Ground
    // comes before goal, so 5 (1 + 4) gives Ground.
    if (MapData::IsTarget(value) && MapData::IsBox(value)) return AssetType::GoalWithBox;
    if (MapData::IsPlayer(value)) return AssetType::Player;
    if (MapData::IsBox(value)) return AssetType::Box;
    if (MapData::IsPlane(value)) return AssetType::Ground;
    if (MapData::IsWall(value)) return AssetType::Wall;
    if (MapData::IsTarget(value)) return AssetType::Goal;
    return AssetType::None;
}

std::string MapTools::ToText(const MapData& mapData) {
    // One row per line keeps the file readable and easy to edit by hand.
    std::ostringstream out;
    out << "{\"format\": " << nlohmann::json(kFormat).dump() << ", \"version\": " << kVersion
        << ", \"width\": " << MapData::MapWidth << ", \"height\": " << MapData::MapHeight
        << ",\n \"cells\": [";
    for (int i = 0; i < MapData::CellCount; ++i) {
        if (i % MapData::MapWidth == 0) out << "\n  ";
        out << mapData.planeIndexData[static_cast<std::size_t>(i)];
        // JSON allows no comma after the last element, so index 98 gets none; index 10 ends the
        // first row with a bare comma because a line break follows.
        if (i + 1 < MapData::CellCount) out << (i % MapData::MapWidth == MapData::MapWidth - 1 ? "," : ", ");
    }
    out << "\n]}\n";
    return out.str();
}

bool MapTools::LoadText(std::string_view text, MapData& mapData, std::string& error) {
    if (text.size() > MaxLevelBytes) {
        error = Format("the level is {0} bytes, more than {1}", text.size(), MaxLevelBytes);
        return false;
    }
    // With exceptions turned off, malformed text comes back as a discarded value instead of a
    // throw.
    const nlohmann::json level = nlohmann::json::parse(text, nullptr, false);
    if (level.is_discarded()) {
        error = "the level is not valid JSON";
        return false;
    }
    if (!level.is_object()) {
        error = "the level is not a JSON object";
        return false;
    }
    const auto format = level.find("format");
    if (format == level.end() || *format != kFormat) {
        error = Format("the level's \"format\" is not \"{0}\"", kFormat);
        return false;
    }
    const auto version = level.find("version");
    // The integer test is needed because the JSON library compares 1.0 equal to 1.
    if (version == level.end() || !version->is_number_integer() || *version != kVersion) {
        error = Format("the level's \"version\" is not {0}", kVersion);
        return false;
    }
    const auto width = level.find("width");
    const auto height = level.find("height");
    if (width == level.end() || height == level.end() || *width != MapData::MapWidth ||
        *height != MapData::MapHeight) {
        error = Format("the level is not {0} x {1} cells", MapData::MapWidth, MapData::MapHeight);
        return false;
    }
    const auto cells = level.find("cells");
    if (cells == level.end() || !cells->is_array()) {
        error = "the level has no \"cells\" array";
        return false;
    }
    std::vector<int> values;
    values.reserve(cells->size());
    for (const nlohmann::json& cell : *cells) {
        // The range is checked in 64 bits before narrowing to int, so a huge number cannot wrap
        // into a valid cell value. A value such as 8 passes this test and is refused later by the
        // bit check in MapData::LoadData.
        if (!cell.is_number_integer() || cell.get<std::int64_t>() < 0 ||
            cell.get<std::int64_t>() > CellBits::All) {
            error = Format("cell {0} is not a cell value", values.size());
            return false;
        }
        values.push_back(cell.get<int>());
    }
    return mapData.LoadData(values, error);
}

std::filesystem::path MapTools::LevelPath(std::string_view name, std::string& error) {
    if (!IsPlainName(name)) {
        error = Format("'{0}' is not a level name (letters, digits, '_' and '-', 1 to 64 of them)", name);
        return {};
    }
    const std::string& root = Application::Current().persistentDataPath();
    if (root.empty()) {
        error = "there is no writable data folder";
        return {};
    }
    return std::filesystem::path(root) / LevelFolder / (std::string(name) + ".json");
}

bool MapTools::Export(const MapData& mapData, std::string_view name) {
    std::string error;
    const std::filesystem::path path = LevelPath(name, error);
    std::error_code ec;
    if (!path.empty()) std::filesystem::create_directories(path.parent_path(), ec);
    // The order of the tests matters: nothing is written after a refused name or a failed folder
    // creation. A folder failure only sets ec, so its message is copied into error below.
    if (path.empty() || ec || !WriteFileAtomically(path, ToText(mapData), error)) {
        if (ec) error = ec.message();
        Log::Error(Format("MapTools.Export: level '{0}' not saved: {1}", name, error));
        return false;
    }
    Log::Info(Format("MapTools.Export: level '{0}' saved", name));
    return true;
}

bool MapTools::Load(std::string_view name, MapData& mapData) {
    std::string error;
    const std::filesystem::path path = LevelPath(name, error);
    if (path.empty()) {
        Log::Error(Format("MapTools.Load: {0}", error));
        return false;
    }
    std::error_code ec;
    // Asking for the size first avoids reading an oversized file into memory. LoadText repeats the
    // limit because it is also called with text that came from no file.
    const auto size = std::filesystem::file_size(path, ec);
    if (ec) {
        Log::Error(Format("MapTools.Load: level '{0}' cannot be read: {1}", name, ec.message()));
        return false;
    }
    if (size > MaxLevelBytes) {
        Log::Error(
            Format("MapTools.Load: level '{0}' is {1} bytes, more than {2}", name, size, MaxLevelBytes));
        return false;
    }
    std::ifstream in(path, std::ios::binary);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // A file that did not open has its fail bit set without the end-of-file bit, so it is reported
    // here and not as invalid JSON.
    if (!in.good() && !in.eof()) {
        Log::Error(Format("MapTools.Load: level '{0}' cannot be read", name));
        return false;
    }
    if (!LoadText(text, mapData, error)) {
        Log::Error(Format("MapTools.Load: level '{0}' refused, the current map is kept: {1}", name, error));
        return false;
    }
    return true;
}

}  // namespace tessary::LittleGame

/*
 * Turns the text of a map file into HexData and writes text files below the writable data folder.
 * A conversion runs in a fixed order: parse, then CheckMap, then Convert, which indexes blocks and
 * cells without tests of its own because CheckMap has already proved the sizes. The result is
 * built in a local and handed over as the last step, so a failed conversion leaves the caller's
 * data as it was. Saving goes through SaveFilePath, which decides where a name may lead before a
 * folder or file is made.
 */
#include "worldmap/hex/FileUtils.h"

#include <algorithm>
#include <limits>
#include <system_error>
#include <utility>

#include "platform/app/Application.h"
#include "platform/app/AtomicFile.h"
#include "platform/log/Log.h"
#include "platform/reflect/ClassBuilder.h"

namespace tessary::SLGTools {
namespace {

// Spells a block as a path through the JSON, such as gridLists[2].cellGrids[0], so an error can be
// found in the file.
std::string BlockName(std::size_t w, std::size_t h) {
    return "gridLists[" + std::to_string(w) + "].cellGrids[" + std::to_string(h) + "]";
}

// Everything the conversion relies on, checked before any copy is made.
bool CheckMap(const SLGMapData& map, std::string& error) {
    // Written as "not greater than 0" so that NaN is refused too; a test for <= 0 would let it
    // pass.
    if (!(map.OuterRadius > 0.0f) || !(map.InnerRadius > 0.0f)) {
        error = "map file: OuterRadius and InnerRadius must be greater than 0";
        return false;
    }
    if (map.gridLists.empty()) {
        error = "map file: gridLists holds no block column";
        return false;
    }
    // The first column sets the row count that the others must match. Convert sizes every column
    // of the result from this one number.
    const std::size_t rows = map.gridLists[0].cellGrids.size();
    if (rows == 0) {
        error = "map file: gridLists[0].cellGrids holds no block";
        return false;
    }
    for (std::size_t w = 0; w < map.gridLists.size(); ++w) {
        const auto& column = map.gridLists[w].cellGrids;
        if (column.size() != rows) {
            error = "map file: gridLists[" + std::to_string(w) + "].cellGrids holds " + std::to_string(column.size()) +
                    " blocks, gridLists[0] holds " + std::to_string(rows);
            return false;
        }
        for (std::size_t h = 0; h < rows; ++h) {
            const SLGGridItem& block = column[h];
            // Signs are tested before the product: -2 x -3 is 6 and would otherwise match a block
            // listing six cells.
            if (block.GridWidth < 0 || block.GridHeight < 0) {
                error = "map file: " + BlockName(w, h) + ": GridWidth and GridHeight must not be negative";
                return false;
            }
            // Widened before multiplying. 65536 x 65536 is 4294967296, which does not fit a 32-bit
            // int.
            const long long expected = static_cast<long long>(block.GridWidth) * block.GridHeight;
            if (expected > kMaxBlockCells) {
                error = "map file: " + BlockName(w, h) + ": more than " + std::to_string(kMaxBlockCells) + " cells";
                return false;
            }
            if (static_cast<long long>(block.CellItems.size()) != expected) {
                error = "map file: " + BlockName(w, h) + ": CellItems holds " + std::to_string(block.CellItems.size()) +
                        " cells, GridWidth x GridHeight is " + std::to_string(expected);
                return false;
            }
            for (std::size_t i = 0; i < block.CellItems.size(); ++i) {
                const SLGCoordinate& c = block.CellItems[i].Coordinate;
                // Both ends are compared instead of taking an absolute value, which the smallest
                // int does not have.
                if (c.x < -kMaxMapCoordinate || c.x > kMaxMapCoordinate || c.z < -kMaxMapCoordinate ||
                    c.z > kMaxMapCoordinate) {
                    error = "map file: " + BlockName(w, h) + ".CellItems[" + std::to_string(i) +
                            "].Coordinate: outside +-" + std::to_string(kMaxMapCoordinate);
                    return false;
                }
            }
        }
    }
    return true;
}

// Map is SLGMapData& (cells moved out) or const SLGMapData& (copied).
template <class Map>
void Convert(Map&& map, HexData& out) {
    // Filled completely before it replaces `out`, so a failed allocation on the way cannot leave
    // the caller with half a map.
    HexData data;
    data.Width = map.Width;
    data.Height = map.Height;
    data.OuterRadius = map.OuterRadius;
    data.InnerRadius = map.InnerRadius;
    // Reading column 0 relies on CheckMap having refused an empty gridLists.
    const std::size_t rows = map.gridLists[0].cellGrids.size();
    data.HexGridItems.resize(map.gridLists.size());
    for (std::size_t w = 0; w < map.gridLists.size(); ++w) {
        data.HexGridItems[w].resize(rows);
        for (std::size_t h = 0; h < rows; ++h) {
            // The reference takes its constness from `map`, so the same line serves both the
            // moving and the copying case.
            auto& block = map.gridLists[w].cellGrids[h];
            HexGridItem& item = data.HexGridItems[w][h];
            item.CellWidth = block.GridWidth;
            item.CellHeight = block.GridHeight;
            item.HexCellItems.resize(block.CellItems.size());
            for (std::size_t i = 0; i < block.CellItems.size(); ++i) {
                auto& cell = block.CellItems[i];
                item.HexCellItems[i].Coordinate = HexCoordinate::FromOffsetCoordinate(cell.Coordinate.x, cell.Coordinate.z);
                // The reference has to be stripped first: is_const is false for a reference type,
                // even for const SLGMapData&.
                if constexpr (std::is_const_v<std::remove_reference_t<Map>>) {
                    item.HexCellItems[i].LayersData = cell.EventLayers;
                } else {
                    item.HexCellItems[i].LayersData = std::move(cell.EventLayers);
                }
            }
        }
    }
    out = std::move(data);
}

// Compares whole path parts, so "a/../b" is caught while a file called "a..b" is not.
bool HasDotDot(const std::filesystem::path& path) {
    return std::any_of(path.begin(), path.end(), [](const std::filesystem::path& part) { return part == ".."; });
}

// True when `path` lies inside `folder` (both canonical or weakly canonical).
bool IsInside(const std::filesystem::path& folder, const std::filesystem::path& path) {
    // Walks both paths part by part instead of comparing text: /data/app2/x starts with the
    // characters of /data/app, but the part "app2" differs from "app". The folder itself does not
    // count as inside, since at least one part must be left over.
    auto f = folder.begin();
    auto p = path.begin();
    for (; f != folder.end(); ++f, ++p) {
        if (f->empty()) continue;  // trailing separator
        if (p == path.end() || *f != *p) return false;
    }
    return p != path.end();
}

}  // namespace

bool FileUtils::ConvertJsonToHexData(std::string_view json, HexData& out, std::string& error) {
    SLGMapData map;
    // CheckMap runs only on a map that parsed, and whichever step fails has filled `error`. The
    // map is a local that is dropped afterwards, so Convert may take the layer lists out of it.
    if (!ParseSLGMapData(json, map, error) || !CheckMap(map, error)) return false;
    Convert(map, out);
    return true;
}

bool FileUtils::ConvertMapDataToHexData(const SLGMapData& map, HexData& out, std::string& error) {
    if (!CheckMap(map, error)) return false;
    // `map` is const here, so the layer lists are copied and the caller's records stay whole.
    Convert(map, out);
    return true;
}

std::shared_ptr<HexData> FileUtils::ConvertJsonToHexDataByJsonUtilities(std::string_view json) {
    auto data = std::make_shared<HexData>();
    std::string error;
    if (!ConvertJsonToHexData(json, *data, error)) {
        Log::Error(error);
        return nullptr;
    }
    return data;
}

bool FileUtils::SaveFilePath(std::string_view folder, std::string_view saveFileName, std::filesystem::path& out,
                             std::string& error) {
    std::string base(folder);
    // With one kind of separator, "maps\a" means the same folder on every platform, and HasDotDot
    // also sees the ".." in "..\a".
    std::replace(base.begin(), base.end(), '\\', '/');
    if (base.empty()) {
        error = "FileUtils.SaveFile: the writable data folder is not set";
        return false;
    }
    std::string name(saveFileName);
    std::replace(name.begin(), name.end(), '\\', '/');
    const std::filesystem::path relative(name);
    // A zero character is refused because system calls end a name there. has_root_path adds names
    // that are rooted without being absolute, such as "C:x" on Windows. The last two tests refuse
    // names that end in a folder, such as "maps/" and "maps/.".
    if (name.empty() || name.find('\0') != std::string::npos || relative.is_absolute() || relative.has_root_path() ||
        HasDotDot(relative) || !relative.has_filename() || relative.filename() == ".") {
        error = "FileUtils.SaveFile: \"" + std::string(saveFileName) + "\" does not name a file inside the writable data folder";
        return false;
    }
    std::filesystem::path path = std::filesystem::path(base) / relative;
    // "maps/a" becomes "maps/a.json". "map.v2" stays as it is, because ".v2" counts as an
    // extension.
    if (!path.has_extension()) path += ".json";
    // A link inside the folder must not lead the write elsewhere.
    std::error_code ec;
    // weakly_canonical resolves links in the part of the path that exists and only tidies the
    // rest, so the test works before the subfolders have been made.
    const auto realFolder = std::filesystem::weakly_canonical(base, ec);
    const auto realPath = ec ? std::filesystem::path() : std::filesystem::weakly_canonical(path, ec);
    if (ec || !IsInside(realFolder, realPath)) {
        error = "FileUtils.SaveFile: \"" + std::string(saveFileName) + "\" leads outside the writable data folder";
        return false;
    }
    out = std::move(path);
    return true;
}

bool FileUtils::SaveFile(std::string_view saveFileName, std::string_view fileContent) {
    std::filesystem::path path;
    std::string error;
    // Gives the parent folder to create; the second call below sets `path` anew for the write.
    if (!SaveFilePath(Application::Current().persistentDataPath(), saveFileName, path, error)) {
        Log::Error(error);
        return false;
    }
    std::error_code ec;
    // Folders that already exist are not an error here.
    std::filesystem::create_directories(path.parent_path(), ec);
    if (ec) {
        Log::Error("FileUtils.SaveFile: cannot create " + path.parent_path().string() + ": " + ec.message());
        return false;
    }
    // Checked again now that the folders exist: a link among them must not lead the write elsewhere.
    if (!SaveFilePath(Application::Current().persistentDataPath(), saveFileName, path, error)) {
        Log::Error(error);
        return false;
    }
    if (!WriteFileAtomically(path, fileContent, error)) {
        Log::Error("FileUtils.SaveFile: " + error);
        return false;
    }
    return true;
}

namespace {
// The by-value strings own their text during the call, so the views passed on stay valid.
std::shared_ptr<HexData> ScriptConvert(std::string json) { return FileUtils::ConvertJsonToHexDataByJsonUtilities(json); }
bool ScriptSave(std::string name, std::string content) { return FileUtils::SaveFile(name, content); }
}  // namespace

// A script gets nil or false and finds the reason only in the log; the calls that return an error
// text are not bound.
void FileUtils::Reflect(ClassBuilder<FileUtils>& c) {
    c.Doc("Map files into HexData, and saving authoring files under the writable data folder.");
    c.StaticMethod("ConvertJsonToHexDataByJsonUtilities", &ScriptConvert)
        .Doc("the HexData of a map file, or nil (the reason is logged)");
    c.StaticMethod("SaveFile", &ScriptSave).Doc("write text under the writable data folder; true on success");
}

}  // namespace tessary::SLGTools

#pragma once
// Map files into the ready-to-build HexData, and saving the authoring files.
//
// Reading a map (the whole file is checked before anything is handed back, so a caller can keep its
// current map on failure):
//
//   HexData data;
//   std::string error;
//   if (!SLGTools::FileUtils::ConvertJsonToHexData(text, data, error)) { Log::Error(error); return; }
//   HexMetrics::OuterRadius = data.OuterRadius; ...; map.LoadFromFile(data.HexGridItems, color);
//
// or ConvertJsonToHexDataByJsonUtilities(text), which logs the reason and gives null on failure.
// Checks: JSON nesting at most kMaxMapJsonDepth, every key present with its type, integers within
// int, coordinates within kMaxMapCoordinate, sizes not negative, radii finite and greater than 0, at
// least one block column with at least one block, every column with as many blocks as the first, and
// every block listing exactly GridWidth x GridHeight cells.
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

#include "worldmap/hex/HexData.h"
#include "worldmap/hex/SLGMapData.h"

namespace tessary::SLGTools {

class FileUtils {
public:
    static void Reflect(ClassBuilder<FileUtils>& c);

    // True with `out` filled; false with `error` saying what is wrong and where (`out` untouched).
    static bool ConvertJsonToHexData(std::string_view json, HexData& out, std::string& error);
    // The same checks for records already in memory (built by a tool or a script).
    static bool ConvertMapDataToHexData(const SLGMapData& map, HexData& out, std::string& error);
    // Null (after logging the reason) when the text is not a usable map file.
    static std::shared_ptr<HexData> ConvertJsonToHexDataByJsonUtilities(std::string_view json);

    // Writes `fileContent` (UTF-8, replacing the file) to <writable data folder>/<saveFileName>, with
    // ".json" appended when the name has no extension and the folders made as needed. Names that
    // would leave the folder (absolute, "..", a link pointing outside) are refused. Errors are logged.
    static bool SaveFile(std::string_view saveFileName, std::string_view fileContent);
    // Where SaveFile writes `saveFileName` under `folder`, or false with the reason.
    static bool SaveFilePath(std::string_view folder, std::string_view saveFileName, std::filesystem::path& out,
                             std::string& error);
};

}  // namespace tessary::SLGTools

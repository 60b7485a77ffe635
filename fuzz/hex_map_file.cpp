// Fuzzes the world-map file reader and the map-description builder: no input crashes, hangs or is
// accepted half-checked. A map file that reads must convert into a block table the map can build
// (every block with GridWidth x GridHeight cells, columns of one length), and what the writer makes
// of it must read back equal; a description that builds must make a map file that reads.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/log/Log.h"
#include "worldmap/hex/FileUtils.h"
#include "worldmap/hex/HexMapDescription.h"
#include "worldmap/hex/SLGMapData.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace tessary;
    Log::SetMinimumLevel(LogLevel::Error);
    const std::string_view text(reinterpret_cast<const char*>(data), size);

    std::string error;
    SLGMapData map;
    if (ParseSLGMapData(text, map, error)) {
        SLGMapData back;
        if (!ParseSLGMapData(WriteSLGMapData(map), back, error) || !(back == map)) __builtin_trap();
        HexData hex;
        if (SLGTools::FileUtils::ConvertMapDataToHexData(map, hex, error)) {
            const std::size_t rows = hex.HexGridItems.at(0).size();
            if (rows == 0) __builtin_trap();
            for (const auto& column : hex.HexGridItems) {
                if (column.size() != rows) __builtin_trap();
                for (const HexGridItem& block : column) {
                    if (block.CellWidth < 0 || block.CellHeight < 0 ||
                        block.HexCellItems.size() != static_cast<std::size_t>(block.CellWidth) * block.CellHeight) {
                        __builtin_trap();
                    }
                }
            }
            HexData fromText;
            if (!SLGTools::FileUtils::ConvertJsonToHexData(text, fromText, error) || !(fromText == hex)) __builtin_trap();
        }
    } else if (error.empty()) {
        __builtin_trap();  // a refusal always says why
    }

    SLGMapData described;
    if (size < 4096 && BuildMapFromDescription(text, described, error)) {
        HexData hex;
        if (!SLGTools::FileUtils::ConvertJsonToHexData(WriteSLGMapData(described), hex, error)) __builtin_trap();
    }
    return 0;
}

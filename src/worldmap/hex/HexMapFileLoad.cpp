/*
 * Turns map-file text into a loaded and drawn map, passing the sizes through the shared
 * HexMetrics.
 */
#include "worldmap/hex/HexMapFileLoad.h"

#include "worldmap/hex/FileUtils.h"
#include "worldmap/hex/HexMap.h"
#include "worldmap/hex/HexMetrics.h"

namespace tessary {

bool LoadHexMapText(HexMap& map, std::string_view text, const Color& defaultColor, std::string& error) {
    HexData data;
    if (!SLGTools::FileUtils::ConvertJsonToHexData(text, data, error)) return false;
    // The radii must be set before the load, which places blocks by them, and the corners before
    // Refresh, which draws with them.
    HexMetrics::Width = data.Width;
    HexMetrics::Height = data.Height;
    HexMetrics::OuterRadius = data.OuterRadius;
    HexMetrics::InnerRadius = data.InnerRadius;
    HexMetrics::RefreshCorners();
    if (!map.LoadFromFile(data.HexGridItems, defaultColor)) {
        error = "the map could not build its blocks (see the log)";
        return false;
    }
    map.Refresh();
    return true;
}

}  // namespace tessary

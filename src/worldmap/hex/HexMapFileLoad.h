#pragma once
// Loading a map file into a HexMap in one step, for the world-map entry point and tools:
//
//   std::string error;
//   if (!LoadHexMapText(*hexMap, text, defaultColor, error)) {
//       Log::Error(error);  // "map file: gridLists[0]...: ..."; the loaded map and HexMetrics are kept
//   }
//
// The text is converted and checked completely first (FileUtils::ConvertJsonToHexData); only then are
// HexMetrics' size and radii set (corners refreshed), the block table loaded and every block drawn.
#include <string>
#include <string_view>

#include "platform/math/Color.h"

namespace tessary {

class HexMap;

bool LoadHexMapText(HexMap& map, std::string_view text, const Color& defaultColor, std::string& error);

}  // namespace tessary

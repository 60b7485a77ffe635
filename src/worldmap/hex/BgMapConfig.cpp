/*
 * Reads a background tile's numbers out of its name and writes two kinds of background mapping as
 * compact JSON. ParseBgTileName fills a single item, the ToJson functions serialise whole lists
 * with VectorJson for positions, and the Reflect methods register the same field names. JSON keys
 * and reflected names are spelled out separately, so a rename has to be made in both places.
 */
#include "worldmap/hex/BgMapConfig.h"

#include <charconv>
#include <nlohmann/json.hpp>

#include "platform/reflect/ClassBuilder.h"

namespace tessary {
namespace {

// The ordered type keeps x, y, z as written here; the plain json type would sort its keys.
nlohmann::ordered_json VectorJson(const Vector3& v) { return {{"x", v.x}, {"y", v.y}, {"z", v.z}}; }

bool ParseInt(std::string_view text, int& out) {
    if (text.empty()) return false;
    const char* begin = text.data();
    if (*begin == '+') return false;
    // from_chars accepts a minus sign, reports overflow through ec and stops at the first
    // character it cannot use. Comparing end with the end of the text therefore refuses "12x".
    const auto [end, ec] = std::from_chars(begin, begin + text.size(), out);
    return ec == std::errc() && end == begin + text.size();
}

}  // namespace

bool ParseBgTileName(std::string_view name, BgMapConfigItem& out) {
    int parts[4];
    std::size_t start = 0;
    for (int k = 0; k < 4; ++k) {
        const std::size_t plus = name.find('+', start);
        const bool last = k == 3;
        // A '+' must follow each of the first three parts and none may follow the fourth.
        // "3+12+-4+7" gives BgIndex 3, MatId 12, X -4 and Z 7, while "1+2+3" and "1+2+3+4+5" fail.
        if (last != (plus == std::string_view::npos)) return false;  // exactly four parts
        const std::string_view part = name.substr(start, last ? std::string_view::npos : plus - start);
        if (!ParseInt(part, parts[k])) return false;
        start = plus + 1;
    }
    // Written only after the four parts have parsed, so a refused name leaves out untouched.
    // CellIndex is not in the name and keeps its value.
    out.BgIndex = parts[0];
    out.MatId = parts[1];
    out.X = parts[2];
    out.Z = parts[3];
    return true;
}

std::string ToJson(const BgMapConfig& config) {
    // Starting from an explicit array makes an empty list come out as [] and not null.
    nlohmann::ordered_json items = nlohmann::ordered_json::array();
    for (const BgMapConfigItem& i : config.BgMapConfigItems) {
        items.push_back({{"X", i.X}, {"Z", i.Z}, {"BgIndex", i.BgIndex}, {"CellIndex", i.CellIndex}, {"MatId", i.MatId}});
    }
    const nlohmann::ordered_json doc = {{"CountX", config.CountX},
                                        {"CountZ", config.CountZ},
                                        {"FirstCellPosition", VectorJson(config.FirstCellPosition)},
                                        {"BgMapConfigItems", items}};
    // Writes one line without indentation and replaces invalid UTF-8, where the default handler
    // would throw.
    return doc.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
}

std::string ToJson(const SLGCellToBgData& data) {
    nlohmann::ordered_json items = nlohmann::ordered_json::array();
    for (const SLGCellToBgDataItem& i : data.SLGCellToBgDataItems) {
        items.push_back({{"CellIndex", i.CellIndex}, {"BgCellPosition", VectorJson(i.BgCellPosition)}});
    }
    return nlohmann::ordered_json{{"SLGCellToBgDataItems", items}}.dump();
}

void BgMapConfigItem::Reflect(ClassBuilder<BgMapConfigItem>& c) {
    c.ValueType().Doc("The background tile under one hex cell.");
    c.Constructor<>();
    c.Field("X", &BgMapConfigItem::X);
    c.Field("Z", &BgMapConfigItem::Z);
    c.Field("BgIndex", &BgMapConfigItem::BgIndex);
    c.Field("CellIndex", &BgMapConfigItem::CellIndex);
    c.Field("MatId", &BgMapConfigItem::MatId);
}

void BgMapConfig::Reflect(ClassBuilder<BgMapConfig>& c) {
    c.ValueType().Doc("The cell mapping file: the background tile under each hex cell of block [0, 0].");
    c.Constructor<>();
    c.Field("CountX", &BgMapConfig::CountX);
    c.Field("CountZ", &BgMapConfig::CountZ);
    c.Field("FirstCellPosition", &BgMapConfig::FirstCellPosition);
    c.Field("BgMapConfigItems", &BgMapConfig::BgMapConfigItems);
}

void SLGCellToBgDataItem::Reflect(ClassBuilder<SLGCellToBgDataItem>& c) {
    c.ValueType().Doc("The background point under one hex cell.");
    c.Constructor<>();
    c.Field("CellIndex", &SLGCellToBgDataItem::CellIndex);
    c.Field("BgCellPosition", &SLGCellToBgDataItem::BgCellPosition);
}

void SLGCellToBgData::Reflect(ClassBuilder<SLGCellToBgData>& c) {
    c.ValueType().Doc("The cell-to-background position file.");
    c.Constructor<>();
    c.Field("SLGCellToBgDataItems", &SLGCellToBgData::SLGCellToBgDataItems);
}

}  // namespace tessary

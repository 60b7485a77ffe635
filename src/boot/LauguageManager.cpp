/*
 * Turns a script table into an id-to-text map, once, for the single column that languagetype names
 * at that moment, and answers lookups from that map. Changing languagetype afterwards has no
 * effect on the texts already stored.
 */
#include "boot/LauguageManager.h"

#include <stdexcept>

#include "platform/log/Log.h"
#include "platform/script/LuaValue.h"

namespace tessary {

void LauguageManager::OnEnable() { instance = this; }

void LauguageManager::ParseLuaTable(const LuaTable& table) {
    if (lauguagedic) return;
    lauguagedic.emplace();
    const auto column = static_cast<std::size_t>(languagetype);
    // A languagetype outside the column list, a negative one included since the cast makes it
    // huge, falls back to column 0, "CN"; a value of 2 selects "EN".
    const std::string& columnName = column < languagecfg.size() ? languagecfg[column] : languagecfg[0];
    std::map<std::int32_t, std::string>& dic = *lauguagedic;
    std::string error;
    table.ForEach([&](const LuaValue& key, const LuaValue& value) {
        // The callback cannot end the walk, so once error is set the remaining entries are passed
        // over and the first error is the one thrown.
        if (!error.empty() || key.type() != LuaValue::Type::Integer ||
            value.type() != LuaValue::Type::Table) {
            return;
        }
        const LuaTable entry = value.AsTable();
        const std::optional<std::int32_t> id = entry.Get<std::int32_t>("id");
        if (!id) {
            error = Format("LauguageManager.ParseLuaTable: entry {0} has no 32-bit integer \"id\"",
                           key.AsInteger());
            return;
        }
        // An entry without the chosen column is stored with an empty text, so its lookup gives an
        // empty string and not the quoted id.
        std::string text = entry.Get<std::string>(columnName).value_or(std::string());
        if (!dic.emplace(*id, std::move(text)).second) {
            error = Format("LauguageManager.ParseLuaTable: the id {0} is repeated", *id);
        }
    });
    if (!error.empty()) throw std::runtime_error(error);
}

std::string LauguageManager::GetLauguage(std::int32_t id) const {
    if (lauguagedic) {
        const auto found = lauguagedic->find(id);
        if (found != lauguagedic->end()) return found->second;
    }
    return Format("'{0}'", id);
}

void LauguageManager::Reflect(ClassBuilder<LauguageManager>& c) {
    c.Doc("The localised text table.");
    c.StaticField("instance", &LauguageManager::instance).Doc("the component most recently enabled");
    c.StaticField("languagecfg", &LauguageManager::languagecfg).Doc("column names by LauguageType");
    c.StaticMethod("Instance", &LauguageManager::Instance);
    c.Field("languagetype", &LauguageManager::languagetype);
    c.Method("ParseLuaTable", &LauguageManager::ParseLuaTable).Args({"table"});
    c.Method("GetLauguage", &LauguageManager::GetLauguage).Args({"id"});
}

}  // namespace tessary

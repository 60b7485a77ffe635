#pragma once
// LauguageManager: the localised text table, id -> text in the language column chosen by
// `languagetype`. The table is built once per component from a script table (ParseLuaTable).
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "boot/LauguageType.h"
#include "platform/reflect/ClassBuilder.h"
#include "platform/scene/Behaviour.h"
#include "platform/script/LuaTable.h"

namespace tessary {

class LauguageManager : public Behaviour {
    TESSARY_COMPONENT(LauguageManager, Behaviour)

public:
    // The column names, indexed by LauguageType.
    static inline const std::vector<std::string> languagecfg = {"CN", "CNT", "EN"};
    // The component most recently enabled.
    static inline Handle<LauguageManager> instance;

    LauguageType languagetype = LauguageType::CN;
    // Empty until ParseLuaTable built it.
    std::optional<std::map<std::int32_t, std::string>> lauguagedic;

    static LauguageManager* Instance() { return instance.TryGet(); }

    // Builds the table from the script table's entries {id = <int>, <column> = <text>} stored under
    // integer keys (other entries are skipped). Does nothing when the table exists already. A
    // repeated id, or an entry whose "id" is not a 32-bit integer, raises an error to the caller.
    void ParseLuaTable(const LuaTable& table);
    // The text for `id`, or the id between single quotes ('1203') when the table lacks it.
    std::string GetLauguage(std::int32_t id) const;

    static void Reflect(ClassBuilder<LauguageManager>& c);

protected:
    void OnEnable() override;
};

}  // namespace tessary

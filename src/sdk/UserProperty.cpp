/*
 * Turns the filled-in user properties into a JSON object text and exposes the fields to
 * reflection.
 */
#include "sdk/UserProperty.h"

#include <nlohmann/json.hpp>

namespace tessary {

std::string UserProperty::ToJson() const {
    // Starting from object() makes the result {} when no field is set; a default json value would
    // dump as null.
    nlohmann::json out = nlohmann::json::object();
    // A new property needs an entry here as well as in the header and in Reflect.
    const std::pair<const char*, const std::string*> fields[] = {
        {"current_lv", &current_lv},         {"current_exp", &current_exp},   {"current_vip", &current_vip},
        {"current_power", &current_power},   {"current_gold", &current_gold}, {"current_coin", &current_coin},
        {"current_vipexp", &current_vipexp}, {"current_stage", &current_stage}};
    for (const auto& [name, value] : fields) {
        // Values stay strings and only empty ones are left out: current_lv "12" with current_gold
        // "0" gives {"current_gold":"0","current_lv":"12"}.
        if (!value->empty()) out[name] = *value;
    }
    return out.dump();
}

void UserProperty::Reflect(ClassBuilder<UserProperty>& c) {
    c.Doc("The user properties the game reports; ToJson() gives the set ones for SetUserProperty.");
    c.Constructor<>();
    c.Field("current_lv", &UserProperty::current_lv);
    c.Field("current_exp", &UserProperty::current_exp);
    c.Field("current_vip", &UserProperty::current_vip);
    c.Field("current_power", &UserProperty::current_power);
    c.Field("current_gold", &UserProperty::current_gold);
    c.Field("current_coin", &UserProperty::current_coin);
    c.Field("current_vipexp", &UserProperty::current_vipexp);
    c.Field("current_stage", &UserProperty::current_stage);
    c.Method("ToJson", &UserProperty::ToJson);
}

}  // namespace tessary

#pragma once
// UserProperty: the user properties the game reports, by name. ToJson gives the ones set (non-empty)
// as a JSON object, ready for EventTrackProxy.SetUserProperty.
#include <string>

#include "platform/reflect/ClassBuilder.h"

namespace tessary {

struct UserProperty {
    std::string current_lv;
    std::string current_exp;
    std::string current_vip;
    std::string current_power;
    std::string current_gold;
    std::string current_coin;
    std::string current_vipexp;
    std::string current_stage;

    std::string ToJson() const;
    static void Reflect(ClassBuilder<UserProperty>& c);
};

}  // namespace tessary

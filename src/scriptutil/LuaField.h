#pragma once
// LuaField: hands a view's named references to its script as one table. Each item names a field,
// a target object and the type wanted from it ("SceneObject" for the object itself, else a
// component type name); Get() builds { [fieldName] = object or component } from the items that
// resolve and leaves out the rest.
#include <string>
#include <vector>

#include "platform/scene/Behaviour.h"
#include "platform/scene/Handle.h"
#include "platform/script/LuaTable.h"

namespace tessary {

struct LuaFieldItem {
    std::string fileNote;  // a note for the people editing the view
    std::string fieldName;
    Handle<SceneObject> target;
    std::string fieldType;

    friend bool operator==(const LuaFieldItem&, const LuaFieldItem&) = default;
    static void Reflect(ClassBuilder<LuaFieldItem>& c);
};

class LuaField : public Behaviour {
    TESSARY_COMPONENT(LuaField, Behaviour)

public:
    // The type name that selects the target object itself.
    static constexpr const char* kSceneObjectType = "SceneObject";

    std::vector<LuaFieldItem> _list;
    std::string _noteName;

    // A new table in the running script environment (invalid when there is none).
    LuaTable Get() const;

    static void Reflect(ClassBuilder<LuaField>& c);
};

}  // namespace tessary

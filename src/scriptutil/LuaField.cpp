/*
 * Turns a list of named references, set up as data on a view, into a Lua table for its script.
 * Get() looks the targets up anew on each call, so the table reflects the objects and components
 * present at that moment.
 */
#include "scriptutil/LuaField.h"

#include "platform/reflect/ClassBuilder.h"
#include "platform/scene/Component.h"
#include "platform/scene/SceneObject.h"
#include "script/ScriptHost.h"

namespace tessary {

void LuaFieldItem::Reflect(ClassBuilder<LuaFieldItem>& c) {
    c.ValueType().Doc("One named reference of a LuaField.");
    c.Field("fileNote", &LuaFieldItem::fileNote);
    c.Field("fieldName", &LuaFieldItem::fieldName);
    c.Field("target", &LuaFieldItem::target);
    c.Field("fieldType", &LuaFieldItem::fieldType).Doc("\"SceneObject\" or a component type name");
}

LuaTable LuaField::Get() const {
    LuaEnv* env = ScriptHost::Get();
    if (!env) return {};
    LuaTable table = env->NewTable();
    for (const LuaFieldItem& item : _list) {
        SceneObject* target = item.target.TryGet();
        // An item needs a name, a type and a live target; one incomplete item does not stop the
        // others.
        if (item.fieldName.empty() || item.fieldType.empty() || !target) continue;
        if (item.fieldType == kSceneObjectType) {
            table.Set(item.fieldName, target);
        } else if (Component* component = target->GetComponent(item.fieldType)) {
            // When the target has no such component the key is not set, so the script reads nil
            // for it.
            table.Set(item.fieldName, component);
        }
    }
    return table;
}

void LuaField::Reflect(ClassBuilder<LuaField>& c) {
    c.Doc("A view's named references, handed to its script as one table by Get().");
    c.Field("_list", &LuaField::_list);
    c.Field("_noteName", &LuaField::_noteName);
    c.Method("Get", &LuaField::Get).Doc("{ [fieldName] = the target object or its component of fieldType }");
}

}  // namespace tessary

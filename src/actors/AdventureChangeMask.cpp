/*
 * Hands out mask ids and passes a trigger entry on to script. The id taken at construction and the
 * colour go into the shared argument slots, then the chunk runs and reads them.
 */
#include "actors/AdventureChangeMask.h"

#include "actors/ScriptChunk.h"
#include "platform/reflect/ClassBuilder.h"
#include "script/LuaUtil.h"

namespace tessary {

int AdventureChangeMask::Get() {
    // Tested before the increment: 2147483637 still passes and yields 2147483638, and the call
    // after that restarts at 1, so the int can't overflow.
    if (uid > 2147483637) uid = 0;
    return ++uid;
}

void AdventureChangeMask::OnTriggerEnter(Component&) {
    // One chunk serves all masks; the arguments tell them apart.
    static ScriptChunk chunk("NpcTrigger.TriggerChangeMask()");
    LuaTable& args = LuaUtil::TriggerArgs();
    if (!args.IsValid()) return;  // no script environment yet
    args.Set(0, _uid);
    args.Set(1, color);
    chunk.Run();
}

void AdventureChangeMask::Reflect(ClassBuilder<AdventureChangeMask>& c) {
    c.Doc("Trigger zone changing the screen tint: runs NpcTrigger.TriggerChangeMask().");
    c.Field("color", &AdventureChangeMask::color);
    c.Field("isDefault", &AdventureChangeMask::isDefault);
    c.Property("Color", +[](const AdventureChangeMask& m) { return m.color; });
    c.Property("IsDefault", +[](const AdventureChangeMask& m) { return m.isDefault; });
    c.Property("UID", +[](const AdventureChangeMask& m) { return m._uid; });
    c.StaticMethod("Get", &AdventureChangeMask::Get).Doc("takes the next mask id");
}

}  // namespace tessary

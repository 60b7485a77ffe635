#pragma once
// The shared argument slots of the animation relays, AnimationEventView.anilist [0]..[3]: a table of
// the running script environment, made on first use. A relay writes the slots it uses (the others
// keep what the previous relay left there) and runs its chunk. Before the scripts exist there is
// nobody to tell: the relay does nothing.
#include <string_view>

#include "actors/ScriptChunk.h"
#include "platform/script/LuaTable.h"

namespace tessary {

class AnimationRelay {
public:
    // The slots; invalid without a script environment.
    static LuaTable& Slots();

    // Writes values into slots 0, 1, ... and runs the chunk; false when nothing ran.
    template <class... V>
    static bool Run(ScriptChunk& chunk, const V&... values) {
        LuaTable& slots = Slots();
        if (!slots.IsValid()) return false;
        std::int64_t index = 0;
        (slots.Set(index++, values), ...);
        return chunk.Run();
    }

private:
    static inline LuaTable slots_;
};

}  // namespace tessary

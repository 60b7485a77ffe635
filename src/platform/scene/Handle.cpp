/*
 * Chooses the error for a failed handle access, preferring the dead object's own recorded type
 * name over the handle's static one.
 */
#include "platform/scene/Handle.h"

namespace tessary::detail {

void ThrowInvalidHandle(ObjectId id, std::string_view staticTypeName) {
    if (id.IsNull()) throw NullObjectError(staticTypeName);
    const std::string_view dead = ObjectTable::DeadTypeName(id);
    throw DestroyedObjectError(dead.empty() ? staticTypeName : dead);
}

}  // namespace tessary::detail

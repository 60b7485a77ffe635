#include "PackSteps.h"

namespace tessary {

void RegisterPackSteps(ContentBuilder& builder) {
    // No steps yet: the plain source tree is packed as it is.
    (void)builder;
}

}  // namespace tessary

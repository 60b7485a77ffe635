#pragma once
// The navigation layer the move agents walk on: the layer named "ground". Its index, as the layer
// registry gives it, is the area mask of their path and surface queries (-1, every area, while no
// layer carries that name).
#include <string_view>

namespace tessary {

struct DefineMove {
    static constexpr std::string_view GroundLayerName = "ground";
    static int GroundLayerMask();
};

}  // namespace tessary

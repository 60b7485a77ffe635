#pragma once
// GridPoint: an integer (x, y) pair - a tile coordinate or a size in whole units.
#include <string>

namespace tessary {

template <class T>
class ClassBuilder;

struct GridPoint {
    int x = 0;
    int y = 0;

    friend bool operator==(const GridPoint&, const GridPoint&) = default;
    std::string ToString() const { return "(" + std::to_string(x) + ", " + std::to_string(y) + ")"; }

    static void Reflect(ClassBuilder<GridPoint>& c);
};

}  // namespace tessary

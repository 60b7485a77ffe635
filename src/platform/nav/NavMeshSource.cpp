/*
 * Holds the area number that a surface bake gives to the triangles of marked objects; a value
 * outside 0..15 is logged and leaves the stored area as it was.
 */
#include "platform/nav/NavMeshSource.h"

#include "platform/log/Log.h"
#include "platform/reflect/ClassBuilder.h"

namespace tessary {

void NavMeshSource::SetArea(int area) {
    if (area < 0 || area > 15) {
        Log::Error(Format("NavMeshSource.area must be 0..15 (got {0})", area));
        return;
    }
    area_ = area;
}

void NavMeshSource::Reflect(ClassBuilder<NavMeshSource>& c) {
    c.Doc("Marks an object and its subtree as navigation geometry with an area (1: an obstacle).");
    c.Property("area", &NavMeshSource::area, &NavMeshSource::SetArea).Usage(kUsageDefault).Doc("0..15");
}

}  // namespace tessary

#pragma once
// LayoutSnapshot: a deterministic JSON picture of the laid-out UI, for comparing runs and for tests.
//
//   {"canvases": [ node, ... ]}     one tree per outermost active canvas, in hierarchy order
//   node = {"name": "...",
//           "rect": {"x", "y", "width", "height"},   axis-aligned bounds of the world corners (null
//                                                    for an object without a RectTransform)
//           "components": [{"type": "Image", ...}],  every component in order, with its visible
//                                                    state: Text "text"; Image "sprite" (name or
//                                                    null), "fillAmount", "imageType"; every
//                                                    Graphic "color" {r, g, b, a} and "alpha" (the
//                                                    effective CanvasGroup alpha); graphics whose
//                                                    mesh is their content also "mesh" {vertices,
//                                                    triangles, bounds} (local space)
//           "children": [ node, ... ]}               active children only
// Numbers are rounded to 3 decimals (and -0 written as 0) so tiny float noise does not show.
#include <nlohmann/json_fwd.hpp>
#include <string>

namespace tessary {

class World;

nlohmann::json LayoutSnapshot(World& world);
// Writes LayoutSnapshot(world) to `path` (indented, newline at the end). False with `error` set when
// the file cannot be written.
bool WriteLayoutSnapshot(World& world, const std::string& path, std::string& error);

}  // namespace tessary

#pragma once
// Registers the math value types (Vector2/3/4, Quaternion, Color, Rect) with the ClassRegistry:
// fields, constructors, the common methods and statics, and arithmetic operators for scripts.
namespace tessary {

void RegisterMathTypes();

}  // namespace tessary

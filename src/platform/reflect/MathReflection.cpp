/*
 * Describes six math types to the reflection system so that scripts can build, read and call them
 * by name. Each Reflect function receives the builder for one class and attaches its members and
 * operators; RegisterMathTypes hands those functions, with the class names, to the shared
 * registry. Signatures are deduced from the function pointers, which is why overloaded functions
 * need a cast and a default argument needs an entry of its own.
 */
#include "platform/reflect/MathReflection.h"

#include "platform/math/Color.h"
#include "platform/math/Quaternion.h"
#include "platform/math/Rect.h"
#include "platform/math/Vector2.h"
#include "platform/math/Vector3.h"
#include "platform/math/Vector4.h"
#include "platform/reflect/ClassRegistry.h"

namespace tessary {
namespace {

// Sets the pattern for the other five: stored floats are fields, computed quantities are
// properties, and functions without an object are statics. The strings are the reflected names, so
// renaming a C++ member does not rename it for scripts.
void ReflectVector2(ClassBuilder<Vector2>& c) {
    c.ValueType().Doc("2D vector (x right, y up).");
    c.Field("x", &Vector2::x);
    c.Field("y", &Vector2::y);
    c.Constructor<>();
    c.Constructor<float, float>().Args({"x", "y"});
    // No setter is passed for these three, so they can be read but not assigned; a script changes
    // the length through the fields, Set or Normalize.
    c.Property("magnitude", &Vector2::magnitude);
    c.Property("sqrMagnitude", &Vector2::sqrMagnitude);
    c.Property("normalized", &Vector2::normalized);
    c.Method("Set", &Vector2::Set).Args({"x", "y"});
    c.Method("Normalize", &Vector2::Normalize);
    c.Method("ToString", &Vector2::ToString);
    c.StaticProperty("zero", &Vector2::zero);
    c.StaticProperty("one", &Vector2::one);
    c.StaticProperty("up", &Vector2::up);
    c.StaticProperty("down", &Vector2::down);
    c.StaticProperty("left", &Vector2::left);
    c.StaticProperty("right", &Vector2::right);
    c.StaticMethod("Dot", &Vector2::Dot);
    c.StaticMethod("Distance", &Vector2::Distance);
    c.StaticMethod("Lerp", &Vector2::Lerp).Args({"a", "b", "t"});
    c.StaticMethod("LerpUnclamped", &Vector2::LerpUnclamped).Args({"a", "b", "t"});
    c.StaticMethod("MoveTowards", &Vector2::MoveTowards).Args({"current", "target", "maxDistanceDelta"});
    c.StaticMethod("Angle", &Vector2::Angle).Args({"from", "to"});
    c.StaticMethod("SignedAngle", &Vector2::SignedAngle).Args({"from", "to"});
    c.StaticMethod("ClampMagnitude", &Vector2::ClampMagnitude).Args({"vector", "maxLength"});
    c.StaticMethod("Perpendicular", &Vector2::Perpendicular);
    c.StaticMethod("Min", &Vector2::Min);
    c.StaticMethod("Max", &Vector2::Max);
    c.ArithmeticOperators();
}

void ReflectVector3(ClassBuilder<Vector3>& c) {
    c.ValueType().Doc("3D vector (x right, y up, z forward).");
    c.Field("x", &Vector3::x);
    c.Field("y", &Vector3::y);
    c.Field("z", &Vector3::z);
    c.Constructor<>();
    // The constructor thunk passes on just the arguments it was given, so with two floats z is
    // whatever the C++ two-argument constructor gives it.
    c.Constructor<float, float>().Args({"x", "y"});
    c.Constructor<float, float, float>().Args({"x", "y", "z"});
    c.Property("magnitude", &Vector3::magnitude);
    c.Property("sqrMagnitude", &Vector3::sqrMagnitude);
    c.Property("normalized", &Vector3::normalized);
    c.Method("Set", &Vector3::Set).Args({"x", "y", "z"});
    // Vector3 has two functions called Normalize, so the bare address is ambiguous. The cast picks
    // the member that works on the vector in place; the static one is registered further down.
    c.Method("Normalize", static_cast<void (Vector3::*)()>(&Vector3::Normalize));
    c.Method("Scale", static_cast<void (Vector3::*)(const Vector3&)>(&Vector3::Scale)).Args({"scale"});
    c.Method("ToString", &Vector3::ToString);
    c.StaticProperty("zero", &Vector3::zero);
    c.StaticProperty("one", &Vector3::one);
    c.StaticProperty("up", &Vector3::up);
    c.StaticProperty("down", &Vector3::down);
    c.StaticProperty("left", &Vector3::left);
    c.StaticProperty("right", &Vector3::right);
    c.StaticProperty("forward", &Vector3::forward);
    c.StaticProperty("back", &Vector3::back);
    c.StaticMethod("Dot", &Vector3::Dot);
    c.StaticMethod("Cross", &Vector3::Cross);
    c.StaticMethod("Distance", &Vector3::Distance);
    c.StaticMethod("Lerp", &Vector3::Lerp).Args({"a", "b", "t"});
    c.StaticMethod("LerpUnclamped", &Vector3::LerpUnclamped).Args({"a", "b", "t"});
    c.StaticMethod("Slerp", &Vector3::Slerp).Args({"a", "b", "t"});
    c.StaticMethod("MoveTowards", &Vector3::MoveTowards).Args({"current", "target", "maxDistanceDelta"});
    c.StaticMethod("Angle", &Vector3::Angle).Args({"from", "to"});
    c.StaticMethod("SignedAngle", &Vector3::SignedAngle).Args({"from", "to", "axis"});
    c.StaticMethod("ClampMagnitude", &Vector3::ClampMagnitude).Args({"vector", "maxLength"});
    c.StaticMethod("Project", &Vector3::Project).Args({"vector", "onNormal"});
    c.StaticMethod("ProjectOnPlane", &Vector3::ProjectOnPlane).Args({"vector", "planeNormal"});
    c.StaticMethod("Reflect", &Vector3::Reflect).Args({"inDirection", "inNormal"});
    // These overloads take const references and return a new vector, so the cast names a plain
    // function pointer type instead of a member pointer.
    c.StaticMethod("Normalize", static_cast<Vector3 (*)(const Vector3&)>(&Vector3::Normalize));
    c.StaticMethod("Scale", static_cast<Vector3 (*)(const Vector3&, const Vector3&)>(&Vector3::Scale));
    c.StaticMethod("Min", &Vector3::Min);
    c.StaticMethod("Max", &Vector3::Max);
    c.ArithmeticOperators();
}

void ReflectVector4(ClassBuilder<Vector4>& c) {
    c.ValueType().Doc("4D vector.");
    c.Field("x", &Vector4::x);
    c.Field("y", &Vector4::y);
    c.Field("z", &Vector4::z);
    c.Field("w", &Vector4::w);
    c.Constructor<>();
    c.Constructor<float, float, float, float>().Args({"x", "y", "z", "w"});
    c.Property("magnitude", &Vector4::magnitude);
    c.Property("sqrMagnitude", &Vector4::sqrMagnitude);
    c.Property("normalized", &Vector4::normalized);
    c.Method("Set", &Vector4::Set).Args({"x", "y", "z", "w"});
    c.Method("ToString", &Vector4::ToString);
    c.StaticProperty("zero", &Vector4::zero);
    c.StaticProperty("one", &Vector4::one);
    c.StaticMethod("Dot", &Vector4::Dot);
    c.StaticMethod("Distance", &Vector4::Distance);
    c.StaticMethod("Lerp", &Vector4::Lerp).Args({"a", "b", "t"});
    c.ArithmeticOperators();
}

void ReflectQuaternion(ClassBuilder<Quaternion>& c) {
    c.ValueType().Doc("Rotation (x, y, z vector part, w scalar part); Euler angles in degrees.");
    c.Field("x", &Quaternion::x);
    c.Field("y", &Quaternion::y);
    c.Field("z", &Quaternion::z);
    c.Field("w", &Quaternion::w);
    c.Constructor<>();
    c.Constructor<float, float, float, float>().Args({"x", "y", "z", "w"});
    // The fields hold the quaternion; the angles go through this getter and setter. A Vector3
    // result is handed over as a copy, so editing one angle of it leaves the rotation alone until
    // the whole vector is assigned back.
    c.Property("eulerAngles", &Quaternion::eulerAngles, &Quaternion::SetEulerAngles);
    c.Property("normalized", &Quaternion::normalized);
    c.Method("Set", &Quaternion::Set).Args({"x", "y", "z", "w"});
    c.Method("ToString", &Quaternion::ToString);
    c.StaticProperty("identity", &Quaternion::identity);
    // Both Euler overloads share one reflected name and differ in argument count, three floats
    // against one vector; each cast selects the overload that its Args list describes.
    c.StaticMethod("Euler", static_cast<Quaternion (*)(float, float, float)>(&Quaternion::Euler))
        .Args({"x", "y", "z"});
    c.StaticMethod("Euler", static_cast<Quaternion (*)(const Vector3&)>(&Quaternion::Euler)).Args({"euler"});
    c.StaticMethod("AngleAxis", &Quaternion::AngleAxis).Args({"angle", "axis"});
    c.StaticMethod("LookRotation", &Quaternion::LookRotation).Args({"forward", "upwards"});
    // A function pointer carries no default arguments, so the entry above cannot tell that upwards
    // may be left out. This wrapper adds the one-argument form and lets C++ fill in the rest. The
    // unary plus turns the lambda into a plain function pointer, whose signature can be deduced.
    c.StaticMethod(
         "LookRotation", +[](const Vector3& forward) { return Quaternion::LookRotation(forward); })
        .Args({"forward"});
    c.StaticMethod("FromToRotation", &Quaternion::FromToRotation).Args({"from", "to"});
    c.StaticMethod("Inverse", &Quaternion::Inverse);
    c.StaticMethod("Dot", &Quaternion::Dot);
    c.StaticMethod("Angle", &Quaternion::Angle);
    c.StaticMethod("Slerp", &Quaternion::Slerp).Args({"a", "b", "t"});
    c.StaticMethod("Lerp", &Quaternion::Lerp).Args({"a", "b", "t"});
    c.StaticMethod("RotateTowards", &Quaternion::RotateTowards).Args({"from", "to", "maxDegreesDelta"});
    c.ArithmeticOperators();
    // Adds a mixed product: quaternion on the left, vector on the right, Vector3 out. The order
    // matters, as this entry does not cover vector times quaternion. "__mul" is Lua's metamethod
    // name for the * operator.
    c.Operator(
        "__mul", +[](const Quaternion& q, const Vector3& v) -> Vector3 { return q * v; });
}

void ReflectColor(ClassBuilder<Color>& c) {
    c.ValueType().Doc("RGBA colour, components usually in [0, 1].");
    c.Field("r", &Color::r);
    c.Field("g", &Color::g);
    c.Field("b", &Color::b);
    c.Field("a", &Color::a);
    c.Constructor<>();
    c.Constructor<float, float, float>().Args({"r", "g", "b"});
    c.Constructor<float, float, float, float>().Args({"r", "g", "b", "a"});
    c.Property("grayscale", &Color::grayscale);
    c.Method("ToString", &Color::ToString);
    c.StaticProperty("red", &Color::red);
    c.StaticProperty("green", &Color::green);
    c.StaticProperty("blue", &Color::blue);
    c.StaticProperty("white", &Color::white);
    c.StaticProperty("black", &Color::black);
    c.StaticProperty("yellow", &Color::yellow);
    c.StaticProperty("cyan", &Color::cyan);
    c.StaticProperty("magenta", &Color::magenta);
    // Both spellings are registered as separate entries, so a script may use either.
    c.StaticProperty("gray", &Color::gray);
    c.StaticProperty("grey", &Color::grey);
    c.StaticProperty("clear", &Color::clear);
    c.StaticMethod("Lerp", &Color::Lerp).Args({"a", "b", "t"});
    c.StaticMethod("LerpUnclamped", &Color::LerpUnclamped).Args({"a", "b", "t"});
    c.ArithmeticOperators();
}

void ReflectRect(ClassBuilder<Rect>& c) {
    c.ValueType().Doc("Axis-aligned rectangle; (x, y) is the minimum corner.");
    c.Field("x", &Rect::x);
    c.Field("y", &Rect::y);
    c.Field("width", &Rect::width);
    c.Field("height", &Rect::height);
    c.Constructor<>();
    c.Constructor<float, float, float, float>().Args({"x", "y", "width", "height"});
    // Parameters of type const Vector2& travel as pointers to existing vectors, with a descriptor
    // that refuses null, so position and size are read straight from the caller's objects.
    c.Constructor<const Vector2&, const Vector2&>().Args({"position", "size"});
    // The properties from here to max are getter and setter pairs over the same rectangle, so
    // writing one can change what others return, and the order of several writes can matter. With
    // x = 2 and width = 4 the rectangle ends at 6; changing either number moves that edge.
    c.Property("position", &Rect::position, &Rect::SetPosition);
    c.Property("size", &Rect::size, &Rect::SetSize);
    c.Property("center", &Rect::center, &Rect::SetCenter);
    c.Property("xMin", &Rect::xMin, &Rect::SetXMin);
    c.Property("yMin", &Rect::yMin, &Rect::SetYMin);
    c.Property("xMax", &Rect::xMax, &Rect::SetXMax);
    c.Property("yMax", &Rect::yMax, &Rect::SetYMax);
    c.Property("min", &Rect::min, &Rect::SetMin);
    c.Property("max", &Rect::max, &Rect::SetMax);
    c.Method("Set", &Rect::Set).Args({"x", "y", "width", "height"});
    // The cast has to spell out const as well as the parameter, since const is part of a member
    // function's type and helps select the overload.
    c.Method("Contains", static_cast<bool (Rect::*)(const Vector2&) const>(&Rect::Contains)).Args({"point"});
    c.Method("Overlaps", static_cast<bool (Rect::*)(const Rect&) const>(&Rect::Overlaps)).Args({"other"});
    c.Method("ToString", &Rect::ToString);
    c.StaticProperty("zero", &Rect::zero);
    // Takes two corners, where the four-float constructor takes a corner and a size: (1, 2, 4, 6)
    // here spans the same area as Rect(1, 2, 3, 4).
    c.StaticMethod("MinMaxRect", &Rect::MinMaxRect).Args({"xmin", "ymin", "xmax", "ymax"});
    c.ArithmeticOperators();
}

}  // namespace

// Registration is what fills the class slots; before it, TypeDesc::Class() returns null for these
// types. Types that mention one another do not dictate the order here: a TypeDesc keeps the
// address of a slot, not its content, so Rect could be described before Vector2 is registered.
void RegisterMathTypes() {
    ClassRegistry& r = ClassRegistry::Instance();
    r.Register<Vector2>("Vector2", &ReflectVector2);
    r.Register<Vector3>("Vector3", &ReflectVector3);
    r.Register<Vector4>("Vector4", &ReflectVector4);
    r.Register<Quaternion>("Quaternion", &ReflectQuaternion);
    r.Register<Color>("Color", &ReflectColor);
    r.Register<Rect>("Rect", &ReflectRect);
}

}  // namespace tessary

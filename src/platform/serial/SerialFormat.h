#pragma once
// The file format of scene and template files, and the options of a load.
//
// A template file (".prefab") is one object tree; a scene file is
//   { "settings": { ...free-form, kept as written... }, "roots": [ tree, ... ] }
// An object tree node:
//   {
//     "name": "Panel",                      default: the template file's stem / "New Game Object"
//     "id": 1,                              optional; target of {"ref": 1}
//     "tag": "Player",                      default "Untagged"; must be a defined tag
//     "layer": 5,                           default 0; 0..31 or a layer name ("UI")
//     "active": false,                      default true
//     "transform": {                        default: a plain Transform at identity
//       "type": "RectTransform",            default "Transform"; any registered Transform subclass
//       "id": 2,
//       "localPosition": {"x": 0, "y": 1, "z": 0},
//       "localEulerAngles": {"x": 0, "y": 90, "z": 0},   or "localRotation": {"x","y","z","w"}
//       "localScale": {"x": 1, "y": 1, "z": 1},
//       "fields": { saved reflected fields of the Transform subclass }
//     },
//     "components": [
//       { "type": "Spinner", "id": 3, "enabled": false, "fields": { "speed": 90, "target": {"ref": 2} } }
//     ],
//     "children": [ node, ... ]             at most kMaxChildDepth levels below a root
//   }
// Field values are the reflection's JSON forms (JsonFields.h): numbers, strings, enums as integers
// (a member name is read too), value classes as objects of their saved fields, lists as arrays,
// maps as objects. A handle to an object or component of the same file is {"ref": id} (null for
// none); an asset is {"asset": "Assets/..."} (AssetRef.h).
//
// Reading is strict: unknown keys, component types and fields, values of the wrong type, dangling
// or mistyped references and duplicate ids are errors "<file>: <object path>: <what>", e.g.
// "boot.scene.json: /Main/UIRoot: component 'Foo': unknown field 'bar'". Writing emits keys in the
// order above, omits every value equal to its default (fields: equal in JSON to those of a freshly
// created component), numbers ids 1..n over the referenced objects in tree order, and writes the
// rotation as Euler angles when they reproduce it bit for bit, else as the quaternion - so a file
// that was written once reads and writes back byte for byte.
#include "platform/serial/AssetRef.h"

namespace tessary {

struct LoadOptions {
    // Resolves AssetRef fields; empty: DefaultAssetResolver() (which may be empty too).
    AssetResolver assets;
};

namespace serial {
// Levels of children below a root (a root's children are level 1).
inline constexpr int kMaxChildDepth = 64;
}  // namespace serial

}  // namespace tessary

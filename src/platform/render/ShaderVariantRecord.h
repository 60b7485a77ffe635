#pragma once
// The content form of a shader-variant collection (".shadervariants", a JSON record):
//
//   { "shaders": [ { "shader": "UI/Default",
//                    "variants": [ { "passType": "Normal", "keywords": ["PIXELSNAP_ON"] } ] } ] }
//
// passType is one of Normal, Vertex, ForwardBase, ForwardAdd, ShadowCaster, ScriptableRenderPipeline
// (default Normal); keywords default to none. Shaders are found by name among the registered ones.
#include <nlohmann/json_fwd.hpp>
#include <string>

#include "platform/render/ShaderVariantCollection.h"

namespace tessary {

// Fills `collection` from the record. A record of the wrong shape fails with `error` (nothing is
// added); an unknown shader or pass type is a warning and only that entry is skipped, so content made
// for a richer renderer still warms what this one has.
bool ReadShaderVariantRecord(const nlohmann::json& record, ShaderVariantCollection& collection,
                             std::string& error);

}  // namespace tessary

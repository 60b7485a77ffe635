/*
 * Turns a JSON record of shaders and their variants into entries of a collection. The variants are
 * first gathered in a local list, and the collection is touched once the whole record has been
 * read, which is what keeps a failed read from leaving half its entries behind. Shape errors end
 * the read with a message holding the zero-based indexes, while unknown shader and pass names are
 * logged and passed over.
 */
#include "platform/render/ShaderVariantRecord.h"

#include <nlohmann/json.hpp>
#include <utility>
#include <vector>

#include "platform/log/Log.h"
#include "platform/render/Shader.h"

namespace tessary {
namespace {

// Matches the whole name, case included, and writes type only on a match.
bool ParsePassType(const std::string& name, PassType& type) {
    static const std::pair<const char*, PassType> kNames[] = {
        {"Normal", PassType::Normal},
        {"Vertex", PassType::Vertex},
        {"ForwardBase", PassType::ForwardBase},
        {"ForwardAdd", PassType::ForwardAdd},
        {"ShadowCaster", PassType::ShadowCaster},
        {"ScriptableRenderPipeline", PassType::ScriptableRenderPipeline},
    };
    for (const auto& [text, value] : kNames) {
        if (name == text) {
            type = value;
            return true;
        }
    }
    return false;
}

}  // namespace

bool ReadShaderVariantRecord(const nlohmann::json& record, ShaderVariantCollection& collection,
                             std::string& error) {
    const auto shaders = record.find("shaders");
    // Calling find on a JSON value that is not an object gives end(), so the search may come
    // before this test. The order of the conditions keeps end() from being dereferenced.
    if (!record.is_object() || shaders == record.end() || !shaders->is_array()) {
        error = "a shader-variant record needs a \"shaders\" list";
        return false;
    }
    std::vector<ShaderVariant> variants;
    for (size_t i = 0; i < shaders->size(); ++i) {
        const nlohmann::json& entry = (*shaders)[i];
        // An entry that is not an object gets end() for both iterators and is then rejected below
        // before either is read.
        const auto name = entry.is_object() ? entry.find("shader") : entry.end();
        const auto list = entry.is_object() ? entry.find("variants") : entry.end();
        if (!entry.is_object() || name == entry.end() || !name->is_string() ||
            (list != entry.end() && !list->is_array())) {
            error = Format("shaders[{0}]: needs a \"shader\" name and a \"variants\" list", i);
            return false;
        }
        const std::shared_ptr<Shader> shader = Shader::Find(name->get<std::string>());
        if (!shader) {
            Log::WarningF("shader variants: shader \"{0}\" is unknown; its variants are skipped",
                          name->get<std::string>());
            // The variants of an unknown shader are not read, so a shape error inside them does
            // not fail the record.
            continue;
        }
        // A shader without a variants list is valid and contributes nothing.
        if (list == entry.end()) continue;
        for (size_t j = 0; j < list->size(); ++j) {
            const nlohmann::json& v = (*list)[j];
            ShaderVariant variant;
            variant.shader = shader;
            const auto pass = v.is_object() ? v.find("passType") : v.end();
            const auto keywords = v.is_object() ? v.find("keywords") : v.end();
            if (!v.is_object() || (pass != v.end() && !pass->is_string()) ||
                (keywords != v.end() && !keywords->is_array())) {
                error = Format(
                    "shaders[{0}].variants[{1}]: needs a \"passType\" text and a \"keywords\" list", i, j);
                return false;
            }
            // Without a passType the variant keeps the Normal default of ShaderVariant. An unknown
            // one is dropped before its keywords are checked.
            if (pass != v.end() && !ParsePassType(pass->get<std::string>(), variant.passType)) {
                Log::WarningF("shader variants: pass type \"{0}\" is unknown; the variant is skipped",
                              pass->get<std::string>());
                continue;
            }
            if (keywords != v.end()) {
                for (const nlohmann::json& keyword : *keywords) {
                    if (!keyword.is_string()) {
                        error = Format("shaders[{0}].variants[{1}]: keywords must be texts", i, j);
                        return false;
                    }
                    variant.keywords.push_back(keyword.get<std::string>());
                }
            }
            variants.push_back(std::move(variant));
        }
    }
    // Each variant here has a shader, so Add can refuse it only as a duplicate. The result is
    // ignored, and repeats in the record or in the collection are dropped without failing the
    // read.
    for (const ShaderVariant& variant : variants) collection.Add(variant);
    return true;
}

}  // namespace tessary

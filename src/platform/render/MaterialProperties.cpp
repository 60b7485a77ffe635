/*
 * Stores typed values in a small list searched linearly by id, with at most one entry per id.
 * Writes go through Set, which keeps that uniqueness, and the typed getters go through Find and
 * then convert or fall back to a default. Equality and merging both depend on ids being unique.
 */
#include "platform/render/MaterialProperties.h"

#include <algorithm>

namespace tessary {

// Replacing a value also replaces its kind, so an int written over a float leaves an int. The
// entry keeps its place in the list; only a new id is appended.
void MaterialProperties::Set(int id, Value value) {
    for (Entry& e : entries_) {
        if (e.id == id) {
            e.value = std::move(value);
            return;
        }
    }
    entries_.push_back({id, std::move(value)});
}

// The pointer refers into the entry list, so adding or removing entries can invalidate it. Use it
// before changing the store.
const MaterialProperties::Value* MaterialProperties::Find(int id) const {
    for (const Entry& e : entries_) {
        if (e.id == id) return &e.value;
    }
    return nullptr;
}

bool MaterialProperties::Has(int id, Kind kind) const {
    const Value* v = Find(id);
    // Compares the variant's index with the enum value, so Kind must list its members in the same
    // order as the alternatives of Value. No conversion counts here: a stored int is not a Float.
    return v && v->index() == static_cast<std::size_t>(kind);
}

float MaterialProperties::GetFloat(int id) const {
    const Value* v = Find(id);
    if (!v) return 0.0f;
    if (const float* f = std::get_if<float>(v)) return *f;
    if (const int* i = std::get_if<int>(v)) return static_cast<float>(*i);
    return 0.0f;
}

int MaterialProperties::GetInt(int id) const {
    const Value* v = Find(id);
    if (!v) return 0;
    if (const int* i = std::get_if<int>(v)) return *i;
    // The cast drops the fraction towards zero: 2.9 reads as 2 and -2.9 as -2.
    if (const float* f = std::get_if<float>(v)) return static_cast<int>(*f);
    return 0;
}

Color MaterialProperties::GetColor(int id) const {
    const Value* v = Find(id);
    if (!v) return {};
    if (const Color* c = std::get_if<Color>(v)) return *c;
    if (const Vector4* w = std::get_if<Vector4>(v)) return Color(*w);
    return {};
}

Vector4 MaterialProperties::GetVector(int id) const {
    const Value* v = Find(id);
    if (!v) return {};
    if (const Vector4* w = std::get_if<Vector4>(v)) return *w;
    if (const Color* c = std::get_if<Color>(v)) return Vector4(*c);
    return {};
}

std::shared_ptr<Texture> MaterialProperties::GetTexture(int id) const {
    const Value* v = Find(id);
    if (!v) return nullptr;
    if (const auto* t = std::get_if<std::shared_ptr<Texture>>(v)) return *t;
    return nullptr;
}

void MaterialProperties::Remove(int id) {
    entries_.erase(
        std::remove_if(entries_.begin(), entries_.end(), [id](const Entry& e) { return e.id == id; }),
        entries_.end());
}

std::vector<int> MaterialProperties::Ids() const {
    std::vector<int> ids;
    ids.reserve(entries_.size());
    for (const Entry& e : entries_) ids.push_back(e.id);
    return ids;
}

void MaterialProperties::Merge(const MaterialProperties& other) {
    // Values present only in this store survive, and clashing ids take the other's value and kind.
    // Set copies the value, so the other store is not changed.
    for (const Entry& e : other.entries_) Set(e.id, e.value);
}

// Order does not matter. With equal sizes and unique ids, finding each entry of one store in the
// other is enough. Variants must hold the same kind, so int 1 differs from float 1.0, and textures
// match by pointer, not by content.
bool operator==(const MaterialProperties& a, const MaterialProperties& b) {
    if (a.entries_.size() != b.entries_.size()) return false;
    for (const auto& e : a.entries_) {
        const MaterialProperties::Value* other = b.Find(e.id);
        if (!other || !(*other == e.value)) return false;
    }
    return true;
}

}  // namespace tessary

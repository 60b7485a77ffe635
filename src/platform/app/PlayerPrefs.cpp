/*
 * Keeps typed preferences in memory and stores them as one JSON file. The first access loads the
 * file through EnsureLoaded; getters then read entries_, while changes only mark dirty_ until Save
 * writes everything out. A file that exists but cannot be used sets fileUnreadable_, which tells
 * Save to try to move it aside before writing. Changing the folder discards the state in memory,
 * so the next access loads again.
 */
#include "platform/app/PlayerPrefs.h"

#include <cmath>
#include <fstream>
#include <limits>
#include <nlohmann/json.hpp>
#include <sstream>

#include "platform/app/AtomicFile.h"
#include "platform/json/JsonRead.h"
#include "platform/log/Log.h"

namespace tessary {
namespace {

// File layout: {"format": "tessary-prefs", "version": 1, "ints": {...}, "floats": {...}, "strings": {...}}
constexpr const char* kFormat = "tessary-prefs";
// ToText writes this number and ParseText accepts no other, so raising it makes existing files
// count as unreadable unless ParseText learns to read them.
constexpr int kVersion = 1;

// Decodes each character to check it. The bytes C3 A9 have a two-byte lead: C3 & 1F gives 3, and
// (3 << 6) | 29 gives E9, which is at least 0x80 and so valid. Empty text is valid.
bool IsValidUtf8(std::string_view text) {
    size_t i = 0;
    while (i < text.size()) {
        auto c = static_cast<unsigned char>(text[i]);
        // The lead byte gives the length; 0 marks a byte that cannot start a character, such as a
        // stray continuation byte.
        size_t length = c < 0x80 ? 1 : (c >> 5) == 0x6 ? 2 : (c >> 4) == 0xE ? 3 : (c >> 3) == 0x1E ? 4 : 0;
        if (length == 0 || i + length > text.size()) return false;
        std::uint32_t code = length == 1 ? c : c & (0x7F >> length);
        for (size_t k = 1; k < length; ++k) {
            auto next = static_cast<unsigned char>(text[i + k]);
            if ((next & 0xC0) != 0x80) return false;
            code = (code << 6) | (next & 0x3F);
        }
        // Overlong forms, surrogates and values beyond U+10FFFF are not UTF-8.
        static constexpr std::uint32_t kMinimum[] = {0, 0, 0x80, 0x800, 0x10000};
        // C0 80 decodes to 0, below the two-byte minimum of 0x80, and is refused here.
        if (code < kMinimum[length] || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return false;
        i += length;
    }
    return true;
}

// On failure the reason is set and data is left alone; Load relies on a non-empty reason to detect
// the failure.
bool ReadFile(const std::filesystem::path& path, std::string& data, std::string& reason) {
    std::error_code ec;
    if (!std::filesystem::is_regular_file(path, ec)) {
        reason = "not a regular file";
        return false;
    }
    std::uintmax_t size = std::filesystem::file_size(path, ec);
    if (ec) {
        reason = ec.message();
        return false;
    }
    // Checked before reading, so an oversized file is never pulled into memory.
    if (size > PlayerPrefs::kMaxFileBytes) {
        reason = Format("{0} bytes is larger than the {1} byte limit", size, PlayerPrefs::kMaxFileBytes);
        return false;
    }
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        reason = "cannot be opened";
        return false;
    }
    std::ostringstream buffer;
    buffer << in.rdbuf();
    // An empty file sets a failure flag on buffer, not on this stream, so it is not a read error;
    // it returns empty data for the parser to judge.
    if (in.bad()) {
        reason = "read error";
        return false;
    }
    data = buffer.str();
    return true;
}

}  // namespace

PlayerPrefs::PlayerPrefs(std::filesystem::path folder) : folder_(std::move(folder)) {}

void PlayerPrefs::SetFolder(std::filesystem::path folder) {
    // Setting the same folder again must not drop unsaved values.
    if (folder == folder_) return;
    if (dirty_) {
        Log::Warning(Format("PlayerPrefs: unsaved preferences of {0} dropped on change of data folder to {1}",
                            folder_.string(), folder.string()));
    }
    folder_ = std::move(folder);
    // Nothing is saved for the old folder. Clearing the entries together with all the flags makes
    // the next access load from the new one.
    entries_.clear();
    loaded_ = false;
    fileUnreadable_ = false;
    dirty_ = false;
}

void PlayerPrefs::EnsureLoaded() const {
    if (loaded_) return;
    // Set before loading, so a failed load is tried and warned about once, not on each access.
    loaded_ = true;
    // Without a folder the preferences live in memory only.
    if (!folder_.empty()) Load();
}

void PlayerPrefs::Load() const {
    const std::filesystem::path path = FilePath();
    std::error_code ec;
    // If the existence check itself fails, go on, so that ReadFile can report the reason.
    if (!std::filesystem::exists(path, ec) && !ec) return;  // first run: nothing stored yet

    std::string data;
    std::string reason;
    // ParseText runs only if the read succeeded. Single bad entries are logged without setting the
    // reason, so they do not make the whole file unreadable.
    if (ReadFile(path, data, reason)) ParseText(data, path.string(), entries_, reason);
    if (!reason.empty()) {
        fileUnreadable_ = true;
        Log::Warning(
            Format("PlayerPrefs: cannot read {0} ({1}); every stored preference is lost for this run. "
                   "The file is kept until the next Save, which moves it to {0}.bad",
                   path.string(), reason));
    }
}

// A wrong format or version rejects the whole file, while a bad section or entry costs only
// itself. A key present in several sections ends with the value read last, in the order ints,
// floats, strings.
bool PlayerPrefs::ParseText(std::string_view text, std::string_view fileName, Entries& out,
                            std::string& reason) {
    out.clear();
    // The nesting limit keeps a hostile file from exhausting the stack of anything that walks it.
    nlohmann::json root;
    std::string error;
    if (!ReadJson(text, fileName, root, error)) {
        reason = "not valid JSON: " + error;
        return false;
    }
    if (!root.is_object() || !root.contains("format") || root["format"] != kFormat) {
        reason = "not a preferences file";
        return false;
    }
    if (!root.contains("version") || root["version"] != kVersion) {
        const nlohmann::json& version = root.value("version", nlohmann::json());
        // A missing version was replaced by null above and reads "unsupported version null"; an
        // object or array shows just its type name, which keeps the message short.
        reason = "unsupported version " +
                 (version.is_primitive() ? version.dump() : std::string(version.type_name()));
        return false;
    }

    auto section = [&](const char* name) -> const nlohmann::json* {
        auto it = root.find(name);
        // A missing section is normal and gives no warning.
        if (it == root.end()) return nullptr;
        if (!it->is_object()) {
            Log::Warning(Format("PlayerPrefs: section \"{0}\" of {1} is not an object; its values are lost",
                                name, fileName));
            return nullptr;
        }
        return &*it;
    };
    auto lost = [&](const std::string& key, const char* kind) {
        Log::Warning(
            Format("PlayerPrefs: entry \"{0}\" of {1} is not a valid {2}; it is lost", key, fileName, kind));
    };
    if (const auto* ints = section("ints")) {
        for (const auto& [key, value] : ints->items()) {
            // Unsigned JSON numbers are checked as such: a huge one must not wrap into range.
            bool ok = value.is_number_unsigned()
                          ? value.get<std::uint64_t>() <=
                                static_cast<std::uint64_t>(std::numeric_limits<int>::max())
                          : value.is_number_integer() &&
                                value.get<std::int64_t>() >= std::numeric_limits<int>::min() &&
                                value.get<std::int64_t>() <= std::numeric_limits<int>::max();
            if (ok) {
                // A stored 3000000000 exceeds 2147483647 and never gets here, while -5 takes the
                // signed check and passes.
                out[key] = value.get<int>();
            } else {
                lost(key, "32-bit integer");
            }
        }
    }
    if (const auto* floats = section("floats")) {
        for (const auto& [key, value] : floats->items()) {
            // Compared as a double before narrowing: 1e39 is finite as a double but exceeds the
            // largest float, about 3.4e38, so it is dropped.
            if (value.is_number() && std::isfinite(value.get<double>()) &&
                std::abs(value.get<double>()) <= std::numeric_limits<float>::max()) {
                out[key] = value.get<float>();
            } else {
                lost(key, "float");
            }
        }
    }
    if (const auto* strings = section("strings")) {
        for (const auto& [key, value] : strings->items()) {
            if (value.is_string()) {
                out[key] = value.get<std::string>();
            } else {
                lost(key, "text");
            }
        }
    }
    return true;
}

// Types are not converted: a value stored with SetFloat yields the default here, just as a missing
// key does. The other getters work the same way.
int PlayerPrefs::GetInt(std::string_view key, int defaultValue) const {
    EnsureLoaded();
    auto it = entries_.find(key);
    if (it == entries_.end()) return defaultValue;
    const int* value = std::get_if<int>(&it->second);
    return value ? *value : defaultValue;
}

float PlayerPrefs::GetFloat(std::string_view key, float defaultValue) const {
    EnsureLoaded();
    auto it = entries_.find(key);
    if (it == entries_.end()) return defaultValue;
    const float* value = std::get_if<float>(&it->second);
    return value ? *value : defaultValue;
}

std::string PlayerPrefs::GetString(std::string_view key, std::string_view defaultValue) const {
    EnsureLoaded();
    auto it = entries_.find(key);
    if (it == entries_.end()) return std::string(defaultValue);
    const std::string* value = std::get_if<std::string>(&it->second);
    return value ? *value : std::string(defaultValue);
}

// Shared by the three typed setters; operation names the public one in the log. A key holds one
// value, so storing a float under an int's key replaces the int.
void PlayerPrefs::Set(std::string_view key, Value value, const char* operation) {
    if (!IsValidUtf8(key)) {
        Log::Error(Format("PlayerPrefs.{0}: the key is not valid UTF-8; nothing stored", operation));
        return;
    }
    // Load before storing: a later first load would clear entries_ and lose the new value.
    EnsureLoaded();
    auto it = entries_.find(key);
    if (it != entries_.end()) {
        it->second = std::move(value);
    } else {
        entries_.emplace(std::string(key), std::move(value));
    }
    // Set even if the value is unchanged, so the next Save writes the file.
    dirty_ = true;
}

void PlayerPrefs::SetInt(std::string_view key, int value) { Set(key, value, "SetInt"); }

void PlayerPrefs::SetFloat(std::string_view key, float value) {
    // JSON has no form for NaN or infinity; the library would write null, which ParseText would
    // drop on the next load.
    if (!std::isfinite(value)) {
        Log::Error(Format("PlayerPrefs.SetFloat: {0} is not a finite number; \"{1}\" not stored", value,
                          IsValidUtf8(key) ? key : std::string_view("?")));
        return;
    }
    Set(key, value, "SetFloat");
}

void PlayerPrefs::SetString(std::string_view key, std::string_view value) {
    // The JSON library throws on invalid UTF-8 when writing, so bad text is refused here instead
    // of failing in Save.
    if (!IsValidUtf8(value)) {
        Log::Error("PlayerPrefs.SetString: the value is not valid UTF-8; nothing stored");
        return;
    }
    Set(key, std::string(value), "SetString");
}

bool PlayerPrefs::HasKey(std::string_view key) const {
    EnsureLoaded();
    return entries_.find(key) != entries_.end();
}

void PlayerPrefs::DeleteKey(std::string_view key) {
    EnsureLoaded();
    auto it = entries_.find(key);
    // Deleting an absent key does not mark the preferences as changed.
    if (it == entries_.end()) return;
    entries_.erase(it);
    dirty_ = true;
}

void PlayerPrefs::DeleteAll() {
    // Loading first matters: otherwise the next access would load the file and bring the deleted
    // values back.
    EnsureLoaded();
    entries_.clear();
    dirty_ = true;
}

// Sorts the entries into one section per type, so the type survives a round trip: an int 1 under
// "a" ends up as "a": 1 inside "ints". Empty sections are written too.
std::string PlayerPrefs::ToText(const Entries& entries) {
    nlohmann::json root = {{"format", kFormat}, {"version", kVersion}};
    nlohmann::json ints = nlohmann::json::object();
    nlohmann::json floats = nlohmann::json::object();
    nlohmann::json strings = nlohmann::json::object();
    for (const auto& [key, value] : entries) {
        if (const int* i = std::get_if<int>(&value)) ints[key] = *i;
        // Widening a float to the library's double is exact, so loading gives back the same float.
        if (const float* f = std::get_if<float>(&value)) floats[key] = *f;
        if (const std::string* s = std::get_if<std::string>(&value)) strings[key] = *s;
    }
    root["ints"] = std::move(ints);
    root["floats"] = std::move(floats);
    root["strings"] = std::move(strings);
    return root.dump(2) + "\n";
}

bool PlayerPrefs::Save() {
    EnsureLoaded();
    if (folder_.empty()) {
        Log::Error("PlayerPrefs.Save: no writable data folder is set; preferences not saved");
        return false;
    }
    // An unreadable file forces a write even without changes, so that a valid one takes its place.
    if (!dirty_ && !fileUnreadable_) return true;

    std::error_code ec;
    std::filesystem::create_directories(folder_, ec);
    if (ec) {
        Log::Error(Format("PlayerPrefs.Save: cannot create {0}: {1}", folder_.string(), ec.message()));
        return false;
    }
    const std::filesystem::path path = FilePath();
    if (fileUnreadable_) {
        std::filesystem::path backup = path;
        backup += ".bad";
        std::filesystem::remove_all(backup, ec);
        std::filesystem::rename(path, backup, ec);
        if (!ec) {
            Log::Warning(Format("PlayerPrefs.Save: the unreadable preferences file was moved to {0}",
                                backup.string()));
        } else if (std::filesystem::exists(path)) {
            Log::Warning(
                Format("PlayerPrefs.Save: cannot move the unreadable {0} aside ({1}); it is overwritten",
                       path.string(), ec.message()));
        }
        // A file cannot be renamed over a folder, so stop with a clear message instead of failing
        // inside the atomic write.
        if (std::filesystem::is_directory(path)) {
            Log::Error(Format("PlayerPrefs.Save: {0} is a folder; preferences not saved", path.string()));
            return false;
        }
    }
    std::string error;
    if (!WriteFileAtomically(path, ToText(entries_), error)) {
        Log::Error(Format("PlayerPrefs.Save: cannot write {0}: {1}", path.string(), error));
        return false;
    }
    fileUnreadable_ = false;
    // Cleared only after a successful write, so after a failure the changes still count as unsaved
    // and the next Save tries again.
    dirty_ = false;
    return true;
}

}  // namespace tessary

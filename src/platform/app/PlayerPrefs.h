#pragma once
// Persistent key/value preferences (integers, floats, texts) kept in one JSON
// file, kFileName, in the application's writable data folder.
//
// Loading is lazy: the file is read on the first access. Changes stay in
// memory until Save(), which replaces the file atomically (temporary file,
// fsync, rename). A key holds one value of one kind; setting another kind
// replaces it, and a getter of the wrong kind returns its default.
//
// A file that cannot be read or parsed is reported with a warning and the
// preferences start empty, but the file is left untouched: it is only replaced
// by the next Save(), which first moves it aside to "<file>.bad" (and says so),
// so the lost values can still be recovered by hand. Entries of the wrong type
// inside an otherwise valid file are skipped, each with a warning.
//
// Main thread only.
#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <string_view>
#include <variant>

namespace tessary {

class PlayerPrefs {
public:
    static constexpr const char* kFileName = "player_prefs.json";
    // Larger files are treated as unreadable rather than loaded into memory.
    static constexpr std::uintmax_t kMaxFileBytes = 16u << 20;

    // `folder` is the writable data folder; empty means "none yet" (nothing is loaded or saved).
    explicit PlayerPrefs(std::filesystem::path folder = {});

    // Binds to another folder; the preferences are read again from there on next use.
    // Unsaved changes are dropped with a warning.
    void SetFolder(std::filesystem::path folder);
    const std::filesystem::path& folder() const { return folder_; }
    std::filesystem::path FilePath() const { return folder_ / kFileName; }

    int GetInt(std::string_view key, int defaultValue = 0) const;
    float GetFloat(std::string_view key, float defaultValue = 0.0f) const;
    std::string GetString(std::string_view key, std::string_view defaultValue = "") const;
    // Keys and texts must be valid UTF-8 and floats finite; anything else logs an error and is not stored.
    void SetInt(std::string_view key, int value);
    void SetFloat(std::string_view key, float value);
    void SetString(std::string_view key, std::string_view value);

    bool HasKey(std::string_view key) const;
    void DeleteKey(std::string_view key);
    void DeleteAll();

    // Writes the file when something changed or the file on disk was unreadable.
    // False (with an error logged) when the folder is unset or the write fails; the
    // changes then stay pending.
    bool Save();
    bool HasUnsavedChanges() const { return dirty_; }

    using Value = std::variant<int, float, std::string>;
    using Entries = std::map<std::string, Value, std::less<>>;
    // Reads the text of a preferences file into `out` (replacing it). False with `reason` when the text
    // is not a preferences file of this version (`out` is then empty); entries of the wrong kind are
    // skipped, each with a warning naming `fileName`.
    static bool ParseText(std::string_view text, std::string_view fileName, Entries& out,
                          std::string& reason);
    // The file's text for `entries` (what ParseText reads back as the same entries).
    static std::string ToText(const Entries& entries);

private:
    void EnsureLoaded() const;
    void Load() const;
    void Set(std::string_view key, Value value, const char* operation);

    std::filesystem::path folder_;
    mutable Entries entries_;
    mutable bool loaded_ = false;
    mutable bool fileUnreadable_ = false;
    bool dirty_ = false;
};

}  // namespace tessary

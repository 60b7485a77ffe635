/*
 * Checks command-line overrides of the form /pointer=value and applies them to the settings. Each
 * one is split at its first equals sign, matched against a table of known settings, converted
 * according to that setting's kind and written into a working JSON document. The settings are
 * loaded from that document only after every override has passed, so one bad override leaves them
 * as they were.
 */
#include "SettingOverrides.h"

#include <nlohmann/json.hpp>
#include <string_view>

#include "platform/json/JsonRead.h"
#include "platform/log/Log.h"
#include "platform/settings/Settings.h"

namespace tessary::client {
namespace {

// Decides how ValueFor reads the text. Text and Address accept any input, while the other kinds
// refuse what does not match.
enum class Kind { Text, Port, Object, Address, Count };

struct KnownSetting {
    std::string_view pointer;
    Kind kind;
};

// Every setting the client and its services read.
constexpr KnownSetting kKnown[] = {
    {"/productName", Kind::Text},           {"/repository/development", Kind::Text},
    {"/repository/production", Kind::Text}, {"/gameServer/host", Kind::Text},
    {"/gameServer/port", Kind::Port},       {"/gameServer/maxFrameBytes", Kind::Count},       {"/assets/defaultPackage", Kind::Text},
    {"/assets/bundleKey", Kind::Text},      {"/scripts/rc4Pass", Kind::Text},
    {"/scripts/supportFolder", Kind::Text}, {"/scripts/memoryLimitMB", Kind::Count},
    {"/sdk/gameConfig", Kind::Object},      {"/sdk/gameConfig/asset_repo_url", Kind::Address},
    {"/sdk/listenerObject", Kind::Text},    {"/resources/builtinFolder", Kind::Text},
    {"/content/packConfig", Kind::Text},    {"/analytics/appId", Kind::Text},
    {"/analytics/serverUrl", Kind::Text},   {"/analytics/eventFile", Kind::Text},
    {"/analytics/batchSize", Kind::Count},  {"/analytics/maxQueuedEvents", Kind::Count},
    {"/analytics/maxRetrySeconds", Kind::Count}, {"/sdk/androidVersion", Kind::Count},
    {"/ipLookup/serviceUrl", Kind::Text},   {"/ipLookup/timeoutSeconds", Kind::Count},
};

constexpr std::string_view kGameConfig = "/sdk/gameConfig/";

// Returns null for a setting that is not known. The exact table is searched first so that
// /sdk/gameConfig/asset_repo_url is treated as an Address and not as a plain text member of the
// game configuration.
const KnownSetting* FindKnown(std::string_view pointer) {
    for (const KnownSetting& known : kKnown) {
        if (known.pointer == pointer) return &known;
    }
    // The game configuration is an open object of texts ("is_debug", "appVer", ...).
    static constexpr KnownSetting gameConfigMember{kGameConfig, Kind::Text};
    // Only direct members match: /sdk/gameConfig/appVer does, /sdk/gameConfig/a/b does not. The
    // returned entry is static, so the pointer stays valid after the call.
    if (pointer.starts_with(kGameConfig) && pointer.find('/', kGameConfig.size()) == std::string_view::npos)
        return &gameConfigMember;
    return nullptr;
}

// The override's value for a setting of `kind`, or a discarded value with `why`.
nlohmann::json ValueFor(Kind kind, const std::string& text, std::string& why) {
    // Parsing without exceptions gives a discarded value for text that is not JSON; the type
    // checks below are then false, and Text falls back to the raw input.
    nlohmann::json parsed = nlohmann::json::parse(text, nullptr, false);
    switch (kind) {
        case Kind::Text:
        case Kind::Address: {
            // Taken as written ("1.0" stays a text), unless given as a quoted JSON string.
            std::string value = parsed.is_string() ? parsed.get<std::string>() : text;
            // A base address is joined with file names: it ends in '/'.
            if (kind == Kind::Address && !value.empty() && value.back() != '/') value += '/';
            return value;
        }
        case Kind::Port:
            // The integer test comes first, so 80.0 and "80" in quotes are refused even though
            // their value would fit.
            if (parsed.is_number_integer() && parsed.get<std::int64_t>() >= 1 &&
                parsed.get<std::int64_t>() <= 65535)
                return parsed;
            why = "a port number 1..65535 expected";
            return nlohmann::json(nlohmann::json::value_t::discarded);
        case Kind::Count:
            if (parsed.is_number_integer() && parsed.get<std::int64_t>() >= 0) return parsed;
            why = "a whole number of at least 0 expected";
            return nlohmann::json(nlohmann::json::value_t::discarded);
        case Kind::Object:
            if (parsed.is_object()) return parsed;
            why = "a JSON object expected";
            return nlohmann::json(nlohmann::json::value_t::discarded);
    }
    return parsed;
}

}  // namespace

bool ApplySettingOverrides(Settings& settings, const std::vector<std::string>& sets, std::string& error) {
    if (sets.empty()) return true;
    // All overrides edit this one document, so a later one sees the result of those before it.
    // Setting /sdk/gameConfig to {} and then /sdk/gameConfig/appVer to 2 leaves one member; in the
    // reverse order the member is lost.
    nlohmann::json document = settings.document();
    for (const std::string& set : sets) {
        // Only the first equals sign separates, so /a=b=c sets /a to "b=c".
        const size_t equals = set.find('=');
        if (set.empty() || set[0] != '/' || equals == std::string::npos) {
            error = "--set " + set + ": expected /json/pointer=value";
            return false;
        }
        const std::string pointerText = set.substr(0, equals);
        const std::string text = set.substr(equals + 1);
        // Runs before either parse below and applies to text settings as well, because ValueFor
        // parses every value before it looks at the kind.
        if (FindJsonTooDeep(text) != std::string::npos) {
            error =
                Format("--set {0}: the value is nested deeper than {1} levels", pointerText, kMaxJsonDepth);
            return false;
        }
        nlohmann::json value;
        if (const KnownSetting* known = FindKnown(pointerText)) {
            std::string why;
            value = ValueFor(known->kind, text, why);
            if (value.is_discarded()) {
                // The value is left out: it may be a secret.
                error = "--set " + pointerText + ": " + why;
                return false;
            }
        } else {
            Log::WarningF("tessary-client: --set {0}: no such setting (docs/settings.md); applied anyway",
                          pointerText);
            value = nlohmann::json::parse(text, nullptr, false);
            // Without a known kind the value decides its own type: 5 becomes a number, true a
            // boolean, and wifi, which is not JSON, a text.
            if (value.is_discarded()) value = text;
        }
        try {
            // Missing objects along the pointer are created. A malformed pointer, or one that
            // leads through a plain value such as a text, throws and is reported as an error for
            // this override.
            document[nlohmann::json::json_pointer(pointerText)] = std::move(value);
        } catch (const nlohmann::json::exception& e) {
            error = "--set " + pointerText + ": " + e.what();
            return false;
        }
    }
    // The source name is passed on unchanged, so the settings still name the file they came from.
    settings.Load(std::move(document), settings.sourceName());
    return true;
}

}  // namespace tessary::client

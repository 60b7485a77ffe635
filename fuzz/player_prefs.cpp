// Fuzzes the player preferences file (player_prefs.json): a file that is not one is refused with a
// reason and no entries; one that is reads, writes and reads back to the same entries.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <variant>

#include "platform/app/PlayerPrefs.h"
#include "platform/log/Log.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace tessary;
    static const bool quiet = (Log::ClearSinks(), true);  // the messages are built, not printed
    (void)quiet;
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    PlayerPrefs::Entries entries{{"stale", 1}};
    std::string reason;
    if (!PlayerPrefs::ParseText(text, "player_prefs.json", entries, reason)) {
        if (reason.empty() || !entries.empty()) __builtin_trap();
        return 0;
    }
    for (const auto& [key, value] : entries) {
        if (const float* f = std::get_if<float>(&value); f && !std::isfinite(*f)) __builtin_trap();
    }
    PlayerPrefs::Entries again;
    if (!PlayerPrefs::ParseText(PlayerPrefs::ToText(entries), "again.json", again, reason)) __builtin_trap();
    if (again != entries) __builtin_trap();
    return 0;
}

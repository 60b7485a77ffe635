#pragma once
// --set /pointer=value: overrides of the settings file, checked against the settings the client
// reads (docs/settings.md). A known setting takes only a value of its kind (a port is an integer
// 1..65535, a text is taken as written); a pointer that nothing reads is applied with a warning that
// names it, so a typo does not pass unnoticed.
#include <string>
#include <vector>

namespace tessary {
class Settings;
}

namespace tessary::client {

// Applies `sets` in order. False with `error` (one line naming the override) for a malformed
// override or a value of the wrong kind; the settings are unchanged then.
bool ApplySettingOverrides(Settings& settings, const std::vector<std::string>& sets, std::string& error);

}  // namespace tessary::client

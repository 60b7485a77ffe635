#pragma once
// Crash-safe file replacement: the data goes to a temporary file "<path>.tmp-<pid>-<n>" in the same
// folder, is flushed to the device (fsync), and is renamed over the target, so
// a reader sees either the old file or the complete new one, never a torn write.
#include <filesystem>
#include <string>
#include <string_view>

namespace tessary {

// False with `error` set when any step fails; the temporary file is removed then.
bool WriteFileAtomically(const std::filesystem::path& path, std::string_view data, std::string& error);

}  // namespace tessary

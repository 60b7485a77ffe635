#pragma once
// Small file helpers for the package service and the content build. Writes that
// replace a file (manifests, version pointers, the cache index) go through the
// engine's WriteFileAtomically: a crash leaves either the old or the new file.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/app/AtomicFile.h"

namespace tessary {

// Reads a whole file; refuses files larger than `maxSize` bytes.
bool ReadFileCapped(const std::string& path, uint64_t maxSize, std::string& out, std::string& error);
// Creates the folder and its parents when missing.
bool EnsureDirectory(const std::string& path, std::string& error);
// Removes a folder tree (missing is fine).
bool RemoveTree(const std::string& path, std::string& error);
bool FileExists(const std::string& path);
// Size and modification time (nanoseconds since the epoch) of a regular file.
bool StatFile(const std::string& path, uint64_t& size, int64_t& mtimeNs);

std::string JoinPath(std::string_view a, std::string_view b);

}  // namespace tessary

#pragma once
// The checks every unzip runs over an archive's directory before anything is written: each name
// stays inside the output folder, no entry is a link, and no entry or total looks like a bomb.
#include <string>
#include <vector>

#include "filetools/ZipUtility.h"
#include "platform/zip/ZipReader.h"

namespace tessary {

bool CheckArchive(const std::vector<ZipEntryInfo>& entries, const ZipUtility::Limits& limits,
                  std::string& error);

}  // namespace tessary

#pragma once
namespace tessary {

// The map-file records, FileUtils and the authoring records (called by RegisterHexTypes).
void RegisterHexMapFileTypes();

}  // namespace tessary

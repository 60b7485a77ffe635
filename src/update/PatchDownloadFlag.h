#pragma once
// PatchDownloadFlag: the record of the content tags this device keeps current. The start-up update
// downloads the missing files of these tags only; a later download of further tags adds them.
//
// File: <writable data folder>/download_complete.flag, tag names separated by ';' (spaces around a
// name ignored, empty entries skipped, duplicates read once). A missing file reads as the default,
// "Base", which is then written. Writes replace the file atomically.
//
// Main thread only.
#include <string>
#include <vector>

#include "platform/reflect/ClassBuilder.h"

namespace tessary {

class PatchDownloadFlag {
public:
    static inline const std::string kDefaultFlag = "Base";

    // The flag file's path (computed from the application's writable data folder on every call, so a
    // test or a host that changes the folder is followed).
    static std::string _flagFilePath();

    static std::vector<std::string> GetFlagContents();
    static void SetDownloadCompleted(const std::string& text);
    static void SetDownloadCompleted(const std::vector<std::string>& texts);
    static bool HasFlagContent(const std::string& text);
    // Deletes the record; with `setDefault` writes the default again.
    static void ClearFlag(bool setDefault);
    // Writes "Base" as the whole file and returns {"Base"}.
    static std::vector<std::string> SetDefaultFlag();

    static void Reflect(ClassBuilder<PatchDownloadFlag>& c);
};

}  // namespace tessary

#pragma once
// File tools for scripts: the binary file index, JSON indentation, and tree walks.
//
// Index "files" (little-endian): int32 count, then per entry name (string), md5 (string),
// size (int64). A string is its byte length as unsigned LEB128, then the UTF-8 bytes.
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "filetools/BinFile.h"
#include "platform/scene/Behaviour.h"
#include "platform/tasks/Task.h"

namespace tessary {

class FileHelper {
public:
    // The copy of the built-in content (ResourceExtract.cpp): copies in flight, copies finished,
    // and the index being copied.
    static inline int32_t extract_count = 0;
    static inline float extract_finished = 0;
    static inline std::vector<BinFile> oldfiles;

    // Copies the built-in content folder into ApplicationConst.DataPath, driven by its index "files"
    // (at most 50 copies in flight, each started on `behaviour`), then "version.txt";
    // progress(finished share, false) every frame and progress(1, true) once at the end - also when
    // the index cannot be fetched or read (logged). An index name that would leave the data folder
    // is logged and not copied.
    static Task OnExtractResource(Behaviour* behaviour, std::function<void(float, bool)> progress);
    // Copies one file (a local path or an http(s) address) to `outfile`; a failed fetch logs and
    // leaves `outfile` as it was. Counts as finished either way.
    static Task ExtractOneFile(std::string infile, std::string outfile);

    // Writes dir/"files" describing every file under `dir` (all levels, sorted by path), except
    // names ending in ".meta", names containing ".DS_Store" and the index itself. Nothing
    // happens when `dir` is not a directory.
    static void BuildIndexFile(const std::string& dir);
    // Parses an index; a malformed one logs its error and yields no entries.
    static std::vector<BinFile> GetBinFiles(std::string_view buffer);
    // Parses an index, checking every count and length against the bytes.
    static bool ParseBinFiles(std::string_view buffer, std::vector<BinFile>& out, std::string& error);
    // True when an index name stays inside the folder it is copied into (relative, no "..").
    static bool IsConfinedName(const std::string& name);

    static std::string FormatJson(std::string_view json);
    // Deletes every file in the tree whose extension (with its dot) is exactly `extension`.
    static void Clearfile(const std::string& path, const std::string& extension);
    // Adds every file of the tree whose full path contains `_KeyWord` (all when empty) as key and value.
    static void SearchLocalFiles(const std::string& info, std::map<std::string, std::string>* _Dict,
                                 const std::string& _KeyWord);
};

}  // namespace tessary

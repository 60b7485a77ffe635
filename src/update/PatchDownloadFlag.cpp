/*
 * Keeps a list of content tags in one small text file and reads it afresh for each query, with no
 * copy held in memory. Reading goes through Read and Parse, and changes go through Write, which
 * replaces the whole file. A query can itself write: when the file cannot be opened,
 * GetFlagContents stores the default and returns it, and HasFlagContent goes the same way. Write
 * failures are logged but not reported to the caller.
 */
#include "update/PatchDownloadFlag.h"

#include <fmt/ranges.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/app/Application.h"
#include "platform/app/AtomicFile.h"
#include "platform/log/Log.h"

namespace tessary {
namespace {

std::string Trim(const std::string& text) {
    const size_t first = text.find_first_not_of(" \t\r\n");
    // Text of whitespace only ends here; passing npos on to substr would throw.
    if (first == std::string::npos) return {};
    const size_t last = text.find_last_not_of(" \t\r\n");
    return text.substr(first, last - first + 1);
}

// Distinct trimmed, non-empty entries in first-seen order.
std::vector<std::string> Parse(const std::string& content) {
    std::vector<std::string> tags;
    std::stringstream stream(Trim(content));
    std::string part;
    // For " Base; ;a;Base " the parts are "Base", "", "a" and "Base"; the empty one and the repeat
    // are dropped, leaving "Base" and "a".
    while (std::getline(stream, part, ';')) {
        part = Trim(part);
        if (!part.empty() && std::find(tags.begin(), tags.end(), part) == tags.end()) tags.push_back(part);
    }
    return tags;
}

void Write(const std::string& content) {
    std::string error;
    if (!WriteFileAtomically(PatchDownloadFlag::_flagFilePath(), content, error)) {
        Log::Error("PatchDownloadFlag: " + error);
    }
}

// The file's content, or nothing when it is missing (the default is then written).
bool Read(std::string& content) {
    std::ifstream in(PatchDownloadFlag::_flagFilePath(), std::ios::binary);
    // Any failure to open counts as missing, whatever the cause.
    if (!in) return false;
    std::ostringstream text;
    text << in.rdbuf();
    content = text.str();
    return true;
}

}  // namespace

std::string PatchDownloadFlag::_flagFilePath() {
    return Application::Current().persistentDataPath() + "/download_complete.flag";
}

std::vector<std::string> PatchDownloadFlag::GetFlagContents() {
    std::string content;
    if (!Read(content)) return SetDefaultFlag();
    // A file that exists but holds no names gives an empty list; the default stands in only for a
    // missing file.
    return Parse(content);
}

void PatchDownloadFlag::SetDownloadCompleted(const std::string& text) {
    SetDownloadCompleted(std::vector<std::string>{text});
}

// Each missing tag is appended on its own (so a tag already recorded is never added again as part of a
// joined text), and the file is written once.
void PatchDownloadFlag::SetDownloadCompleted(const std::vector<std::string>& texts) {
    // Also true for an empty list, so a call with nothing to record neither reads nor creates the
    // file.
    if (std::all_of(texts.begin(), texts.end(), [](const std::string& t) { return t.empty(); })) return;
    std::string content;
    // The default is only assumed in memory here, which keeps it to one write. With no file and
    // the texts "a" and "Base", the tags start as "Base", gain "a", and "Base;a" is written.
    if (!Read(content)) content = kDefaultFlag;
    std::vector<std::string> tags = Parse(content);
    const std::vector<std::string> before = tags;
    for (const std::string& text : texts) {
        if (!text.empty() && std::find(tags.begin(), tags.end(), text) == tags.end()) tags.push_back(text);
    }
    // Nothing new and the file is there: it is left as it is.
    if (tags == before && std::filesystem::exists(_flagFilePath())) return;
    Write(fmt::format("{}", fmt::join(tags, ";")));
}

bool PatchDownloadFlag::HasFlagContent(const std::string& text) {
    // Answered before the file is touched, so an empty query does not create the default.
    if (text.empty()) return false;
    const std::vector<std::string> tags = GetFlagContents();
    return std::find(tags.begin(), tags.end(), text) != tags.end();
}

void PatchDownloadFlag::ClearFlag(bool setDefault) {
    std::error_code ec;
    // Removing a file that is not there is no error, so clearing twice logs nothing.
    std::filesystem::remove(_flagFilePath(), ec);
    if (ec) Log::ErrorF("PatchDownloadFlag: cannot delete {0}: {1}", _flagFilePath(), ec.message());
    // Without the default the file stays absent only until the next GetFlagContents, which writes
    // it again.
    if (setDefault) SetDefaultFlag();
}

std::vector<std::string> PatchDownloadFlag::SetDefaultFlag() {
    Write(kDefaultFlag);
    // Returned even if the write failed, so the caller can go on with the default tag.
    return {kDefaultFlag};
}

void PatchDownloadFlag::Reflect(ClassBuilder<PatchDownloadFlag>& c) {
    c.Doc("The content tags this device keeps current (download_complete.flag in the data folder).");
    c.StaticMethod("GetFlagContents", &PatchDownloadFlag::GetFlagContents);
    // The method is overloaded, so the cast is needed to pick which address is taken. Both
    // overloads are registered under one name and differ in their argument.
    c.StaticMethod("SetDownloadCompleted",
                   static_cast<void (*)(const std::string&)>(&PatchDownloadFlag::SetDownloadCompleted))
        .Args({"text"});
    c.StaticMethod("SetDownloadCompleted", static_cast<void (*)(const std::vector<std::string>&)>(
                                               &PatchDownloadFlag::SetDownloadCompleted))
        .Args({"texts"});
    c.StaticMethod("HasFlagContent", &PatchDownloadFlag::HasFlagContent).Args({"text"});
    c.StaticMethod("ClearFlag", &PatchDownloadFlag::ClearFlag).Args({"setDefault"});
    c.StaticMethod("SetDefaultFlag", &PatchDownloadFlag::SetDefaultFlag);
}

}  // namespace tessary

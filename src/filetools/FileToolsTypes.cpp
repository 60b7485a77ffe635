/*
 * Publishes the file tools to scripts through thin adapters and one registration function. A
 * script call enters an adapter, which converts the arguments, runs the native function and hands
 * back a bool, a string, a list or entries in the script's own table. Zip hooks live only as long
 * as their blocking call, whereas the extraction callback outlives its adapter and is released
 * after its final report. Component types are registered through RegisterComponent, the others
 * directly in the registry.
 */
#include "filetools/FileToolsTypes.h"

#include "filetools/DownlaodFile.h"
#include "filetools/FileHelper.h"
#include "filetools/GameUpLoad.h"
#include "filetools/GameUpdate.h"
#include "filetools/ScriptZipHooks.h"
#include "filetools/ZipManager.h"
#include "filetools/ZipUtility.h"
#include "platform/reflect/ClassBuilder.h"
#include "platform/reflect/ClassRegistry.h"
#include "platform/scene/SceneReflection.h"
#include "platform/script/LuaFunction.h"
#include "platform/script/LuaTable.h"

namespace tessary {
namespace {

// Script forms without hooks: the result and the log line carry the outcome.
bool ScriptUnzipFile(const std::string& filePathName, const std::string& outputPath,
                     const std::string& password) {
    return ZipUtility::UnzipFile(filePathName, outputPath, password, nullptr);
}
bool ScriptZip(const std::vector<std::string>& paths, const std::string& outputPathName,
               const std::string& password) {
    return ZipUtility::Zip(&paths, outputPathName, password, nullptr);
}
bool ScriptUnzipFileWithHooks(const std::string& filePathName, const std::string& outputPath,
                              const std::string& password, LuaTable hooks) {
    // The hooks object sits on this stack frame and is passed by pointer, which works because the
    // unzip finishes before the adapter returns. Work that went on afterwards would need a
    // longer-lived owner.
    ScriptUnzipHooks callback(std::move(hooks));
    return ZipUtility::UnzipFile(filePathName, outputPath, password, &callback);
}
bool ScriptZipWithHooks(const std::vector<std::string>& paths, const std::string& outputPathName,
                        const std::string& password, LuaTable hooks) {
    // Same lifetime rule as for the unzip hooks: the pointer is good only until Zip returns.
    ScriptZipHooks callback(std::move(hooks));
    return ZipUtility::Zip(&paths, outputPathName, password, &callback);
}
std::string ScriptFormatJson(const std::string& json) { return FileHelper::FormatJson(json); }
// The native function takes a view of `buffer`, but each entry owns its strings, so the returned
// list does not depend on the script's bytes.
std::vector<BinFile> ScriptGetBinFiles(const std::string& buffer) { return FileHelper::GetBinFiles(buffer); }

// Fills the script's table: every matching file's full path as key and value (present keys kept).
void ScriptSearchLocalFiles(const std::string& info, LuaTable _Dict, const std::string& _KeyWord) {
    // An empty table handle leaves nothing to fill, so the tree is not walked.
    if (!_Dict) return;
    // The native search fills a std::map, so matches are gathered here and the script's table is
    // touched only once the walk is over.
    std::map<std::string, std::string> found;
    FileHelper::SearchLocalFiles(info, &found, _KeyWord);
    for (const auto& [key, value] : found) {
        if (!_Dict.Get<std::string>(key)) _Dict.Set(key, value);
    }
}

// Starts the copy on `behaviour`; progress(fraction, done) is released after its last call.
bool ScriptOnExtractResource(Behaviour* behaviour, LuaFunction progress) {
    // Without a behaviour there is nothing to run the coroutine on; `progress` is then never
    // called.
    if (!behaviour) return false;
    // The lambda keeps its own copy of the script function, and `mutable` lets it release that
    // copy. This relies on `done` being true once, on the last report: a later one would call a
    // released function.
    std::function<void(float, bool)> report = [progress](float value, bool done) mutable {
        progress.Call(value, done);
        if (done) progress.Release();
    };
    // True means that the coroutine was started, not that the files were copied; the end is told
    // through `progress`.
    return static_cast<bool>(
        behaviour->StartCoroutine(FileHelper::OnExtractResource(behaviour, std::move(report))));
}

void ReflectBinFile(ClassBuilder<BinFile>& c) {
    c.ValueType().Doc("One entry of the file index \"files\".");
    c.Constructor<>();
    c.Field("name", &BinFile::name).Doc("path relative to the content root, / separators");
    c.Field("md5", &BinFile::md5);
    // The size stays text, as ParseBinFiles stores it. A script must convert it before comparing,
    // since as text "9" sorts after "10".
    c.Field("filesize", &BinFile::filesize).Doc("size in bytes as decimal digits");
}

}  // namespace

void RegisterFileToolsTypes() {
    // The flag is set before any type is registered, so a nested call returns at once too. It is a
    // plain bool, so calls must not overlap on different threads.
    static bool registered = false;
    if (registered) return;
    registered = true;
    ClassRegistry& registry = ClassRegistry::Instance();
    registry.Register<ZipUtility>("ZipUtility", [](ClassBuilder<ZipUtility>& c) {
        c.Doc("Blocking zip and unzip; hostile entry names, links and archive bombs are refused.");
        c.StaticMethod("UnzipFile", &ScriptUnzipFile)
            .Args({"_filePathName", "_outputPath", "_password"})
            .Doc("unpacks an archive file; false (and a log line) on any error");
        c.StaticMethod("Zip", &ScriptZip)
            .Args({"_fileOrDirectoryArray", "_outputPathName", "_password"})
            .Doc("packs files and directories into one zip file");
        // Registered under the same script name as the form above; the extra hooks argument is
        // what tells the two apart. Both must keep the same order for their first three arguments.
        c.StaticMethod("UnzipFile", &ScriptUnzipFileWithHooks)
            .Args({"_filePathName", "_outputPath", "_password", "_unzipCallback"})
            .Doc(
                "the same with a hooks table: OnPreUnzip(entry) -> bool, OnPostUnzip(entry), OnFinished(ok), "
                "OnPostProcess(fraction, text)");
        c.StaticMethod("Zip", &ScriptZipWithHooks)
            .Args({"_fileOrDirectoryArray", "_outputPathName", "_password", "_zipCallback"})
            .Doc("the same with a hooks table: OnPreZip(entry) -> bool, OnPostZip(entry), OnFinished(ok)");
    });
    registry.Register<BinFile>("BinFile", &ReflectBinFile);
    registry.Register<ZipUtility::ZipEntry>("ZipEntry", &ReflectZipEntry);
    // No describing function is passed for these three types, unlike the two before them.
    registry.Register<ThreadEvent>("ThreadEvent");
    registry.Register<NotiData>("NotiData");
    registry.Register<DownloadFileHandler>("DownloadFileHandler");
    RegisterComponent<DownlaodFile>();
    RegisterComponent<ZipManager>();
    RegisterComponent<GameUpdate>();
    RegisterComponent<GameUpLoad>();
    registry.Register<FileHelper>("FileHelper", [](ClassBuilder<FileHelper>& c) {
        c.Doc("File tools: the binary file index, JSON indentation, tree clean-up.");
        // Functions that take plain strings are published directly. Those that take a string_view,
        // a map pointer or a std::function go through the adapters above, so a changed native
        // signature may need a changed adapter.
        c.StaticMethod("BuildIndexFile", &FileHelper::BuildIndexFile).Args({"dir"}).Doc("writes dir/files");
        c.StaticMethod("FormatJson", &ScriptFormatJson).Args({"json"}).Doc("indents a compact JSON text");
        c.StaticMethod("Clearfile", &FileHelper::Clearfile)
            .Args({"path", "extension"})
            .Doc("deletes every file with that extension in the tree");
        c.StaticMethod("GetBinFiles", &ScriptGetBinFiles)
            .Args({"buffer"})
            .Doc("parses a file index (bytes); an empty list (and a log line) when it is malformed");
        c.StaticMethod("SearchLocalFiles", &ScriptSearchLocalFiles)
            .Args({"info", "_Dict", "_KeyWord"})
            .Doc("adds every file of the tree whose full path contains _KeyWord to the table (path = path)");
        c.StaticMethod("OnExtractResource", &ScriptOnExtractResource)
            .Args({"behaviour", "progress"})
            .Doc(
                "copies the built-in content into ApplicationConst.DataPath on behaviour; progress(fraction, "
                "done)");
        // Both counters are published by address, so they refer to the live statics that the
        // extraction uses and not to values copied at registration.
        c.StaticField("extract_count", &FileHelper::extract_count).Doc("copies in flight");
        c.StaticField("extract_finished", &FileHelper::extract_finished).Doc("copies finished");
    });
}

}  // namespace tessary

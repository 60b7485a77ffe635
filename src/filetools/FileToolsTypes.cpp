#include "filetools/FileToolsTypes.h"

#include "filetools/FileHelper.h"
#include "filetools/ZipUtility.h"
#include "platform/reflect/ClassBuilder.h"
#include "platform/reflect/ClassRegistry.h"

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
std::string ScriptFormatJson(const std::string& json) { return FileHelper::FormatJson(json); }

}  // namespace

void RegisterFileToolsTypes() {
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
    });
    registry.Register<FileHelper>("FileHelper", [](ClassBuilder<FileHelper>& c) {
        c.Doc("File tools: the binary file index, JSON indentation, tree clean-up.");
        c.StaticMethod("BuildIndexFile", &FileHelper::BuildIndexFile).Args({"dir"}).Doc("writes dir/files");
        c.StaticMethod("FormatJson", &ScriptFormatJson).Args({"json"}).Doc("indents a compact JSON text");
        c.StaticMethod("Clearfile", &FileHelper::Clearfile)
            .Args({"path", "extension"})
            .Doc("deletes every file with that extension in the tree");
    });
}

}  // namespace tessary

#pragma once
// The zip and unzip hooks of ZipUtility as a script gives them: a table whose functions
// OnPreZip / OnPostZip / OnFinished and OnPreUnzip / OnPostUnzip / OnFinished / OnPostProcess are
// called as methods (hooks:OnPreUnzip(entry)). A missing function keeps the default (true for the
// OnPre hooks); an OnPre hook that fails or returns no boolean counts as true.
#include "filetools/ZipUtility.h"
#include "platform/reflect/ClassBuilder.h"
#include "platform/script/LuaTable.h"

namespace tessary {

void ReflectZipEntry(ClassBuilder<ZipUtility::ZipEntry>& c);

class ScriptZipHooks : public ZipUtility::ZipCallback {
public:
    explicit ScriptZipHooks(LuaTable hooks) : hooks_(std::move(hooks)) {}
    bool OnPreZip(const ZipUtility::ZipEntry& _entry) override;
    void OnPostZip(const ZipUtility::ZipEntry& _entry) override;
    void OnFinished(bool _result) override;

private:
    LuaTable hooks_;
};

class ScriptUnzipHooks : public ZipUtility::UnzipCallback {
public:
    explicit ScriptUnzipHooks(LuaTable hooks) : hooks_(std::move(hooks)) {}
    bool OnPreUnzip(const ZipUtility::ZipEntry& _entry) override;
    void OnPostUnzip(const ZipUtility::ZipEntry& _entry) override;
    void OnFinished(bool _result) override;
    void OnPostProcess(float process, const std::string& filename) override;

private:
    LuaTable hooks_;
};

}  // namespace tessary

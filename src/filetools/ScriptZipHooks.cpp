/*
 * Forwards native zip and unzip callbacks to functions in a script table. Each function is looked
 * up by name at the moment of the call, so a script can add or replace a hook while an archive is
 * being processed. The table itself goes first in every call, as the method's self. The OnPre
 * hooks answer through Pre; the others ignore what the script returns.
 */
#include "filetools/ScriptZipHooks.h"

#include "platform/script/LuaFunction.h"

namespace tessary {
namespace {

// Folds an empty table, a missing entry and an empty function into nullopt, so callers need a
// single test before calling.
std::optional<LuaFunction> Hook(const LuaTable& hooks, const char* name) {
    if (!hooks) return std::nullopt;
    std::optional<LuaFunction> f = hooks.Get<LuaFunction>(name);
    if (f && !*f) return std::nullopt;
    return f;
}

// Only a hook that really returns false gives false here; no hook, or a call without a boolean
// result, gives true.
bool Pre(const LuaTable& hooks, const char* name, const ZipUtility::ZipEntry& entry) {
    const auto f = Hook(hooks, name);
    return !f || f->Call<bool>(hooks, entry).value_or(true);
}

}  // namespace

void ReflectZipEntry(ClassBuilder<ZipUtility::ZipEntry>& c) {
    c.ValueType().Doc("An archive entry as the zip hooks see it.");
    c.Constructor<>();
    c.Field("name", &ZipUtility::ZipEntry::name).Doc("name in the archive, / separators");
    c.Field("time", &ZipUtility::ZipEntry::time).Doc("modification time, seconds since 1970");
    c.Field("size", &ZipUtility::ZipEntry::size).Doc("unpacked size in bytes");
    c.Field("isDirectory", &ZipUtility::ZipEntry::isDirectory);
}

bool ScriptZipHooks::OnPreZip(const ZipUtility::ZipEntry& _entry) { return Pre(hooks_, "OnPreZip", _entry); }
void ScriptZipHooks::OnPostZip(const ZipUtility::ZipEntry& _entry) {
    if (const auto f = Hook(hooks_, "OnPostZip")) f->Call(hooks_, _entry);
}
void ScriptZipHooks::OnFinished(bool _result) {
    if (const auto f = Hook(hooks_, "OnFinished")) f->Call(hooks_, _result);
}

bool ScriptUnzipHooks::OnPreUnzip(const ZipUtility::ZipEntry& _entry) {
    return Pre(hooks_, "OnPreUnzip", _entry);
}
void ScriptUnzipHooks::OnPostUnzip(const ZipUtility::ZipEntry& _entry) {
    if (const auto f = Hook(hooks_, "OnPostUnzip")) f->Call(hooks_, _entry);
}
void ScriptUnzipHooks::OnFinished(bool _result) {
    if (const auto f = Hook(hooks_, "OnFinished")) f->Call(hooks_, _result);
}
void ScriptUnzipHooks::OnPostProcess(float process, const std::string& filename) {
    if (const auto f = Hook(hooks_, "OnPostProcess")) f->Call(hooks_, process, filename);
}

}  // namespace tessary

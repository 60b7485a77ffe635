/*
 * Provides scripts with logging, time, MD5 digests and message files, and passes two calls on to
 * functions installed by other subsystems. Time readings go through CurrentClock, so GetUnixTime,
 * GetTodayLastTime and the names WriteMsg gives its files follow the same clock. Both digest
 * functions finish in Hex. Failures take two routes: the digest functions and the two forwarding
 * calls throw, while WriteMsg writes an error to the log and returns normally.
 */
#include "script/LuaUtilServices.h"

#include <openssl/evp.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <lua.hpp>
#include <memory>
#include <stdexcept>

#include "platform/app/Application.h"
#include "platform/log/Log.h"
#include "platform/scene/World.h"
#include "platform/time/Clock.h"
#include "script/LuaUtil.h"

namespace tessary {

namespace {

// Prefers the current world's clock and falls back to the system clock when there is no world. The
// fallback is static because a reference to it is returned. Callers fetch the clock anew on each
// call rather than keep a reference that might outlast its world.
const Clock& CurrentClock() {
    static const SystemClock system;
    World* world = World::Current();
    return world ? static_cast<const Clock&>(world->clock()) : system;
}

std::string Hex(const unsigned char* digest, unsigned int length) {
    static constexpr char kDigits[] = "0123456789abcdef";
    // Two characters per byte, high half first: 0x3F becomes "3f", and a 16-byte MD5 gives 32
    // characters.
    std::string out(2 * length, '0');
    for (unsigned int i = 0; i < length; ++i) {
        out[2 * i] = kDigits[digest[i] >> 4];
        out[2 * i + 1] = kDigits[digest[i] & 0xF];
    }
    return out;
}

// Frees the OpenSSL context on every exit, including the throws in md5file. Allocation can fail,
// so users must check ctx for null. Do not copy it: both copies would free the same context.
struct DigestContext {
    EVP_MD_CTX* ctx = EVP_MD_CTX_new();
    ~DigestContext() { EVP_MD_CTX_free(ctx); }
};

// Log, LogWarning, LogError(type, msg): raw, so any value prints as tostring would show it; `type`
// is not used.
template <LogLevel level>
int LogRaw(lua_State* L) {
    // The switch silences all three levels, errors included, and returns before the message is
    // converted, so no __tostring metamethod runs.
    if (!LuaUtil::enableLog) return 0;
    std::size_t length = 0;
    const char* text = luaL_tolstring(L, 2, &length);  // may raise: nothing of ours is alive yet
    bool failed = false;
    try {
        Log::Write(level, std::string_view(text, length));
    } catch (...) {
        // Only a flag is set here. A C++ exception must not pass through Lua's C frames, and
        // luaL_error may leave by longjmp, so it is raised after the handler has ended.
        failed = true;
    }
    if (failed) return luaL_error(L, "LuaUtil.Log: the log could not be written");
    return 0;
}

}  // namespace

std::int64_t LuaUtilServices::GetUnixTime() {
    return std::chrono::duration_cast<std::chrono::seconds>(CurrentClock().UtcNow().time_since_epoch())
        .count();
}

double LuaUtilServices::GetTodayLastTime() {
    const Clock& clock = CurrentClock();
    const Clock::WallTime now = clock.LocalNow();
    CivilTime midnight = Clock::ToCivil(now);
    // On the last day of a month this gives a day such as 32, and FromCivil is relied on to carry
    // it into the next month.
    midnight.day += 1;
    midnight.hour = midnight.minute = midnight.second = midnight.millisecond = 0;
    // Uses the same reading as the civil time above, so midnight passing in between cannot distort
    // the result: 23:59:30.250 leaves 29750 ms.
    const auto left = Clock::FromCivil(midnight) - now;
    return std::chrono::duration<double, std::milli>(left).count();
}

std::string LuaUtilServices::md5(const std::string& source) {
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    if (EVP_Digest(source.data(), source.size(), digest, &length, EVP_md5(), nullptr) != 1)
        throw std::runtime_error("md5: the digest failed");
    return Hex(digest, length);
}

std::string LuaUtilServices::md5file(const std::string& file) {
    const auto fail = [](const std::string& why) {
        return std::runtime_error("md5file() fail, error:" + why);
    };
    std::error_code ec;
    // A folder is rejected first because on some platforms it can be opened as a stream and fails
    // only when read. A missing path is not a folder and falls through to the open error below.
    if (std::filesystem::is_directory(file, ec)) throw fail("'" + file + "' is a folder");
    std::ifstream in(file, std::ios::binary);
    if (!in) throw fail("cannot open '" + file + "': " + std::strerror(errno));
    DigestContext digest;
    if (!digest.ctx || EVP_DigestInit_ex(digest.ctx, EVP_md5(), nullptr) != 1)
        throw fail("the digest failed");
    std::unique_ptr<char[]> buffer(new char[64 * 1024]);
    while (in) {
        in.read(buffer.get(), 64 * 1024);
        // The last read usually comes up short and sets the end-of-file state, yet its bytes still
        // count: 150 KiB arrives as 64, 64 and 22. An empty file adds no bytes and still gets a
        // digest.
        const std::streamsize got = in.gcount();
        if (got > 0 && EVP_DigestUpdate(digest.ctx, buffer.get(), static_cast<std::size_t>(got)) != 1)
            throw fail("the digest failed");
    }
    // End of file also ends the loop, so bad() is what separates a real read error from a normal
    // finish.
    if (in.bad()) throw fail("reading '" + file + "' failed");
    unsigned char out[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    if (EVP_DigestFinal_ex(digest.ctx, out, &length) != 1) throw fail("the digest failed");
    return Hex(out, length);
}

std::string OperatorLogFileName(int year, int month, int day, int hour, int minute, int second) {
    char text[64];
    // Zero padding keeps the fields at fixed width, so names with four-digit years sort by time;
    // month 3 is written as 03.
    std::snprintf(text, sizeof(text), "chouka%04d_%02d_%02d_%02d_%02d_%02d.txt", year, month, day, hour,
                  minute, second);
    return text;
}

void LuaUtilServices::WriteMsg(const std::string& msg) {
    const std::string& root = Application::Current().persistentDataPath();
    // Without this check an empty root would make the path relative, and the file would land under
    // the working directory.
    if (root.empty()) {
        Log::Error("WriteMsg: there is no writable data folder");
        return;
    }
    const std::filesystem::path folder = std::filesystem::path(root) / "gmlog";
    std::error_code ec;
    // The error code is not examined here; if the folder is missing, the open fails and the check
    // at the end logs it.
    std::filesystem::create_directories(folder, ec);
    const CivilTime t = CurrentClock().LocalCivilNow();
    const std::filesystem::path path =
        folder / OperatorLogFileName(t.year, t.month, t.day, t.hour, t.minute, t.second);
    // Names resolve to one second, so a second message within the same second replaces the first.
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << msg;
    // Closing flushes the buffer, so it must come before the check for a failed write to be
    // noticed.
    out.close();
    if (!out) {
        Log::Error("WriteMsg: cannot write " + path.string());
    }
}

std::string LuaUtilServices::GetResByType(int assetType) {
    // An empty std::function would throw bad_function_call, which tells a script author nothing;
    // this names the function instead.
    if (!resourceFolderOf)
        throw std::runtime_error("LuaUtil.GetResByType: the asset types are not registered");
    return resourceFolderOf(assetType);
}

void LuaUtilServices::ReadLuaData(const LuaTable& table) {
    if (!readLanguageTable) throw std::runtime_error("LuaUtil.ReadLuaData: there is no LauguageManager");
    readLanguageTable(table);
}

void RegisterLuaUtilServices() {
    LuaUtil::AddFamily([](ClassBuilder<LuaUtil>& c) {
        using S = LuaUtilServices;
        c.RawStaticMethod("Log", &LogRaw<LogLevel::Info>, {{"type", "any"}, {"msg", "any"}})
            .Doc("an information line when enableLog is true");
        c.RawStaticMethod("LogWarning", &LogRaw<LogLevel::Warning>, {{"type", "any"}, {"msg", "any"}});
        c.RawStaticMethod("LogError", &LogRaw<LogLevel::Error>, {{"type", "any"}, {"msg", "any"}});
        c.StaticMethod("GetUnixTime", &S::GetUnixTime).Doc("whole seconds since 1970-01-01 UTC");
        c.StaticMethod("GetTodayLastTime", &S::GetTodayLastTime)
            .Doc("milliseconds to the next local midnight");
        c.StaticMethod("md5", &S::md5).Args({"source"}).Doc("32 lowercase hexadecimal digits");
        c.StaticMethod("md5file", &S::md5file)
            .Args({"file"})
            .Doc("MD5 of the file's content; raises on error");
        c.StaticMethod("WriteMsg", &S::WriteMsg).Args({"msg"}).Doc("writes msg into a new file under gmlog/");
        c.StaticMethod("GetResByType", &S::GetResByType).Args({"assetType"}).Doc("the asset type's folder");
        c.StaticMethod("ReadLuaData", &S::ReadLuaData).Args({"table"}).Doc("builds the localised text table");
    });
}

}  // namespace tessary

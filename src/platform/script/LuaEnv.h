#pragma once
// LuaEnv: the one script environment (a Lua 5.4 state with the standard libraries and the native
// bridge under the global table `native`).
//
// Every entry from C++ into scripts (DoString, LuaFunction::Call, module loaders run by require)
// runs under lua_pcall with a traceback handler: a script error is logged as an error with its
// traceback and the caller goes on. Tick() once per frame runs a bounded incremental GC step, so
// native objects owned by dropped userdata are released by their finalisers over time.
//
// Main thread only. LuaFunction / LuaTable handles that outlive the environment become inert.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/reflect/TypeDesc.h"
#include "platform/script/LuaFunction.h"
#include "platform/script/LuaTable.h"
#include "platform/script/LuaValue.h"

struct lua_State;

namespace tessary {

// A module's text for require: the bytes (source or precompiled) and the file name its chunk is
// named after in error messages and tracebacks.
struct LuaChunk {
    std::string bytes;
    std::string fileName;
};
// Called by require with the module name; nothing means "not mine" (the next searcher is tried).
using LuaLoader = std::function<std::optional<LuaChunk>(std::string_view moduleName)>;

struct LuaResult {
    bool ok = true;
    std::string error;  // the message with its traceback when !ok
    std::vector<LuaValue> values;
    explicit operator bool() const { return ok; }
};

template <class T>
class ClassBuilder;

class LuaEnv {
public:
    LuaEnv();
    ~LuaEnv();
    LuaEnv(const LuaEnv&) = delete;
    LuaEnv& operator=(const LuaEnv&) = delete;

    lua_State* state() const;
    static LuaEnv* From(lua_State* L);

    // Custom loaders run before the file searchers, in the order added.
    void AddLoader(LuaLoader loader);

    // Compiles and runs code; the results come back as values. Errors are logged and returned.
    LuaResult DoString(std::string_view code, std::string_view chunkName = "chunk");
    // Compiles code into a function without running it (a chunk run many times, such as a per-event
    // handler call, is compiled once). A compile error is logged and counted; the result is empty.
    LuaFunction Compile(std::string_view code, std::string_view chunkName = "chunk");
    // The script errors caught where the framework called in (chunks that failed to compile or
    // raised, held functions that raised) since the environment was made.
    std::size_t ScriptErrorCount() const;

    template <class T>
    bool SetGlobal(std::string_view name, const T& value) {
        return SetGlobalErased(name, TypeOf<T>(), &value);
    }
    bool SetGlobal(std::string_view name, const char* value) {
        return SetGlobal(name, std::string_view(value));
    }
    template <class T>
    std::optional<T> GetGlobal(std::string_view name) const {
        T value{};
        if (!GetGlobalErased(name, TypeOf<T>(), &value)) return std::nullopt;
        return value;
    }
    LuaValue GetGlobalValue(std::string_view name) const;
    bool SetGlobalErased(std::string_view name, const TypeDesc& type, const void* value);
    bool GetGlobalErased(std::string_view name, const TypeDesc& type, void* out) const;

    LuaTable NewTable();

    // One bounded incremental garbage-collection step (call once per frame).
    void Tick();
    // The work of one Tick step, in Lua's step units (KB of allocation to pay for). Default 16.
    void SetGcStepSize(int kilobytes);
    std::size_t MemoryBytes() const;

    // Caps the memory the scripts may hold, in bytes (0, the default: no cap). The state's allocator
    // refuses an allocation that would take it past the cap while scripts run (a chunk compiled or
    // run by DoString, a held function called, a module loaded by require), after one emergency
    // collection; Lua then raises its memory error ("not enough memory"), which scripts can catch
    // with pcall and which is otherwise caught and logged where the framework called in, like any
    // script error. Native objects the failed call held are released. The framework's own work
    // between such calls (pushing globals, reading tables) is never refused, so the process never
    // aborts on the cap. Lowering the cap below the bytes in use refuses further growth only.
    void SetMemoryLimit(std::size_t bytes);
    std::size_t MemoryLimit() const;

    struct Impl;
    Impl& impl() { return *impl_; }

    static void Reflect(ClassBuilder<LuaEnv>& c);

private:
    std::unique_ptr<Impl> impl_;
};

}  // namespace tessary

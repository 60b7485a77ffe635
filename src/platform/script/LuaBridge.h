#pragma once
// Internal to platform/script: the bridge between reflected classes and the Lua C API.
//
// Userdata layout (every native instance a script holds):
//
//   +-------------------------------+----------------------------------------+
//   | Box: magic kind live cls ptr  | payload                                |
//   |      handle                   |  Value:  the object itself (by value)  |
//   +-------------------------------+  Shared: std::shared_ptr<void> owner   |
//                                   |  Handle, Raw: nothing                  |
//                                   +----------------------------------------+
//   Handle boxes hold (class, index, generation) and resolve the object on every use; a dead
//   handle makes every member access raise "attempt to use a destroyed <Type>".
//   Handle, Shared and Raw boxes are cached per object (weak tables), so one object is one
//   userdata: it can key tables and compares raw-equal to itself.
//   View boxes stand for an in-place field (PropertyInfo::inPlace) of the object in another box
//   (their owner, kept alive through the view's user value): payload { owner Box*, PropertyInfo* }.
//   Every use resolves owner -> field -> (for a shared pointer) its object, so a view sees the
//   field's current value and never outlives what it reads. One view per (owner, field), cached.
//
// Per class, the environment builds one metatable: __index/__newindex closures over a members
// table (name -> method closure, or light userdata of a PropertyInfo), the operator metamethods,
// __eq, __tostring, __gc, __name. Class tables under `native` hold static functions, and a
// metatable with static properties and __call for constructors.
//
// Lua errors are longjmps, and any allocation can raise one (a memory error). A frame that holds C++
// objects with destructors never calls a raising API function itself: errors are left on the stack as
// messages and raised only once those objects are gone (RaiseError), and pushes made while they are
// alive (a result string or list, an error text) go through LuaProtected.h. Pushes with nothing of
// ours alive (numbers, value boxes, objects of plain-argument calls) are made directly, so the common
// calls pay for no protected call.
#include <cstdint>
#include <lua.hpp>
#include <memory>
#include <string>
#include <vector>

#include "platform/reflect/ClassInfo.h"
#include "platform/script/LuaEnv.h"
#include "platform/script/LuaRef.h"

namespace tessary {

struct LuaEnv::Impl {
    lua_State* L = nullptr;
    LuaEnv* owner = nullptr;
    std::shared_ptr<script_detail::LuaLink> link;
    std::vector<LuaLoader> loaders;
    // Registry references per ClassInfo id (LUA_NOREF until built).
    std::vector<int> metatables;
    std::vector<int> members;
    std::vector<int> classTables;
    std::vector<int> handleCaches;  // per handle-family root
    int pointerCache = LUA_NOREF;
    int viewCache = LUA_NOREF;  // owner userdata (weak key) -> { [PropertyInfo*] = view }
    int viewMemo = LUA_NOREF;   // recently read views (weak values), LuaViews.cpp
    // What views passed to running native calls stand for, innermost call last (ViewHolds).
    std::vector<std::shared_ptr<void>> viewHolds;
    int gcStep = 16;
    std::string warnPending;
    bool warnEnabled = true;
    std::size_t scriptErrors = 0;  // errors caught at the framework's boundary
    // The allocator's account: bytes held by the state, the cap (0: none), and how many calls from
    // the framework into scripts are running (the cap applies only inside them).
    std::size_t memoryUsed = 0;
    std::size_t memoryLimit = 0;
    int scriptDepth = 0;
};

namespace lua_bridge {

constexpr std::uint32_t kBoxMagic = 0x54455353u;
constexpr int kMaxArgs = kMaxReflectedArgs;

enum class BoxKind : std::uint8_t { Value, Handle, Shared, Raw, View };

struct Box {
    std::uint32_t magic;
    BoxKind kind;
    bool live;  // Value / Shared: the payload is constructed
    const ClassInfo* cls;
    union {
        void* ptr;            // Value: the payload; Shared, Raw: the object as `cls`; View: unused
        ObjectHandle handle;  // Handle
    };
};
static_assert(sizeof(Box) == 24);

// The payload of a View box.
struct ViewOf {
    const Box* owner;
    const PropertyInfo* field;
};

inline void* Payload(Box* box) { return reinterpret_cast<unsigned char*>(box) + sizeof(Box); }
inline LuaEnv::Impl& ImplOf(lua_State* L) { return **static_cast<LuaEnv::Impl**>(lua_getextraspace(L)); }

// Our userdata at idx, or null.
Box* ToBox(lua_State* L, int idx);
bool BoxAlive(const Box* box);
// The boxed object seen as `target` (box->cls must be target or derived). Null when destroyed.
void* BoxObject(const Box* box, const ClassInfo& target);
// "attempt to use a destroyed <Type>"
std::string DestroyedMessage(const Box* box);

// Views (LuaViews.cpp). The object a view stands for now (as view->cls), or null when its owner is
// gone or its shared pointer is empty. With `keep`, also the ownership that keeps the object alive
// (left empty when no shared pointer owns it: an engine object, a value in a box).
void* ViewObject(const Box* view, std::shared_ptr<void>* keep = nullptr);
// The message for a view that resolves to nothing.
std::string EmptyViewMessage(const Box* view);
// Keeps what the views given to one native call stand for alive until the call returns: the call
// may empty or replace the field a view reads. Release() ends the holds once the call is over. It
// has no destructor, so a Lua error (a longjmp) may unwind its frame: the entries of a call cut
// short that way go when an enclosing call releases, or the script call (CallScript) returns.
class ViewHolds {
public:
    explicit ViewHolds(lua_State* L) : holds_(ImplOf(L).viewHolds), mark_(holds_.size()) {}
    void Release() noexcept {
        if (holds_.size() > mark_) holds_.erase(holds_.begin() + static_cast<std::ptrdiff_t>(mark_), holds_.end());
    }
    ViewHolds(const ViewHolds&) = delete;
    ViewHolds& operator=(const ViewHolds&) = delete;
    // The boxed object as `target` (BoxObject), held for the call when the box is a view. Null when
    // it is gone, or when memory ran out (then failed() is true).
    void* Resolve(const Box* box, const ClassInfo& target) noexcept {
        if (box->kind != BoxKind::View) return BoxObject(box, target);
        std::shared_ptr<void> keep;
        void* object = ViewObject(box, &keep);
        if (!object) return nullptr;
        if (keep) {
            try {
                holds_.push_back(std::move(keep));
            } catch (...) {
                failed_ = true;
                return nullptr;
            }
        }
        return box->cls == &target ? object : box->cls->CastTo(object, target);
    }
    // Holds the object of the value at idx when it is a view; false when memory ran out.
    bool Hold(lua_State* L, int idx) noexcept {
        const Box* box = lua_type(L, idx) == LUA_TUSERDATA ? ToBox(L, idx) : nullptr;
        if (!box || box->kind != BoxKind::View) return true;
        Resolve(box, *box->cls);
        return !failed_;
    }
    bool failed() const { return failed_; }

private:
    std::vector<std::shared_ptr<void>>& holds_;
    std::size_t mark_;
    bool failed_ = false;
};
// Pushes the view of in-place field `p` of the object boxed at ownerIndex: nil for an empty shared
// pointer, else the cached view. -1 with a message when the owner is destroyed.
int PushView(lua_State* L, int ownerIndex, const PropertyInfo& p);

// Pushes a new value box of cls with an unconstructed payload (set live after constructing it).
Box* NewValueBox(lua_State* L, const ClassInfo& cls);
void PushHandle(lua_State* L, const ClassInfo& cls, ObjectHandle handle);  // nil when dead
void PushObject(lua_State* L, const ClassInfo& cls, void* object);         // nil for null
// The shared_ptr storage of `type` at `value`: its object, owned by the box (nil for null).
void PushShared(lua_State* L, const ClassInfo& cls, const TypeDesc& type, const void* value);
void PushNative(lua_State* L, const TypeDesc& type, const void* value);
// PushNative under lua_pcall, for values held by C++ objects: true with the value pushed, false with
// the error message pushed instead.
bool PushNativeProtected(lua_State* L, const TypeDesc& type, const void* value);
// A string result on its way into Lua, sparing the most common built result the protected call: the
// text is moved out of the frame that made it into per-thread storage (which a longjmp cannot leak),
// and pushed once nothing of ours is alive. lua_pushlstring copies the bytes before anything else
// can run (a GC step and its finalisers come after), so no nested call overwrites them first.
void HoldResultText(std::string&& text) noexcept;
void PushHeldText(lua_State* L);

enum class Conv {
    Ok,
    Bad,    // message completes "bad argument #n to 'F' (message)"
    Plain,  // message is the whole error
};
// The common scalar cases, inlined into the call paths. False: not handled here (use ToNative).
// Numbers follow lua_tonumberx / lua_tointegerx (numeric strings convert, as with luaL_checknumber).
inline bool FastToNative(lua_State* L, int idx, TypeKind kind, void* out) {
    int ok = 0;
    if (kind == TypeKind::Double || kind == TypeKind::Float) {
        const lua_Number n = lua_tonumberx(L, idx, &ok);
        if (!ok) return false;
        if (kind == TypeKind::Double) {
            *static_cast<double*>(out) = n;
        } else {
            *static_cast<float*>(out) = static_cast<float>(n);
        }
        return true;
    }
    if (kind == TypeKind::Int32 || kind == TypeKind::Int64) {
        const lua_Integer v = lua_tointegerx(L, idx, &ok);
        if (!ok) return false;
        if (kind == TypeKind::Int64) {
            *static_cast<std::int64_t*>(out) = v;
        } else {
            if (v < INT32_MIN || v > INT32_MAX) return false;
            *static_cast<std::int32_t*>(out) = static_cast<std::int32_t>(v);
        }
        return true;
    }
    if (kind == TypeKind::Bool && lua_type(L, idx) == LUA_TBOOLEAN) {
        *static_cast<bool*>(out) = lua_toboolean(L, idx) != 0;
        return true;
    }
    return false;
}
inline bool FastToNative(lua_State* L, int idx, const TypeDesc& type, void* out) {
    return FastToNative(L, idx, type.kind, out);
}
inline bool FastPush(lua_State* L, const TypeDesc& type, const void* value) {
    const TypeKind kind = type.kind;
    if (kind == TypeKind::Double) {
        lua_pushnumber(L, *static_cast<const double*>(value));
    } else if (kind == TypeKind::Float) {
        lua_pushnumber(L, *static_cast<const float*>(value));
    } else if (kind == TypeKind::Int32) {
        lua_pushinteger(L, *static_cast<const std::int32_t*>(value));
    } else if (kind == TypeKind::Int64) {
        lua_pushinteger(L, *static_cast<const std::int64_t*>(value));
    } else if (kind == TypeKind::Bool) {
        lua_pushboolean(L, *static_cast<const bool*>(value));
    } else {
        return false;
    }
    return true;
}

// Converts the value at idx into constructed storage of type. Never raises a Lua error (it allocates
// nothing in Lua except registry references, made under protection), so it may run while argument
// storage is alive.
Conv ToNative(lua_State* L, int idx, const TypeDesc& type, void* out, std::string& message);
// 0: the value cannot be this type; 1: it converts; 2: exact. For overloads of equal arity.
int MatchScore(lua_State* L, int idx, const TypeDesc& type);
std::string ExpectedName(const TypeDesc& type);
std::string TypeNameAt(lua_State* L, int idx);

// Calls a method group with the arguments from argBase to the top. `selfIndex` > 0 for instance
// methods. Returns the number of results, or -1 with the error message pushed.
int InvokeGroup(lua_State* L, const MethodGroup& group, int selfIndex, int argBase, int argNumberOffset);
// The closures of method groups (upvalue 1: the MethodGroup): instance methods (self is argument
// 1), static functions, and constructors called through a class table's __call.
int MethodThunk(lua_State* L);
int StaticThunk(lua_State* L);
int ConstructThunk(lua_State* L);
// Adds the position of the calling Lua code to the message on top and raises it. Must be called
// with no C++ object alive in the caller's frame.
int RaiseError(lua_State* L);

// Class binding (LuaClassBinder.cpp).
void BuildMetatable(lua_State* L, const ClassInfo& cls);
inline void PushMetatable(lua_State* L, const ClassInfo& cls) {
    const LuaEnv::Impl& impl = ImplOf(L);
    if (cls.id() < impl.metatables.size() && impl.metatables[cls.id()] != LUA_NOREF) {
        lua_rawgeti(L, LUA_REGISTRYINDEX, impl.metatables[cls.id()]);
    } else {
        BuildMetatable(L, cls);
    }
}
void PushClassTable(lua_State* L, const ClassInfo& cls);
void PushEnumTable(lua_State* L, const EnumInfo& info);
void InstallNative(lua_State* L);

// lua_pcall for a call from the framework into scripts: the memory cap applies while it runs. The
// depth is restored, not decremented, so nothing that happens inside can leave it off.
inline int CallScript(lua_State* L, int nargs, int nresults, int handler) {
    LuaEnv::Impl& impl = ImplOf(L);
    const int depth = impl.scriptDepth;
    const std::size_t holds = impl.viewHolds.size();
    impl.scriptDepth = depth + 1;
    const int status = lua_pcall(L, nargs, nresults, handler);
    impl.scriptDepth = depth;
    // Left by native calls that an error unwound inside.
    if (impl.viewHolds.size() > holds) impl.viewHolds.resize(holds);
    return status;
}
// Calls the function below nargs arguments under a traceback handler. On error logs it, stores the
// message in *error when given, and leaves nothing; on success leaves nresults results.
bool ProtectedCall(lua_State* L, int nargs, int nresults, std::string* error);
// The message handler ProtectedCall installs (message plus traceback). Its own allocations are not
// refused by the memory cap, so an error met under the cap is still reported with its traceback.
int Traceback(lua_State* L);
// After a failed lua_pcall: logs the message on top (and stores it in *error), pops it.
void ReportCallError(lua_State* L, std::string* error);
// A copy of the value at idx (references for tables, functions, userdata). Never raises; a reference
// the registry has no room for reads as nil.
LuaValue ToLuaValue(lua_State* L, int idx);

}  // namespace lua_bridge
}  // namespace tessary

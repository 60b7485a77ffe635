// Calling a reflected method group from Lua: self resolution, overload selection by arity and then
// by argument types, argument conversion into a stack frame, the call, and the result.
//
// Errors are returned as -1 with the message pushed, never raised, so the frames' C++ objects
// (argument storage, result storage, strings) are always destroyed. What is pushed while such objects
// are alive goes through LuaProtected.h; the rest is pushed directly, where a memory error may unwind
// plain frames only:
//
//   plain arguments  convert -> call -> push the result (scalar, object, value box, a string held
//                                        per thread, or from a result slot under protection)
//   built arguments  [value box] -> { frame: convert -> call [-> slot: protected push] } -> push a
//                                   scalar or object result once the frame is gone
#include <algorithm>
#include <cstddef>
#include <exception>
#include <new>
#include <string>
#include <vector>

#include "platform/script/LuaBridge.h"
#include "platform/script/LuaProtected.h"
#include "platform/script/LuaStackGuard.h"

namespace tessary::lua_bridge {
namespace {

constexpr std::size_t kInlineFrame = 256;
constexpr std::size_t kInlineResult = 64;
constexpr std::size_t kScalarResult = sizeof(std::max_align_t) * 2;

// Argument storage of one call: inline for ordinary signatures, on the heap for huge ones.
class ArgFrame {
public:
    explicit ArgFrame(const MethodInfo& m) : m_(m) {
        data_ = m.frameSize <= kInlineFrame
                    ? inline_
                    : static_cast<unsigned char*>(::operator new(m.frameSize, std::align_val_t(16)));
    }
    ~ArgFrame() {
        if (!m_.trivialArgs) {
            for (int i = constructed_ - 1; i >= 0; --i) {
                const TypeDesc& p = *m_.params[i];
                if (!p.trivial) p.destroy(data_ + m_.offsets[i]);
            }
        }
        if (data_ != inline_) ::operator delete(data_, std::align_val_t(16));
    }
    ArgFrame(const ArgFrame&) = delete;
    ArgFrame& operator=(const ArgFrame&) = delete;

    void* Prepare(int i) {
        void* at = data_ + m_.offsets[i];
        const TypeDesc& p = *m_.params[i];
        if (!p.trivial) p.construct(at);
        constructed_ = i + 1;
        return at;
    }

private:
    const MethodInfo& m_;
    unsigned char* data_;
    int constructed_ = 0;
    alignas(16) unsigned char inline_[kInlineFrame];
};

// Storage for a result that is not boxed directly.
class ResultSlot {
public:
    explicit ResultSlot(const TypeDesc& type) : type_(type) {
        data_ = type.size <= kInlineResult
                    ? inline_
                    : static_cast<unsigned char*>(::operator new(type.size, std::align_val_t(16)));
    }
    ~ResultSlot() {
        if (constructed_ && !type_.trivial) type_.destroy(data_);
        if (data_ != inline_) ::operator delete(data_, std::align_val_t(16));
    }
    ResultSlot(const ResultSlot&) = delete;
    ResultSlot& operator=(const ResultSlot&) = delete;
    void* data() { return data_; }
    void MarkConstructed() { constructed_ = true; }

private:
    const TypeDesc& type_;
    unsigned char* data_;
    bool constructed_ = false;
    alignas(16) unsigned char inline_[kInlineResult];
};

// Messages are pushed while their strings (and often argument storage) are alive.
void PushMessage(lua_State* L, const std::string& s) { lua_protected::PushText(L, s); }

std::string Signature(const MethodInfo& m) {
    std::string out = "(";
    for (std::size_t i = 0; i < m.params.size(); ++i) {
        if (i) out += ", ";
        out += ExpectedName(*m.params[i]);
    }
    return out + ")";
}

std::string ArgumentTypes(lua_State* L, int argBase, int nargs) {
    std::string out = "(";
    for (int i = 0; i < nargs; ++i) {
        if (i) out += ", ";
        out += TypeNameAt(L, argBase + i);
    }
    return out + ")";
}

int WrongCount(lua_State* L, const MethodGroup& g, int nargs) {
    std::vector<int> arities;
    for (const MethodInfo& m : g.overloads) arities.push_back(m.Arity());
    std::sort(arities.begin(), arities.end());
    arities.erase(std::unique(arities.begin(), arities.end()), arities.end());
    std::string expected;
    for (std::size_t i = 0; i < arities.size(); ++i) {
        if (i) expected += i + 1 == arities.size() ? " or " : ", ";
        expected += std::to_string(arities[i]);
    }
    PushMessage(L, "wrong number of arguments to '" + g.qualifiedName + "' (" + std::to_string(nargs) +
                       " given, " + expected + " expected)");
    return -1;
}

const MethodInfo* SelectOverload(lua_State* L, const MethodGroup& g, int argBase, int nargs) {
    const int only = g.OverloadFor(nargs);
    // One overload of this arity: its conversions report the precise argument error.
    if (only >= 0) return &g.overloads[static_cast<std::size_t>(only)];
    if (only == MethodGroup::kNoOverload) {
        WrongCount(L, g, nargs);
        return nullptr;
    }
    const MethodInfo* best = nullptr;
    int bestScore = 0;
    for (const MethodInfo& m : g.overloads) {
        if (m.Arity() != nargs) continue;
        int score = 1;
        for (int i = 0; i < nargs && score > 0; ++i) {
            const int s = MatchScore(L, argBase + i, *m.params[i]);
            score = s == 0 ? 0 : score + s;
        }
        if (score > bestScore) {
            bestScore = score;
            best = &m;
        }
    }
    if (best) return best;
    std::string expected;
    for (const MethodInfo& m : g.overloads) {
        if (m.Arity() != nargs) continue;
        if (!expected.empty()) expected += " or ";
        expected += Signature(m);
    }
    PushMessage(L, "bad arguments to '" + g.qualifiedName + "' (" + expected + " expected, got " +
                       ArgumentTypes(L, argBase, nargs) + ")");
    return nullptr;
}

// Converts argument i the slow way; on failure pushes the message and returns false.
bool ConvertArgument(lua_State* L, const MethodGroup& g, const MethodInfo& m, int i, int argBase,
                     int argNumberOffset, void* at) {
    std::string message;
    const Conv c = ToNative(L, argBase + i, *m.params[i], at, message);
    if (c == Conv::Ok) return true;
    if (c == Conv::Bad) {
        message = "bad argument #" + std::to_string(argBase + i - argNumberOffset) + " to '" +
                  g.qualifiedName + "' (" + message + ")";
    }
    PushMessage(L, message);
    return false;
}

// Where a result goes: nowhere, a plain buffer, the userdata of a value box, or a slot that needs
// destruction after the push.
enum class ResultWay { None, Scalar, ValueBox, Slot };

ResultWay WayOf(const TypeDesc& r) {
    if (r.kind == TypeKind::Void) return ResultWay::None;
    if (r.trivial && r.size <= kScalarResult && r.kind != TypeKind::Value) return ResultWay::Scalar;
    const ClassInfo* valueClass = r.kind == TypeKind::Value ? r.Class() : nullptr;
    if (valueClass && valueClass->selfType()) return ResultWay::ValueBox;
    return ResultWay::Slot;
}

// Calls m into a result slot and pushes the result under protection (the slot is alive while the
// result is copied into Lua). 1, or -1 with the message pushed.
int CallIntoSlot(lua_State* L, const MethodInfo& m, void* self, void* const* args) {
    ResultSlot slot(*m.result);
    m.invoke(m.fn, self, args, slot.data());
    slot.MarkConstructed();
    return PushNativeProtected(L, *m.result, slot.data()) ? 1 : -1;
}

// Calls m for a string result and holds the text for PushHeldText (the slot is gone on return).
void CallIntoHeldText(const MethodInfo& m, void* self, void* const* args) {
    ResultSlot slot(*m.result);
    m.invoke(m.fn, self, args, slot.data());
    slot.MarkConstructed();
    HoldResultText(std::move(*static_cast<std::string*>(slot.data())));
}

// Calls m with converted plain arguments and pushes its result: 0 or 1 results, or -1 with the
// message pushed. Nothing of ours is alive in the callers' frames.
int CallAndPush(lua_State* L, const MethodInfo& m, void* self, void* const* args) {
    const TypeDesc& r = *m.result;
    switch (WayOf(r)) {
        case ResultWay::None:
            m.invoke(m.fn, self, args, nullptr);
            return 0;
        case ResultWay::Scalar: {
            alignas(16) unsigned char scalar[kScalarResult];
            m.invoke(m.fn, self, args, scalar);
            if (!FastPush(L, r, scalar)) PushNative(L, r, scalar);
            return 1;
        }
        case ResultWay::ValueBox: {
            // Constructed straight into the userdata: no copy for value results.
            Box* box = NewValueBox(L, *r.Class());
            m.invoke(m.fn, self, args, box->ptr);
            box->live = true;
            return 1;
        }
        case ResultWay::Slot:
            break;
    }
    if (r.kind == TypeKind::String) {
        CallIntoHeldText(m, self, args);
        PushHeldText(L);
        return 1;
    }
    return CallIntoSlot(L, m, self, args);
}

// Arguments that need construction (strings, containers, held functions...) live in an ArgFrame; the
// result is pushed under protection while the frame is alive, or after it is gone.
int InvokeWithFrame(lua_State* L, const MethodGroup& g, const MethodInfo& m, void* self, int argBase,
                    int argNumberOffset) {
    const TypeDesc& r = *m.result;
    const ResultWay way = WayOf(r);
    // A value result's userdata is made first, while nothing of ours is alive.
    Box* box = way == ResultWay::ValueBox ? NewValueBox(L, *r.Class()) : nullptr;
    alignas(16) unsigned char scalar[kScalarResult];
    int results = -1;
    {
        ArgFrame frame(m);
        void* args[kMaxArgs];
        bool converted = true;
        for (int i = 0; i < m.Arity() && converted; ++i) {
            void* at = frame.Prepare(i);
            args[i] = at;
            converted = FastToNative(L, argBase + i, *m.params[i], at) ||
                        ConvertArgument(L, g, m, i, argBase, argNumberOffset, at);
        }
        if (converted) {
            switch (way) {
                case ResultWay::None:
                    m.invoke(m.fn, self, args, nullptr);
                    results = 0;
                    break;
                case ResultWay::Scalar:
                    m.invoke(m.fn, self, args, scalar);
                    results = 1;
                    break;
                case ResultWay::ValueBox:
                    m.invoke(m.fn, self, args, box->ptr);
                    box->live = true;
                    results = 1;
                    break;
                case ResultWay::Slot:
                    results = CallIntoSlot(L, m, self, args);
                    break;
            }
        }
    }
    // The arguments are gone: a scalar or object result may be pushed directly now.
    if (way == ResultWay::Scalar && results == 1 && !FastPush(L, r, scalar)) PushNative(L, r, scalar);
    if (results < 0 && box) lua_remove(L, -2);  // the unused box under the message
    return results;
}

int InvokeOverload(lua_State* L, const MethodGroup& g, const MethodInfo& m, void* self, int argBase,
                   int argNumberOffset) {
    if (!m.trivialArgs || m.frameSize > kInlineFrame) {
        return InvokeWithFrame(L, g, m, self, argBase, argNumberOffset);
    }
    // Plain arguments (numbers, booleans, pointers, handles): no construction, no destruction.
    void* args[kMaxArgs];
    alignas(16) unsigned char frame[kInlineFrame];
    for (int i = 0; i < m.Arity(); ++i) {
        void* at = frame + m.offsets[i];
        args[i] = at;
        if (!FastToNative(L, argBase + i, *m.params[i], at) &&
            !ConvertArgument(L, g, m, i, argBase, argNumberOffset, at)) {
            return -1;
        }
    }
    return CallAndPush(L, m, self, args);
}

}  // namespace

namespace {

// The call once self is resolved (null for statics): holds the views among the arguments, selects
// the overload and invokes it.
int InvokeWithSelf(lua_State* L, const MethodGroup& g, void* self, ViewHolds& holds, int argBase,
                   int argNumberOffset) {
    const int top = lua_gettop(L);
    bool held = true;
    for (int i = argBase; i <= top && held; ++i) held = holds.Hold(L, i);
    if (!held) {
        PushMessage(L, g.qualifiedName + ": not enough memory");
        return -1;
    }
    const int nargs = std::max(0, top - argBase + 1);
    const int only = g.OverloadFor(nargs);
    const MethodInfo* m =
        only >= 0 ? &g.overloads[static_cast<std::size_t>(only)] : SelectOverload(L, g, argBase, nargs);
    if (!m) return -1;
    return InvokeOverload(L, g, *m, self, argBase, argNumberOffset);
}

// Runs the call, turning a C++ exception into the message on top.
template <class Call>
int Guarded(lua_State* L, const MethodGroup& g, Call&& call) {
    const int top = lua_gettop(L);
    try {
        return call();
    } catch (const std::exception& e) {
        lua_settop(L, top);
        PushMessage(L, lua_protected::InContext(g.qualifiedName, e.what()));
    } catch (...) {
        lua_settop(L, top);
        PushMessage(L, g.qualifiedName + ": unknown native exception");
    }
    return -1;
}

}  // namespace

int InvokeGroup(lua_State* L, const MethodGroup& g, int selfIndex, int argBase, int argNumberOffset) {
    ViewHolds holds(L);
    const int results = Guarded(L, g, [&] {
        void* self = nullptr;
        if (selfIndex > 0) {
            const Box* box = ToBox(L, selfIndex);
            if (!box || !box->cls->IsA(*g.owner)) {
                PushMessage(L, "calling '" + g.qualifiedName + "' on bad self (" + g.owner->name() +
                                   " expected, got " + TypeNameAt(L, selfIndex) + ")");
                return -1;
            }
            self = holds.Resolve(box, *g.owner);
            if (!self) {
                PushMessage(L, holds.failed() ? g.qualifiedName + ": not enough memory" : DestroyedMessage(box));
                return -1;
            }
        }
        return InvokeWithSelf(L, g, self, holds, argBase, argNumberOffset);
    });
    holds.Release();
    return results;
}

namespace {

// The shortcut for scalar-only signatures: no frame object, no strings, no overload scoring.
// Returns the result count, kNotFast when the call needs the general path (also for any argument
// that does not convert directly, so errors are always reported by the general path), or -1 with
// the message pushed when the native function threw.
constexpr int kNotFast = -2;

int FastCall(lua_State* L, const MethodGroup& g, void* self, int argBase, int nargs) {
    const int only = g.OverloadFor(nargs);
    if (only < 0) return kNotFast;
    const MethodInfo& m = g.overloads[static_cast<std::size_t>(only)];
    if (!m.scalarOnly) return kNotFast;
    alignas(16) unsigned char frame[kMaxArgs * 8];
    void* args[kMaxArgs];
    for (int i = 0; i < nargs; ++i) {
        void* at = frame + m.scalarOffsets[i];
        args[i] = at;
        if (!FastToNative(L, argBase + i, m.scalarKinds[i], at)) return kNotFast;
    }
    alignas(16) unsigned char result[16];
    try {
        m.invoke(m.fn, self, args, result);
    } catch (const std::exception& e) {
        PushMessage(L, lua_protected::InContext(g.qualifiedName, e.what()));
        return -1;
    } catch (...) {
        PushMessage(L, g.qualifiedName + ": unknown native exception");
        return -1;
    }
    if (m.result->kind == TypeKind::Void) return 0;
    FastPush(L, *m.result, result);
    return 1;
}

}  // namespace

int MethodThunk(lua_State* L) {
    const auto* g = static_cast<const MethodGroup*>(lua_touserdata(L, lua_upvalueindex(1)));
    TESSARY_LUA_STACK_MARK(L);
    int results = kNotFast;
    const Box* box = ToBox(L, 1);
    if (box && box->cls->IsA(*g->owner)) {
        // Self is resolved (and, for a view, held) once for the whole call.
        ViewHolds holds(L);
        if (void* self = holds.Resolve(box, *g->owner)) {
            results = FastCall(L, *g, self, 2, lua_gettop(L) - 1);
            if (results == kNotFast)
                results = Guarded(L, *g, [&] { return InvokeWithSelf(L, *g, self, holds, 2, 1); });
        }
        holds.Release();
    }
    // Bad or destroyed self: the general path reports it.
    if (results == kNotFast) results = InvokeGroup(L, *g, 1, 2, 1);
    TESSARY_LUA_STACK_EXPECT(L, g->qualifiedName.c_str(), results);
    if (results < 0) return RaiseError(L);
    return results;
}

int StaticThunk(lua_State* L) {
    const auto* g = static_cast<const MethodGroup*>(lua_touserdata(L, lua_upvalueindex(1)));
    TESSARY_LUA_STACK_MARK(L);
    int results = FastCall(L, *g, nullptr, 1, lua_gettop(L));
    if (results == kNotFast) results = InvokeGroup(L, *g, 0, 1, 0);
    TESSARY_LUA_STACK_EXPECT(L, g->qualifiedName.c_str(), results);
    if (results < 0) return RaiseError(L);
    return results;
}

// __call of a class table: argument 1 is the table itself.
int ConstructThunk(lua_State* L) {
    const auto* g = static_cast<const MethodGroup*>(lua_touserdata(L, lua_upvalueindex(1)));
    TESSARY_LUA_STACK_MARK(L);
    const int results = InvokeGroup(L, *g, 0, 2, 1);
    TESSARY_LUA_STACK_EXPECT(L, g->qualifiedName.c_str(), results);
    if (results < 0) return RaiseError(L);
    return results;
}

int RaiseError(lua_State* L) {
    luaL_where(L, 1);
    lua_insert(L, -2);
    lua_concat(L, 2);
    return lua_error(L);
}

}  // namespace tessary::lua_bridge

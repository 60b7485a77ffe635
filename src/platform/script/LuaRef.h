#pragma once
// LuaRef: one reference from C++ into the script registry, shared by every copy of the LuaFunction,
// LuaTable or LuaValue that holds it. The reference dies with its last holder or with Release();
// when the environment closes first, the link goes dead and the reference is simply forgotten.
#include <memory>

struct lua_State;

namespace tessary::script_detail {

// Shared by an environment and all references into it; `state` is null once the environment closed.
struct LuaLink {
    lua_State* state = nullptr;
};

class LuaRef {
public:
    LuaRef(std::shared_ptr<LuaLink> link, int ref) : link_(std::move(link)), ref_(ref) {}
    ~LuaRef() { Release(); }
    LuaRef(const LuaRef&) = delete;
    LuaRef& operator=(const LuaRef&) = delete;

    // Drops the registry entry now. Idempotent.
    void Release();
    bool released() const { return released_; }
    // The state while the reference is usable, else null.
    lua_State* state() const { return !released_ && link_ ? link_->state : nullptr; }
    const LuaLink* link() const { return link_.get(); }
    int ref() const { return ref_; }

private:
    std::shared_ptr<LuaLink> link_;
    int ref_;
    bool released_ = false;
};

}  // namespace tessary::script_detail

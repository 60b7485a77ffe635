// Writing Lua values as JSON text, on the C API directly (no intermediate tree).
//
// The writer only reads from Lua (no value is converted in place) and appends to a plain Buffer; it
// never raises for values JSON cannot hold: a problem is recorded in the Status and unwinds by
// ordinary returns. It runs under lua_protected::Run with the text pushed there too, so a memory error
// (making the array mark, pushing the text) stops at that call and the output lease around it is
// released as usual.
#include "script/LuaJsonWriter.h"

#include <charconv>
#include <cmath>
#include <cstring>
#include <lua.hpp>

#include "platform/script/LuaProtected.h"
#include "script/LuaJson.h"
#include "script/LuaJsonArrayMark.h"
#include "script/LuaJsonText.h"

namespace tessary::lua_json {
namespace {

// State shared by the writing functions, which all append to the one output buffer. depth counts
// the tables currently open, and arrayMeta is the absolute stack index of the array metatable.
struct Writer {
    lua_State* L;
    Buffer* out;
    int depth;
    int arrayMeta;
    Status status;
};

// The first problem wins, as in the reader, but with no position, because the input is a Lua
// value. The false result allows the form "Append(...) || Fail(...)".
inline bool Fail(Writer& w, const char* message) {
    if (!w.status.message) w.status = Status{message, nullptr};
    return false;
}

constexpr char kHex[] = "0123456789abcdef";

bool WriteString(Writer& w, const char* s, std::size_t n) {
    Buffer& b = *w.out;
    // Makes room for the text and both quotes, which allows the opening quote to be stored
    // directly. Escapes can make the result longer than that, so later appends still check.
    if (!Reserve(b, n + 2)) return Fail(w, "out of memory");
    b.data[b.size++] = '"';
    const auto* p = reinterpret_cast<const unsigned char*>(s);
    const unsigned char* end = p + n;
    while (p < end) {
        const unsigned char* run = p;
        while (p < end && kClasses.table[*p] == kPlain) ++p;
        if (p > run && !Append(b, reinterpret_cast<const char*>(run), static_cast<std::size_t>(p - run))) {
            return Fail(w, "out of memory");
        }
        if (p == end) break;
        const unsigned char c = *p;
        if (c >= 0x80) {
            const int len = Utf8Sequence(p, end);
            if (!len) return Fail(w, "invalid UTF-8 in a string");
            if (!Append(b, reinterpret_cast<const char*>(p), static_cast<std::size_t>(len))) {
                return Fail(w, "out of memory");
            }
            p += len;
            continue;
        }
        char escape[6] = {'\\', 0, 0, 0, 0, 0};
        std::size_t length = 2;
        switch (c) {
            case '"':
                escape[1] = '"';
                break;
            case '\\':
                escape[1] = '\\';
                break;
            case '\n':
                escape[1] = 'n';
                break;
            case '\r':
                escape[1] = 'r';
                break;
            case '\t':
                escape[1] = 't';
                break;
            case '\b':
                escape[1] = 'b';
                break;
            case '\f':
                escape[1] = 'f';
                break;
            default:
                escape[1] = 'u';
                escape[2] = '0';
                escape[3] = '0';
                escape[4] = kHex[c >> 4];
                escape[5] = kHex[c & 15];
                length = 6;
                break;
        }
        if (!Append(b, escape, length)) return Fail(w, "out of memory");
        ++p;
    }
    if (!Put(b, '"')) return Fail(w, "out of memory");
    return true;
}

bool WriteInteger(Writer& w, lua_Integer v) {
    // The longest 64-bit integer, "-9223372036854775808", takes 20 characters, so to_chars has
    // enough room.
    char digits[24];
    const auto result = std::to_chars(digits, digits + sizeof digits, static_cast<long long>(v));
    return Append(*w.out, digits, static_cast<std::size_t>(result.ptr - digits)) || Fail(w, "out of memory");
}

bool WriteNumber(Writer& w, lua_Number v) {
    if (!std::isfinite(v)) return Fail(w, "JSON cannot hold NaN or infinity");
    char digits[40];
    // Without a format or precision, to_chars gives the shortest text that reads back as the same
    // double, with a '.' whatever the locale. Two bytes are held back for the ".0" that may be
    // added below.
    auto result = std::to_chars(digits, digits + sizeof digits - 2, static_cast<double>(v));
    std::size_t n = static_cast<std::size_t>(result.ptr - digits);
    // Keep the float subtype through a round trip: 2.0 is written "2.0", not "2".
    if (!std::memchr(digits, '.', n) && !std::memchr(digits, 'e', n)) {
        digits[n++] = '.';
        digits[n++] = '0';
    }
    return Append(*w.out, digits, n) || Fail(w, "out of memory");
}

bool WriteValue(Writer& w, int index);

// Writes items 1 to count, and [] when count is 0. A missing item is read as nil and written as
// null, so the later items keep their positions. index must be absolute, since each item is pushed
// above the table.
bool WriteArrayItems(Writer& w, int index, lua_Integer count) {
    if (!Put(*w.out, '[')) return Fail(w, "out of memory");
    for (lua_Integer i = 1; i <= count; ++i) {
        if (i > 1 && !Put(*w.out, ',')) return Fail(w, "out of memory");
        lua_rawgeti(w.L, index, i);
        if (!WriteValue(w, lua_gettop(w.L))) return false;
        lua_pop(w.L, 1);
    }
    return Put(*w.out, ']') || Fail(w, "out of memory");
}

// Writes the pairs in the order lua_next yields them, which Lua does not define, so equal tables
// may give different text. An empty table gives {}.
bool WriteObject(Writer& w, int index) {
    if (!Put(*w.out, '{')) return Fail(w, "out of memory");
    bool first = true;
    lua_pushnil(w.L);
    while (lua_next(w.L, index) != 0) {
        if (!first && !Put(*w.out, ',')) return Fail(w, "out of memory");
        first = false;
        const int keyType = lua_type(w.L, -2);
        // lua_tolstring is called only for keys that already are strings. On a number it would
        // convert the key in place and confuse the following lua_next.
        if (keyType == LUA_TSTRING) {
            std::size_t n = 0;
            const char* s = lua_tolstring(w.L, -2, &n);
            if (!WriteString(w, s, n)) return false;
        } else if (keyType == LUA_TNUMBER && lua_isinteger(w.L, -2)) {
            char digits[26];
            digits[0] = '"';
            auto result = std::to_chars(digits + 1, digits + sizeof digits - 1,
                                        static_cast<long long>(lua_tointeger(w.L, -2)));
            *result.ptr++ = '"';
            if (!Append(*w.out, digits, static_cast<std::size_t>(result.ptr - digits))) {
                return Fail(w, "out of memory");
            }
        } else {
            return Fail(w, "table keys must be strings or integers");
        }
        if (!Put(*w.out, ':')) return Fail(w, "out of memory");
        if (!WriteValue(w, lua_gettop(w.L))) return false;
        // Removes the value but keeps the key, which lua_next needs to find the next pair.
        lua_pop(w.L, 1);
    }
    return Put(*w.out, '}') || Fail(w, "out of memory");
}

// Picks the array or object form for the table at the absolute index. A table that contains itself
// is not tracked by identity; it keeps nesting until the depth limit stops it.
bool WriteTable(Writer& w, int index) {
    switch (EnterNesting(w.L, w.depth, 6)) {
        case Nesting::TooDeep:
            return Fail(w, "nested too deep (or the table contains itself)");
        case Nesting::NoStack:
            return Fail(w, "nested too deep");
        case Nesting::Ok:
            break;
    }
    bool marked = false;
    if (lua_getmetatable(w.L, index)) {
        // Compared by identity without metamethods, so other metatables do not count as the mark.
        marked = lua_rawequal(w.L, -1, w.arrayMeta) != 0;
        lua_pop(w.L, 1);
    }
    bool ok = false;
    if (marked) {
        // The mark decides by itself, without a scan of the keys: the raw length is the item
        // count, so an empty marked table becomes [].
        ok = WriteArrayItems(w, index, static_cast<lua_Integer>(lua_rawlen(w.L, index)));
    } else {
        // A sequence 1..n is an array; anything else an object. The scan stops at the first key that
        // is not a positive integer, so records cost one step.
        lua_Integer count = 0;
        lua_Integer max = 0;
        bool sequence = true;
        lua_pushnil(w.L);
        while (lua_next(w.L, index) != 0) {
            if (lua_type(w.L, -2) == LUA_TNUMBER && lua_isinteger(w.L, -2) && lua_tointeger(w.L, -2) >= 1) {
                const lua_Integer k = lua_tointeger(w.L, -2);
                ++count;
                if (k > max) max = k;
                lua_pop(w.L, 1);
            } else {
                sequence = false;
                // Leaving the loop early means that both key and value are still on the stack; a
                // loop that runs to its end leaves neither.
                lua_pop(w.L, 2);
                break;
            }
        }
        // The keys are distinct and at least 1, so a maximum equal to their count means exactly
        // 1..n. Keys 1 and 3 give count 2 and max 3, hence an object. An empty table has count 0
        // and is an object too.
        if (sequence && count > 0 && max == count) {
            ok = WriteArrayItems(w, index, count);
        } else {
            ok = WriteObject(w, index);
        }
    }
    --w.depth;
    return ok;
}

// Appends the value at the absolute index and leaves the stack as it was on success. On failure
// leftovers may remain, which WriteWork clears.
bool WriteValue(Writer& w, int index) {
    switch (lua_type(w.L, index)) {
        case LUA_TNIL:
            return Append(*w.out, "null", 4) || Fail(w, "out of memory");
        case LUA_TBOOLEAN:
            return lua_toboolean(w.L, index) ? (Append(*w.out, "true", 4) || Fail(w, "out of memory"))
                                             : (Append(*w.out, "false", 5) || Fail(w, "out of memory"));
        case LUA_TNUMBER:
            if (lua_isinteger(w.L, index)) return WriteInteger(w, lua_tointeger(w.L, index));
            return WriteNumber(w, lua_tonumber(w.L, index));
        case LUA_TSTRING: {
            std::size_t n = 0;
            const char* s = lua_tolstring(w.L, index, &n);
            return WriteString(w, s, n);
        }
        case LUA_TLIGHTUSERDATA:
            // The null light userdata is what the reader produces for JSON null, so null survives
            // a round trip. Other light userdata are bare pointers with no JSON form.
            if (lua_touserdata(w.L, index) == nullptr) {
                return Append(*w.out, "null", 4) || Fail(w, "out of memory");
            }
            return Fail(w, "cannot encode a light userdata");
        case LUA_TTABLE:
            return WriteTable(w, index);
        case LUA_TFUNCTION:
            return Fail(w, "cannot encode a function");
        case LUA_TUSERDATA:
            return Fail(w, "cannot encode a userdata");
        case LUA_TTHREAD:
            return Fail(w, "cannot encode a thread");
        default:
            return Fail(w, "cannot encode this value");
    }
}

// Carries the arguments into the protected call and the outcome back; done tells success from a
// problem recorded in status.
struct WriteJob {
    Buffer* out;
    Status* status;
    bool pushText;
    bool done;
};

// The protected part: the value is argument 1; leaves the text when asked and written.
void WriteWork(lua_State* L, void* context) {
    auto* job = static_cast<WriteJob*>(context);
    if (!lua_checkstack(L, 8)) {
        *job->status = Status{"out of stack space", nullptr};
        lua_settop(L, 0);
        return;
    }
    PushArrayMeta(L);
    Writer w{L, job->out, 0, lua_gettop(L), Status{nullptr, nullptr}};
    const bool ok = WriteValue(w, 1);
    // The text is already in the C++ buffer, so the value and the metatable can go. This also
    // clears what a failed write left behind.
    lua_settop(L, 0);
    if (!ok) {
        *job->status = w.status;
        return;
    }
    job->done = true;
    // This push can raise a memory error after done was set. That is harmless because Write looks
    // at the result of Run before it looks at done.
    if (job->pushText) lua_pushlstring(L, job->out->data ? job->out->data : "", job->out->size);
}

}  // namespace

// Nothing here resets out.size, and the pushed text starts at the first byte of the buffer, so out
// has to arrive empty. After Failed it may hold part of the text.
Outcome Write(lua_State* L, int index, Buffer& out, bool pushText, Status& status) {
    index = lua_absindex(L, index);
    if (!lua_checkstack(L, 4)) {
        status = Status{"out of stack space", nullptr};
        return Outcome::Failed;
    }
    // Run gets a copy as its one argument, so the caller's own value stays where it is.
    lua_pushvalue(L, index);
    WriteJob job{&out, &status, pushText, false};
    if (lua_protected::Run(L, 1, &WriteWork, &job) != LUA_OK) return Outcome::Raised;
    return job.done ? Outcome::Done : Outcome::Failed;
}

// For C++ callers: copies the text into out while the lease is still held, and leaves nothing on
// the Lua stack in any outcome. out is changed only on success.
bool Encode(lua_State* L, int index, std::string& out, std::string& error) {
    BufferLease lease(BufferUse::Output);
    Status status{nullptr, nullptr};
    switch (Write(L, index, lease.get(), false, status)) {
        case Outcome::Done:
            out.assign(lease.get().data ? lease.get().data : "", lease.get().size);
            return true;
        case Outcome::Raised:
            error = lua_type(L, -1) == LUA_TSTRING ? lua_tostring(L, -1) : "not enough memory";
            lua_pop(L, 1);
            return false;
        case Outcome::Failed:
            break;
    }
    error = status.message;
    return false;
}

}  // namespace tessary::lua_json

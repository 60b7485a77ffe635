// JSON text <-> Lua values on the C API, without an intermediate tree.
//
// Lua errors are longjmps. The reader and the writer keep only plain data in the frames that call the
// Lua API (pointers, integers, the Buffer structs), never C++ objects with destructors, and they never
// raise: a problem is recorded in the Status and unwinds by ordinary returns. The only Lua error that
// can still pass through them is memory exhaustion, as everywhere in the bridge.
//
// Output and unescaped strings go through a per-thread Buffer. A finaliser run by a GC step inside a
// conversion may convert again; such a nested call finds the shared buffer busy and uses its own.
#include "script/LuaJson.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <lua.hpp>

#include "platform/log/Log.h"
#include "platform/script/LuaEnv.h"
#include "script/JsonHelper.h"

namespace tessary::lua_json {
namespace {

// Registry key of the metatable that marks a table as a JSON array. The mark is recognised by the
// identity of that table, not by this name.
constexpr const char* kArrayMetaName = "tessary.JsonArray";

// ---------------------------------------------------------------------------------------------
// Buffer: a growable byte array of plain data (safe to abandon in a longjmp'd frame).

struct Buffer {
    // Comes from realloc and goes back through free, so new and delete must not be used on it.
    char* data;
    // Bytes in use; never more than capacity, which Reserve relies on when it subtracts the two.
    std::size_t size;
    std::size_t capacity;
};

// Makes room for extra more bytes by doubling. With 250 of 256 bytes used and 300 wanted, 512
// leaves only 262 free, so the capacity becomes 1024. On failure the buffer and its contents stay
// as they were.
bool Reserve(Buffer& b, std::size_t extra) {
    if (b.capacity - b.size >= extra) return true;
    std::size_t capacity = b.capacity ? b.capacity : 256;
    while (capacity - b.size < extra) {
        // Stops well before the doubling could wrap around and make the loop endless.
        if (capacity > (SIZE_MAX >> 2)) return false;
        capacity *= 2;
    }
    // Kept in a local first: when realloc fails the old block is still owned by b and must not be
    // lost.
    char* data = static_cast<char*>(std::realloc(b.data, capacity));
    if (!data) return false;
    b.data = data;
    b.capacity = capacity;
    return true;
}

inline bool Append(Buffer& b, const char* s, std::size_t n) {
    if (n == 0) return true;  // s may be null for an empty piece; memcpy must not see it
    if (!Reserve(b, n)) return false;
    std::memcpy(b.data + b.size, s, n);
    b.size += n;
    return true;
}

inline bool Put(Buffer& b, char c) {
    if (b.size == b.capacity && !Reserve(b, 1)) return false;
    b.data[b.size++] = c;
    return true;
}

// The per-thread buffers, handed out once at a time.
struct SharedBuffer {
    // Keeps its memory between conversions, so repeated small ones do not allocate each time.
    Buffer buffer{nullptr, 0, 0};
    bool busy = false;
    ~SharedBuffer() { std::free(buffer.data); }
};
// Encoding leases tOutput and decoding leases tScratch, so one of each can be active on a thread
// without either falling back to its own memory.
thread_local SharedBuffer tOutput;
thread_local SharedBuffer tScratch;

// One MiB; a shared buffer that has grown past this is freed when its lease ends.
constexpr std::size_t kKeepCapacity = 1u << 20;

class BufferLease {
public:
    // Takes the shared buffer when it is idle and the lease's own one otherwise. A null shared_
    // tells the destructor which of the two it was.
    explicit BufferLease(SharedBuffer& shared) : shared_(shared.busy ? nullptr : &shared) {
        if (shared_) {
            shared_->busy = true;
            buffer_ = &shared_->buffer;
        } else {
            buffer_ = &own_;
        }
        // Only the size is reset; the capacity gained by earlier conversions is what makes sharing
        // worthwhile.
        buffer_->size = 0;
    }
    ~BufferLease() {
        if (shared_) {
            // Large documents should not pin their memory for the rest of the run.
            if (buffer_->capacity > kKeepCapacity) {
                std::free(buffer_->data);
                *buffer_ = Buffer{nullptr, 0, 0};
            }
            shared_->busy = false;
        } else {
            std::free(own_.data);
        }
    }
    // A copy would release the same buffer twice, and buffer_ may point at own_ inside the
    // original object.
    BufferLease(const BufferLease&) = delete;
    BufferLease& operator=(const BufferLease&) = delete;
    Buffer& get() { return *buffer_; }

private:
    SharedBuffer* shared_;
    Buffer own_{nullptr, 0, 0};
    Buffer* buffer_;
};

struct Status {
    // Pointing at static text keeps the struct free of destructors and lets the message outlive
    // the frame that set it.
    const char* message;  // static text; null while fine
    const char* at;       // where in the input (reader) or null
};

// Leaves exactly one value on the stack, creating the table on the first use in a Lua state. Later
// calls in that state get the same table, which the identity tests depend on.
void PushArrayMeta(lua_State* L) {
    if (luaL_getmetatable(L, kArrayMetaName) != LUA_TTABLE) {
        lua_pop(L, 1);
        luaL_newmetatable(L, kArrayMetaName);
        // luaL_newmetatable has already stored the registry name as __name; this replaces it with
        // a shorter one.
        lua_pushliteral(L, "JsonArray");
        lua_setfield(L, -2, "__name");
    }
}

// ---------------------------------------------------------------------------------------------
// UTF-8 validation of one multi-byte sequence at p (p < end, *p >= 0x80). Returns its length or 0.

int Utf8Sequence(const unsigned char* p, const unsigned char* end) {
    const unsigned char b0 = p[0];
    // Lead bytes C0 and C1 could only begin overlong forms, so they fall through to 0, as do stray
    // continuation bytes and F5 to FF.
    if (b0 >= 0xC2 && b0 <= 0xDF) {
        return end - p >= 2 && (p[1] & 0xC0) == 0x80 ? 2 : 0;
    }
    if (b0 >= 0xE0 && b0 <= 0xEF) {
        if (end - p < 3 || (p[1] & 0xC0) != 0x80 || (p[2] & 0xC0) != 0x80) return 0;
        if (b0 == 0xE0 && p[1] < 0xA0) return 0;   // overlong
        // ED A0 80 would be U+D800, half of a surrogate pair, which UTF-8 may not carry.
        if (b0 == 0xED && p[1] >= 0xA0) return 0;  // surrogate
        return 3;
    }
    if (b0 >= 0xF0 && b0 <= 0xF4) {
        if (end - p < 4 || (p[1] & 0xC0) != 0x80 || (p[2] & 0xC0) != 0x80 || (p[3] & 0xC0) != 0x80) return 0;
        if (b0 == 0xF0 && p[1] < 0x90) return 0;   // overlong
        if (b0 == 0xF4 && p[1] >= 0x90) return 0;  // above U+10FFFF
        return 4;
    }
    return 0;
}

// ---------------------------------------------------------------------------------------------
// Reader

enum : unsigned char { kPlain = 0, kQuote = 1, kEscape = 2, kControl = 3, kHigh = 4 };

// One lookup per byte tells both string loops whether they can run on. It is filled at compile
// time, and the quote and backslash overwrite the plain class given by the loop.
struct CharClasses {
    unsigned char table[256];
    constexpr CharClasses() : table{} {
        for (int c = 0; c < 256; ++c) {
            table[c] = c < 0x20 ? kControl : c >= 0x80 ? kHigh : kPlain;
        }
        table[static_cast<unsigned char>('"')] = kQuote;
        table[static_cast<unsigned char>('\\')] = kEscape;
    }
};
constexpr CharClasses kClasses;

struct Reader {
    lua_State* L;
    // The read position. Functions move it forward as they consume input, and no read happens at
    // or beyond end.
    const unsigned char* p;
    const unsigned char* end;
    // Counts open arrays and objects. It is lowered only when one closes properly, because a
    // failure abandons the whole read.
    int depth;
    int arrayMeta;  // absolute stack index
    Buffer* scratch;
    Status status;
};

inline bool Fail(Reader& r, const char* message, const unsigned char* at) {
    // The first problem wins, so callers further out cannot replace it with a vaguer one. The
    // result is always false, which lets them write return Fail(...).
    if (!r.status.message) r.status = Status{message, reinterpret_cast<const char*>(at)};
    return false;
}

inline void SkipSpace(Reader& r) {
    while (r.p < r.end && (*r.p == ' ' || *r.p == '\n' || *r.p == '\r' || *r.p == '\t')) ++r.p;
}

int HexDigit(unsigned char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Moves past the digits only when all four are valid. "20AC" is gathered four bits at a time into
// 0x20AC.
bool ReadHex4(Reader& r, unsigned& out) {
    if (r.end - r.p < 4) return Fail(r, "truncated \\u escape", r.p);
    unsigned v = 0;
    for (int i = 0; i < 4; ++i) {
        const int d = HexDigit(r.p[i]);
        if (d < 0) return Fail(r, "invalid \\u escape", r.p + i);
        v = (v << 4) | static_cast<unsigned>(d);
    }
    r.p += 4;
    out = v;
    return true;
}

// Expects a code point that is not a surrogate, which ReadString has ruled out. U+20AC takes the
// three-byte branch: E0|2, 80|02 and 80|2C give E2 82 AC.
bool PutUtf8(Buffer& b, unsigned c) {
    char bytes[4];
    int n = 0;
    if (c < 0x80) {
        bytes[n++] = static_cast<char>(c);
    } else if (c < 0x800) {
        bytes[n++] = static_cast<char>(0xC0 | (c >> 6));
        bytes[n++] = static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        bytes[n++] = static_cast<char>(0xE0 | (c >> 12));
        bytes[n++] = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        bytes[n++] = static_cast<char>(0x80 | (c & 0x3F));
    } else {
        bytes[n++] = static_cast<char>(0xF0 | (c >> 18));
        bytes[n++] = static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        bytes[n++] = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        bytes[n++] = static_cast<char>(0x80 | (c & 0x3F));
    }
    return Append(b, bytes, static_cast<std::size_t>(n));
}

// r.p is just after the opening quote. Pushes the string.
bool ReadString(Reader& r) {
    const unsigned char* start = r.p;
    const unsigned char* p = r.p;
    const unsigned char* end = r.end;
    // Fast path: no escapes, the bytes go to Lua straight from the input.
    for (;;) {
        while (p < end && kClasses.table[*p] == kPlain) ++p;
        // start - 1 is the opening quote, a more useful place to report than the end of the text.
        if (p == end) return Fail(r, "unterminated string", start - 1);
        const unsigned char cls = kClasses.table[*p];
        if (cls == kQuote) {
            lua_pushlstring(r.L, reinterpret_cast<const char*>(start), static_cast<std::size_t>(p - start));
            r.p = p + 1;
            return true;
        }
        if (cls == kHigh) {
            const int n = Utf8Sequence(p, end);
            if (!n) return Fail(r, "invalid UTF-8 in a string", p);
            p += n;
            continue;
        }
        if (cls == kControl) return Fail(r, "control character in a string", p);
        break;  // an escape
    }
    // One scratch buffer serves all strings: each is handed to Lua before the next is read, even
    // for a member name and its value.
    Buffer& b = *r.scratch;
    b.size = 0;
    if (!Append(b, reinterpret_cast<const char*>(start), static_cast<std::size_t>(p - start))) {
        return Fail(r, "out of memory", p);
    }
    for (;;) {
        // Plain bytes are appended as a run rather than one at a time.
        const unsigned char* run = p;
        while (p < end && kClasses.table[*p] == kPlain) ++p;
        if (p > run && !Append(b, reinterpret_cast<const char*>(run), static_cast<std::size_t>(p - run))) {
            return Fail(r, "out of memory", p);
        }
        if (p == end) return Fail(r, "unterminated string", start - 1);
        const unsigned char cls = kClasses.table[*p];
        if (cls == kQuote) {
            lua_pushlstring(r.L, b.data, b.size);
            r.p = p + 1;
            return true;
        }
        if (cls == kHigh) {
            const int n = Utf8Sequence(p, end);
            if (!n) return Fail(r, "invalid UTF-8 in a string", p);
            if (!Append(b, reinterpret_cast<const char*>(p), static_cast<std::size_t>(n))) {
                return Fail(r, "out of memory", p);
            }
            p += n;
            continue;
        }
        if (cls == kControl) return Fail(r, "control character in a string", p);
        // Escape.
        if (end - p < 2) return Fail(r, "unterminated string", start - 1);
        const unsigned char e = p[1];
        char c = 0;
        switch (e) {
            case '"':
                c = '"';
                break;
            case '\\':
                c = '\\';
                break;
            case '/':
                c = '/';
                break;
            case 'b':
                c = '\b';
                break;
            case 'f':
                c = '\f';
                break;
            case 'n':
                c = '\n';
                break;
            case 'r':
                c = '\r';
                break;
            case 't':
                c = '\t';
                break;
            case 'u': {
                // ReadHex4 works on r.p, so the local position is lent to it here and taken back
                // after the character is stored. The continue then skips the two-byte step meant
                // for short escapes.
                r.p = p + 2;
                unsigned cp = 0;
                if (!ReadHex4(r, cp)) return false;
                if (cp >= 0xD800 && cp <= 0xDBFF) {
                    if (r.end - r.p < 2 || r.p[0] != '\\' || r.p[1] != 'u') {
                        return Fail(r, "unpaired surrogate in a \\u escape", p);
                    }
                    r.p += 2;
                    unsigned low = 0;
                    if (!ReadHex4(r, low)) return false;
                    if (low < 0xDC00 || low > 0xDFFF) return Fail(r, "unpaired surrogate in a \\u escape", p);
                    // Joins a surrogate pair: D83D and DE00 give 0x10000 + (0x3D << 10) + 0x200 =
                    // 0x1F600.
                    cp = 0x10000 + ((cp - 0xD800) << 10) + (low - 0xDC00);
                } else if (cp >= 0xDC00 && cp <= 0xDFFF) {
                    return Fail(r, "unpaired surrogate in a \\u escape", p);
                }
                if (!PutUtf8(b, cp)) return Fail(r, "out of memory", p);
                p = r.p;
                continue;
            }
            default:
                return Fail(r, "invalid escape in a string", p);
        }
        if (!Put(b, c)) return Fail(r, "out of memory", p);
        p += 2;
    }
}

// Checks the JSON grammar by hand and adds up the digits on the way. A whole number that fits
// becomes a Lua integer; one with a fraction or exponent, or too large, becomes a float. The
// caller has already seen a minus sign or a digit.
bool ReadNumber(Reader& r) {
    const unsigned char* start = r.p;
    const unsigned char* p = r.p;
    const unsigned char* end = r.end;
    const bool negative = *p == '-';
    if (negative) ++p;
    if (p == end || *p < '0' || *p > '9') return Fail(r, "invalid number", start);
    std::uint64_t magnitude = 0;
    bool overflow = false;
    // A leading zero stands alone. In "01" the 1 stays unread and the caller rejects it as
    // unexpected text.
    if (*p == '0') {
        ++p;
    } else {
        while (p < end && *p >= '0' && *p <= '9') {
            const unsigned digit = static_cast<unsigned>(*p - '0');
            // Asks whether the next step would pass UINT64_MAX. After 1844674407370955161 a 5
            // still fits and a 6 does not. Once the flag is set, the wrapped magnitude is no
            // longer used.
            if (magnitude > (UINT64_MAX - digit) / 10) overflow = true;
            magnitude = magnitude * 10 + digit;
            ++p;
        }
    }
    bool isFloat = false;
    if (p < end && *p == '.') {
        ++p;
        if (p == end || *p < '0' || *p > '9') return Fail(r, "invalid number", start);
        while (p < end && *p >= '0' && *p <= '9') ++p;
        isFloat = true;
    }
    if (p < end && (*p == 'e' || *p == 'E')) {
        ++p;
        if (p < end && (*p == '+' || *p == '-')) ++p;
        if (p == end || *p < '0' || *p > '9') return Fail(r, "invalid number", start);
        while (p < end && *p >= '0' && *p <= '9') ++p;
        isFloat = true;
    }
    r.p = p;
    if (!isFloat && !overflow) {
        if (!negative && magnitude <= static_cast<std::uint64_t>(INT64_MAX)) {
            lua_pushinteger(r.L, static_cast<lua_Integer>(magnitude));
            return true;
        }
        // The negative range reaches one further. For -9223372036854775808 the magnitude is 2^63,
        // and subtracting it from 0 without a sign gives the bit pattern of the smallest integer.
        if (negative && magnitude <= static_cast<std::uint64_t>(INT64_MAX) + 1) {
            lua_pushinteger(r.L, static_cast<lua_Integer>(0 - magnitude));
            return true;
        }
    }
    double value = 0;
    const char* first = reinterpret_cast<const char*>(start);
    const char* last = reinterpret_cast<const char*>(p);
    // Converts the exact byte range, which needs no terminator and does not depend on the locale.
    const auto result = std::from_chars(first, last, value);
    if (result.ec == std::errc::result_out_of_range) {
        // Underflow reads as the nearest representable value; overflow is an error.
        char copy[64];
        const std::size_t length = static_cast<std::size_t>(last - first);
        // strtod needs a terminated copy, so at most 63 characters fit. In the copy 1e-400 reads
        // as a tiny value or zero, while 1e999 gives infinity and is refused.
        if (length >= sizeof copy) return Fail(r, "number out of range", start);
        std::memcpy(copy, first, length);
        copy[length] = '\0';
        value = std::strtod(copy, nullptr);
        if (std::isinf(value)) return Fail(r, "number out of range", start);
    } else if (result.ec != std::errc() || result.ptr != last) {
        return Fail(r, "invalid number", start);
    }
    lua_pushnumber(r.L, value);
    return true;
}

bool ReadValue(Reader& r);

// Leaves the new table on the stack on success. After a failure, half-built tables stay there
// until DecodeRaw resets the stack.
bool ReadArray(Reader& r) {
    const unsigned char* open = r.p;
    if (++r.depth > JsonHelper::MaxDepth) return Fail(r, "nested too deep", open);
    // Each level keeps its table on the Lua stack while its items are read, so room is requested
    // per level.
    if (!lua_checkstack(r.L, 4)) return Fail(r, "nested too deep", open);
    ++r.p;
    lua_createtable(r.L, 0, 0);
    // The mark lets an empty array be written back as []; an unmarked empty table would come out
    // as {}.
    lua_pushvalue(r.L, r.arrayMeta);
    lua_setmetatable(r.L, -2);
    SkipSpace(r);
    // The empty array is settled before the loop, so a bracket after a comma, as in [1,], reaches
    // ReadValue and is refused.
    if (r.p < r.end && *r.p == ']') {
        ++r.p;
        --r.depth;
        return true;
    }
    lua_Integer index = 1;
    for (;;) {
        if (!ReadValue(r)) return false;
        // Pops the item and stores it at the next index. JSON null arrives as a light userdata
        // rather than nil, so it leaves no hole and the length stays right.
        lua_rawseti(r.L, -2, index++);
        SkipSpace(r);
        if (r.p == r.end) return Fail(r, "unterminated array", open);
        if (*r.p == ',') {
            ++r.p;
            continue;
        }
        if (*r.p == ']') {
            ++r.p;
            --r.depth;
            return true;
        }
        return Fail(r, "expected ',' or ']'", r.p);
    }
}

bool ReadObject(Reader& r) {
    const unsigned char* open = r.p;
    if (++r.depth > JsonHelper::MaxDepth) return Fail(r, "nested too deep", open);
    if (!lua_checkstack(r.L, 4)) return Fail(r, "nested too deep", open);
    ++r.p;
    lua_createtable(r.L, 0, 0);
    SkipSpace(r);
    if (r.p < r.end && *r.p == '}') {
        ++r.p;
        --r.depth;
        return true;
    }
    for (;;) {
        SkipSpace(r);
        if (r.p == r.end) return Fail(r, "unterminated object", open);
        // Also catches a trailing comma: in {"a":1,} the brace stands where a name is required.
        if (*r.p != '"') return Fail(r, "expected a member name", r.p);
        ++r.p;
        if (!ReadString(r)) return false;
        SkipSpace(r);
        if (r.p == r.end || *r.p != ':') return Fail(r, "expected ':'", r.p);
        ++r.p;
        if (!ReadValue(r)) return false;
        // Takes the name and value off the stack. A repeated name overwrites the earlier value, so
        // the last one counts.
        lua_rawset(r.L, -3);
        SkipSpace(r);
        if (r.p == r.end) return Fail(r, "unterminated object", open);
        if (*r.p == ',') {
            ++r.p;
            continue;
        }
        if (*r.p == '}') {
            ++r.p;
            --r.depth;
            return true;
        }
        return Fail(r, "expected ',' or '}'", r.p);
    }
}

bool ReadLiteral(Reader& r, const char* word, std::size_t length) {
    // The length is compared first so that memcmp cannot run past the end. Extra letters, as in
    // "nullx", are left for the caller to reject.
    if (static_cast<std::size_t>(r.end - r.p) < length || std::memcmp(r.p, word, length) != 0) {
        return Fail(r, "invalid literal", r.p);
    }
    r.p += length;
    return true;
}

// Pushes exactly one value when it returns true; ReadArray and ReadObject count on that for their
// relative stack indexes.
bool ReadValue(Reader& r) {
    SkipSpace(r);
    if (r.p == r.end) return Fail(r, "unexpected end of text", r.p);
    switch (*r.p) {
        case '{':
            return ReadObject(r);
        case '[':
            return ReadArray(r);
        case '"':
            ++r.p;
            return ReadString(r);
        case 't':
            if (!ReadLiteral(r, "true", 4)) return false;
            lua_pushboolean(r.L, 1);
            return true;
        case 'f':
            if (!ReadLiteral(r, "false", 5)) return false;
            lua_pushboolean(r.L, 0);
            return true;
        case 'n':
            if (!ReadLiteral(r, "null", 4)) return false;
            // Setting a table field to nil would remove it, so null is a light userdata holding a
            // null pointer, the same value that Install publishes as Null.
            lua_pushlightuserdata(r.L, nullptr);
            return true;
        default:
            if (*r.p == '-' || (*r.p >= '0' && *r.p <= '9')) return ReadNumber(r);
            return Fail(r, "unexpected character", r.p);
    }
}

// ---------------------------------------------------------------------------------------------
// Writer

struct Writer {
    lua_State* L;
    Buffer* out;
    // Counts the tables being written, one inside the other; WriteTable raises and lowers it.
    int depth;
    // Absolute stack index of the array metatable, compared with the metatable of each table
    // written.
    int arrayMeta;
    Status status;
};

inline bool Fail(Writer& w, const char* message) {
    if (!w.status.message) w.status = Status{message, nullptr};
    return false;
}

constexpr char kHex[] = "0123456789abcdef";

bool WriteString(Writer& w, const char* s, std::size_t n) {
    Buffer& b = *w.out;
    // Room for the text and both quotes, so a string without escapes grows the buffer at most
    // once. Escapes may make it grow again.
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
            // Lua strings can hold any bytes, so the text is checked here instead of producing
            // JSON that other readers refuse.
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
    // The longest integer, -9223372036854775808, takes 20 characters.
    char digits[24];
    const auto result = std::to_chars(digits, digits + sizeof digits, static_cast<long long>(v));
    return Append(*w.out, digits, static_cast<std::size_t>(result.ptr - digits)) || Fail(w, "out of memory");
}

bool WriteNumber(Writer& w, lua_Number v) {
    if (!std::isfinite(v)) return Fail(w, "JSON cannot hold NaN or infinity");
    char digits[40];
    // Writes the shortest digits that read back as the same number. Two bytes are held back for
    // the ".0" that may follow.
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

// The index must be absolute, since each item is pushed above the table. A missing item reads as
// nil and is written as null.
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

bool WriteObject(Writer& w, int index) {
    if (!Put(*w.out, '{')) return Fail(w, "out of memory");
    bool first = true;
    lua_pushnil(w.L);
    // The order of members is whatever lua_next yields, so equal tables need not give identical
    // text.
    while (lua_next(w.L, index) != 0) {
        if (!first && !Put(*w.out, ',')) return Fail(w, "out of memory");
        first = false;
        const int keyType = lua_type(w.L, -2);
        if (keyType == LUA_TSTRING) {
            std::size_t n = 0;
            // Called only for keys that are strings already. On a number it would convert the key
            // in place and confuse the next lua_next.
            const char* s = lua_tolstring(w.L, -2, &n);
            if (!WriteString(w, s, n)) return false;
        } else if (keyType == LUA_TNUMBER && lua_isinteger(w.L, -2)) {
            char digits[26];
            digits[0] = '"';
            // JSON names are strings, so key 5 is written as "5" and reads back as a string key.
            // The quotes sit in the same array, whose last byte is kept for the closing one.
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
        // Drops the value but keeps the key, from which lua_next continues.
        lua_pop(w.L, 1);
    }
    return Put(*w.out, '}') || Fail(w, "out of memory");
}

bool WriteTable(Writer& w, int index) {
    // The depth limit is also what ends a table that contains itself, as no list of visited tables
    // is kept.
    if (++w.depth > JsonHelper::MaxDepth) return Fail(w, "nested too deep (or the table contains itself)");
    if (!lua_checkstack(w.L, 6)) return Fail(w, "nested too deep");
    bool marked = false;
    if (lua_getmetatable(w.L, index)) {
        marked = lua_rawequal(w.L, -1, w.arrayMeta) != 0;
        lua_pop(w.L, 1);
    }
    bool ok = false;
    if (marked) {
        // A marked table is written by its raw length, even when empty; its other keys are not
        // looked at.
        ok = WriteArrayItems(w, index, static_cast<lua_Integer>(lua_rawlen(w.L, index)));
    } else {
        // A sequence 1..n is an array; anything else an object. The scan stops at the first key that
        // is not a positive integer, so records cost one step.
        lua_Integer count = 0;
        lua_Integer max = 0;
        bool sequence = true;
        lua_pushnil(w.L);
        while (lua_next(w.L, index) != 0) {
            // Keys in a table are distinct, so if the largest positive integer key equals their
            // number they are exactly 1 to n. Keys 1, 2 and 4 give count 3 and max 4, hence an
            // object.
            if (lua_type(w.L, -2) == LUA_TNUMBER && lua_isinteger(w.L, -2) && lua_tointeger(w.L, -2) >= 1) {
                const lua_Integer k = lua_tointeger(w.L, -2);
                ++count;
                if (k > max) max = k;
                lua_pop(w.L, 1);
            } else {
                sequence = false;
                // Leaving the loop early abandons the iteration, so the key has to go as well as
                // the value.
                lua_pop(w.L, 2);
                break;
            }
        }
        // An empty unmarked table fails the count test and is written as {}.
        if (sequence && count > 0 && max == count) {
            ok = WriteArrayItems(w, index, count);
        } else {
            ok = WriteObject(w, index);
        }
    }
    --w.depth;
    return ok;
}

// Appends the value at an absolute index without removing it; whoever pushed it pops it. Both nil
// and the null light userdata are written as null.
bool WriteValue(Writer& w, int index) {
    switch (lua_type(w.L, index)) {
        case LUA_TNIL:
            return Append(*w.out, "null", 4) || Fail(w, "out of memory");
        case LUA_TBOOLEAN:
            return lua_toboolean(w.L, index) ? (Append(*w.out, "true", 4) || Fail(w, "out of memory"))
                                             : (Append(*w.out, "false", 5) || Fail(w, "out of memory"));
        case LUA_TNUMBER:
            // The integer subtype is tested first, so that large integers do not lose digits by
            // passing through a float.
            if (lua_isinteger(w.L, index)) return WriteInteger(w, lua_tointeger(w.L, index));
            return WriteNumber(w, lua_tonumber(w.L, index));
        case LUA_TSTRING: {
            std::size_t n = 0;
            const char* s = lua_tolstring(w.L, index, &n);
            return WriteString(w, s, n);
        }
        case LUA_TLIGHTUSERDATA:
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

// Line and column (1-based) of an offset, for reader errors.
void Where(std::string_view text, std::size_t offset, std::size_t& line, std::size_t& column) {
    line = 1;
    column = 1;
    // Columns count bytes, not characters, so a two-byte letter earlier in the line moves the
    // column by two.
    for (std::size_t i = 0; i < offset && i < text.size(); ++i) {
        if (text[i] == '\n') {
            ++line;
            column = 1;
        } else {
            ++column;
        }
    }
}

// Runs the reader; on success the value is on top, on failure the stack is as before and `error`
// holds a static message and the offset.
bool DecodeRaw(lua_State* L, std::string_view json, Status& status) {
    const int top = lua_gettop(L);
    if (!lua_checkstack(L, 8)) {
        status = Status{"out of stack space", json.data()};
        return false;
    }
    PushArrayMeta(L);
    BufferLease scratch(tScratch);
    // A leading UTF-8 byte order mark is ignored, as the other JSON readers of the engine do.
    if (json.size() >= 3 && json.compare(0, 3, "\xEF\xBB\xBF") == 0) json.remove_prefix(3);
    Reader r{L,
             reinterpret_cast<const unsigned char*>(json.data()),
             reinterpret_cast<const unsigned char*>(json.data()) + json.size(),
             0,
             lua_gettop(L),
             &scratch.get(),
             Status{nullptr, nullptr}};
    bool ok = ReadValue(r);
    if (ok) {
        SkipSpace(r);
        // A second value or stray text after the first makes the whole input invalid.
        if (r.p != r.end) ok = Fail(r, "unexpected text after the value", r.p);
    }
    if (!ok) {
        status = r.status;
        // Clears the metatable and every half-built table in one step, which is why the readers do
        // not tidy up on failure.
        lua_settop(L, top);
        return false;
    }
    lua_remove(L, top + 1);  // the array metatable
    return true;
}

std::string DescribeReadError(std::string_view json, const Status& status) {
    const std::size_t offset =
        status.at ? static_cast<std::size_t>(status.at - json.data()) : static_cast<std::size_t>(0);
    std::size_t line = 0;
    std::size_t column = 0;
    Where(json, offset, line, column);
    return Format("invalid JSON at line {0}, column {1}: {2}", line, column, status.message);
}

// Encodes the value at index into `out`; `status` holds the problem on failure. Stack unchanged.
bool EncodeRaw(lua_State* L, int index, Buffer& out, Status& status) {
    const int top = lua_gettop(L);
    // A relative index such as -1 would mean something else once the metatable is pushed.
    index = lua_absindex(L, index);
    if (!lua_checkstack(L, 8)) {
        status = Status{"out of stack space", nullptr};
        return false;
    }
    PushArrayMeta(L);
    Writer w{L, &out, 0, lua_gettop(L), Status{nullptr, nullptr}};
    const bool ok = WriteValue(w, index);
    // Also removes items and keys that a failed write left behind. The buffer may then hold
    // partial text, which callers must not use.
    lua_settop(L, top);
    if (!ok) status = w.status;
    return ok;
}

// ---------------------------------------------------------------------------------------------
// Script functions (installed into native.JsonHelper). Each keeps its C++ objects in an inner scope
// and raises only after that scope has closed.

// The text argument, or null for nil / no value (logged as "Parse failed!" by the callers).
// Raises for other types.
const char* TextArgument(lua_State* L, std::size_t& size) {
    if (lua_isnoneornil(L, 1)) return nullptr;
    // The pointer belongs to the Lua string in slot 1, so that argument must stay on the stack
    // while the text is read.
    return luaL_checklstring(L, 1, &size);
}

// Pushes the decoded value, or nothing; *message receives the error.
bool DecodeArgument(lua_State* L, const char* text, std::size_t size, std::string& message) {
    if (!text || size == 0 || JsonHelper::IsNull(std::string_view(text, size))) {
        message = "Parse failed!";
        return false;
    }
    Status status{nullptr, nullptr};
    const std::string_view json(text, size);
    if (DecodeRaw(L, json, status)) return true;
    message = DescribeReadError(json, status);
    return false;
}

// Returns the value, or logs the reason and returns nil. The braces end the life of message before
// the function goes back to Lua.
int ScriptTo(lua_State* L) {
    std::size_t size = 0;
    const char* text = TextArgument(L, size);
    {
        std::string message;
        if (DecodeArgument(L, text, size, message)) return 1;
        Log::Error(message);
    }
    lua_pushnil(L);
    return 1;
}

int ScriptTryTo(lua_State* L) {
    std::size_t size = 0;
    const char* text = TextArgument(L, size);
    bool ok = false;
    {
        std::string message;
        ok = DecodeArgument(L, text, size, message);
    }
    if (ok) {
        lua_pushboolean(L, 1);
        // Moves the flag below the decoded value, so the script receives true and then the value.
        lua_insert(L, -2);
        return 2;
    }
    lua_pushboolean(L, 0);
    lua_pushnil(L);
    return 2;
}

int ScriptToObject(lua_State* L) {
    std::size_t size = 0;
    const char* text = luaL_checklstring(L, 1, &size);
    {
        Status status{nullptr, nullptr};
        const std::string_view json(text, size);
        if (DecodeRaw(L, json, status)) return 1;
        const std::string message = "JsonHelper.ToObject: " + DescribeReadError(json, status);
        // Lua takes its own copy of the message here, so the std::string can be destroyed before
        // lua_error jumps out of the function.
        lua_pushlstring(L, message.data(), message.size());
    }
    return lua_error(L);
}

// Pushes the JSON text of argument 1, or returns false with the message pushed instead.
bool EncodeArgument(lua_State* L) {
    // Raises when there is no argument, so it has to run before the lease exists; a jump past the
    // destructor would leave the shared buffer marked busy.
    luaL_checkany(L, 1);
    BufferLease lease(tOutput);
    Status status{nullptr, nullptr};
    if (EncodeRaw(L, 1, lease.get(), status)) {
        lua_pushlstring(L, lease.get().data ? lease.get().data : "", lease.get().size);
        return true;
    }
    lua_pushstring(L, status.message);
    return false;
}

int ScriptToJson(lua_State* L) {
    if (EncodeArgument(L)) return 1;
    {
        // Copied before the pop below, after which Lua may free the string.
        const std::string message = std::string("JsonHelper.ToJson: ") + lua_tostring(L, -1);
        Log::Error(message);
    }
    lua_pop(L, 1);
    lua_pushliteral(L, "");
    return 1;
}

// Returns a flag and the text. On failure the text is empty and the message is dropped without
// being logged.
int ScriptTryToJson(lua_State* L) {
    const bool ok = EncodeArgument(L);
    if (!ok) {
        lua_pop(L, 1);
        lua_pushliteral(L, "");
    }
    lua_pushboolean(L, ok);
    lua_insert(L, -2);
    return 2;
}

int ScriptNewArray(lua_State* L) {
    // The optional argument is only a size hint for the table; the array still starts with length
    // 0.
    lua_createtable(L, static_cast<int>(luaL_optinteger(L, 1, 0)), 0);
    PushArrayMeta(L);
    lua_setmetatable(L, -2);
    return 1;
}

int ScriptMarkArray(lua_State* L) {
    luaL_checktype(L, 1, LUA_TTABLE);
    // Discards extra arguments, so the table ends up on top and becomes the result.
    lua_settop(L, 1);
    PushArrayMeta(L);
    // Replaces any metatable the table already had.
    lua_setmetatable(L, 1);
    return 1;
}

int ScriptIsArray(lua_State* L) {
    bool marked = false;
    if (lua_type(L, 1) == LUA_TTABLE && lua_getmetatable(L, 1)) {
        PushArrayMeta(L);
        marked = lua_rawequal(L, -1, -2) != 0;
        lua_pop(L, 2);
    }
    lua_pushboolean(L, marked);
    return 1;
}

}  // namespace

bool Decode(lua_State* L, std::string_view json, std::string& error) {
    Status status{nullptr, nullptr};
    if (DecodeRaw(L, json, status)) return true;
    error = DescribeReadError(json, status);
    return false;
}

// Sets out only on success and error only on failure. The index may be relative.
bool Encode(lua_State* L, int index, std::string& out, std::string& error) {
    BufferLease lease(tOutput);
    Status status{nullptr, nullptr};
    if (!EncodeRaw(L, index, lease.get(), status)) {
        error = status.message;
        return false;
    }
    // Copied because the leased buffer may be reused by the next conversion or freed when the
    // lease ends.
    out.assign(lease.get().data ? lease.get().data : "", lease.get().size);
    return true;
}

// Needs the global table native to exist already; without it, it logs an error and changes
// nothing. The Lua stack is left as it was found.
void Install(lua_State* L) {
    const int top = lua_gettop(L);
    lua_getglobal(L, "native");
    if (lua_type(L, -1) != LUA_TTABLE) {
        lua_settop(L, top);
        Log::Error("JSON functions: the global table 'native' is missing");
        return;
    }
    lua_getfield(L, -1, "JsonHelper");  // builds the reflected class table
    if (lua_type(L, -1) != LUA_TTABLE) {
        lua_pop(L, 1);
        lua_newtable(L);
        // lua_setfield consumes one reference, so the second keeps the new table on the stack for
        // the loop below.
        lua_pushvalue(L, -1);
        lua_setfield(L, -3, "JsonHelper");
    }
    const luaL_Reg functions[] = {{"To", &ScriptTo},
                                  {"TryTo", &ScriptTryTo},
                                  {"ToObject", &ScriptToObject},
                                  {"ToJson", &ScriptToJson},
                                  {"TryToJson", &ScriptTryToJson},
                                  {"NewArray", &ScriptNewArray},
                                  {"MarkArray", &ScriptMarkArray},
                                  {"IsArray", &ScriptIsArray}};
    for (const luaL_Reg& f : functions) {
        lua_pushstring(L, f.name);
        lua_pushcfunction(L, f.func);
        // A raw store bypasses any __newindex of the class table and replaces an entry of the same
        // name.
        lua_rawset(L, -3);
    }
    lua_pushliteral(L, "ArrayMeta");
    // Scripts get the very table the writer compares against, so they can mark arrays themselves
    // with setmetatable.
    PushArrayMeta(L);
    lua_rawset(L, -3);
    lua_pushliteral(L, "Null");
    lua_pushlightuserdata(L, nullptr);
    lua_rawset(L, -3);
    lua_settop(L, top);
}

}  // namespace tessary::lua_json

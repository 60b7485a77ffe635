// Reading JSON text into Lua values, on the C API directly (no intermediate tree).
//
// The reader keeps only plain data in the frames that call the Lua API (pointers, integers, the
// scratch Buffer), never C++ objects with destructors, and it never raises for bad input: a problem
// is recorded in the Status and unwinds by ordinary returns. It runs under lua_protected::Run, so
// a memory error raised by a push stops there; the scratch lease around that call is then released
// as usual and the error handed to the caller.
#include "script/LuaJsonReader.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <lua.hpp>

#include "platform/log/Log.h"
#include "platform/script/LuaProtected.h"
#include "script/LuaJson.h"
#include "script/LuaJsonArrayMark.h"
#include "script/LuaJsonBuffer.h"
#include "script/LuaJsonText.h"

namespace tessary::lua_json {
namespace {

// Cursor and state that every parsing function shares. p moves from the start of the text towards
// end, which is one past the last byte, so p must be compared with end before it is read. The
// scratch buffer serves one string at a time: ReadString pushes its result before it returns, so
// nested levels can all use the same buffer.
struct Reader {
    lua_State* L;
    const unsigned char* p;
    const unsigned char* end;
    int depth;
    int arrayMeta;  // absolute stack index
    Buffer* scratch;
    Status status;
};

// Keeps the first problem only, so the innermost and most exact message survives while the outer
// levels unwind. It returns false so that callers can record and leave in one statement.
inline bool Fail(Reader& r, const char* message, const unsigned char* at) {
    if (!r.status.message) r.status = Status{message, reinterpret_cast<const char*>(at)};
    return false;
}

// Skips just the four whitespace characters that JSON allows. Other blanks, such as a form feed,
// stay in place and are rejected by whoever reads next.
inline void SkipSpace(Reader& r) {
    while (r.p < r.end && (*r.p == ' ' || *r.p == '\n' || *r.p == '\r' || *r.p == '\t')) ++r.p;
}

int HexDigit(unsigned char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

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

// Encodes one code point in one to four UTF-8 bytes: 0xE9 becomes C3 A9 and 0x1F600 becomes F0 9F
// 98 80. It does not check for surrogates or for values above 0x10FFFF; ReadString rules those out
// before calling. False means that the buffer could not take the bytes.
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
    // r.p stays here while the local p scans ahead, so start - 1 is the opening quote, which is
    // where an unterminated string is reported.
    const unsigned char* start = r.p;
    const unsigned char* p = r.p;
    const unsigned char* end = r.end;
    // Fast path: no escapes, the bytes go to Lua straight from the input.
    for (;;) {
        while (p < end && kClasses.table[*p] == kPlain) ++p;
        if (p == end) return Fail(r, "unterminated string", start - 1);
        const unsigned char cls = kClasses.table[*p];
        if (cls == kQuote) {
            lua_pushlstring(r.L, reinterpret_cast<const char*>(start), static_cast<std::size_t>(p - start));
            r.p = p + 1;
            return true;
        }
        if (cls == kHigh) {
            // Multi-byte sequences are checked but not copied here, so text without escapes stays
            // on the fast path even when it is not ASCII.
            const int n = Utf8Sequence(p, end);
            if (!n) return Fail(r, "invalid UTF-8 in a string", p);
            p += n;
            continue;
        }
        // Bytes below 0x20 must be escaped in JSON, so a raw newline or tab inside the quotes is
        // an error.
        if (cls == kControl) return Fail(r, "control character in a string", p);
        break;  // an escape
    }
    // The first escape ends the fast path, because the result now differs from the input bytes.
    // What was scanned so far is copied and the loop below continues from p. The size is reset
    // because the buffer may still hold the previous string of this document.
    Buffer& b = *r.scratch;
    b.size = 0;
    if (!Append(b, reinterpret_cast<const char*>(start), static_cast<std::size_t>(p - start))) {
        return Fail(r, "out of memory", p);
    }
    for (;;) {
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
                // The cursor is handed to ReadHex4 through r.p and taken back into p once the
                // escape is complete. Until then p still marks the backslash, which is where
                // surrogate errors are reported.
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

// Checks the JSON number grammar by hand, then pushes a Lua integer when there is no fraction or
// exponent and the value fits 64 signed bits, and a float otherwise. So 1 is an integer, 1.0 and
// 1e0 are floats, and 9223372036854775808 becomes a float.
bool ReadNumber(Reader& r) {
    const unsigned char* start = r.p;
    const unsigned char* p = r.p;
    const unsigned char* end = r.end;
    const bool negative = *p == '-';
    if (negative) ++p;
    if (p == end || *p < '0' || *p > '9') return Fail(r, "invalid number", start);
    std::uint64_t magnitude = 0;
    bool overflow = false;
    // A leading zero stands alone. In "012" the number ends after the 0, and the caller then
    // rejects the 1 as unexpected text.
    if (*p == '0') {
        ++p;
    } else {
        while (p < end && *p >= '0' && *p <= '9') {
            const unsigned digit = static_cast<unsigned>(*p - '0');
            // Tests before multiplying, so the wrap is noticed in time. With magnitude
            // 1844674407370955161 a next digit 5 still fits, since it gives UINT64_MAX, but a 6
            // sets the flag. Scanning goes on after an overflow because the end of the digits is
            // still needed.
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
        // The negative range reaches one further than the positive one. Negating in unsigned
        // arithmetic lets 9223372036854775808 turn into the smallest lua_Integer without a signed
        // overflow.
        if (negative && magnitude <= static_cast<std::uint64_t>(INT64_MAX) + 1) {
            lua_pushinteger(r.L, static_cast<lua_Integer>(0 - magnitude));
            return true;
        }
    }
    // The whole literal is converted again from its text, sign included, because magnitude holds
    // only the integer digits and may have wrapped.
    double value = 0;
    const char* first = reinterpret_cast<const char*>(start);
    const char* last = reinterpret_cast<const char*>(p);
    const auto result = std::from_chars(first, last, value);
    // from_chars leaves value untouched when out of range and does not tell the two directions
    // apart, so strtod decides: 1e-400 comes back as a tiny value or zero and is accepted, 1e400
    // comes back infinite and is refused. strtod needs a terminated string, hence the copy.
    if (result.ec == std::errc::result_out_of_range) {
        // Underflow reads as the nearest representable value; overflow is an error.
        char copy[64];
        const std::size_t length = static_cast<std::size_t>(last - first);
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

// Reads an array with r.p on its '['. The table stays on the stack while its items are read above
// it. On failure it is left there, since ReadWork clears the stack in one go.
bool ReadArray(Reader& r) {
    const unsigned char* open = r.p;
    if (EnterNesting(r.L, r.depth, 4) != Nesting::Ok) return Fail(r, "nested too deep", open);
    ++r.p;
    lua_createtable(r.L, 0, 0);
    // The mark is what lets an empty array be written as [] again; an unmarked empty table is
    // written as {}.
    lua_pushvalue(r.L, r.arrayMeta);
    lua_setmetatable(r.L, -2);
    SkipSpace(r);
    if (r.p < r.end && *r.p == ']') {
        ++r.p;
        --r.depth;
        return true;
    }
    lua_Integer index = 1;
    for (;;) {
        // ReadValue leaves one value on top, which lua_rawseti pops, so the table is back on top
        // for the next item. After a trailing comma, as in [1,], ReadValue meets the ']' and
        // reports an unexpected character.
        if (!ReadValue(r)) return false;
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

// Reads an object with r.p on its '{'. The stack grows to table, key, value before each store. The
// table gets no metatable, which sets it apart from an array.
bool ReadObject(Reader& r) {
    const unsigned char* open = r.p;
    if (EnterNesting(r.L, r.depth, 4) != Nesting::Ok) return Fail(r, "nested too deep", open);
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
        if (*r.p != '"') return Fail(r, "expected a member name", r.p);
        ++r.p;
        if (!ReadString(r)) return false;
        SkipSpace(r);
        if (r.p == r.end || *r.p != ':') return Fail(r, "expected ':'", r.p);
        ++r.p;
        if (!ReadValue(r)) return false;
        // Pops key and value. When a name occurs twice the later value replaces the earlier one,
        // so {"a":1,"a":2} gives a = 2.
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

// Compares only the length of the word, so "nullx" passes here and the x is rejected by the caller
// as unexpected text.
bool ReadLiteral(Reader& r, const char* word, std::size_t length) {
    if (static_cast<std::size_t>(r.end - r.p) < length || std::memcmp(r.p, word, length) != 0) {
        return Fail(r, "invalid literal", r.p);
    }
    r.p += length;
    return true;
}

// Dispatches on the first byte that is not whitespace. On true exactly one more value is on the
// stack and r.p is just past it; on false the status is set and the stack may hold leftovers.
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
            // JSON null becomes a null light userdata, the same value as JsonHelper's Null.
            // Storing nil would drop the member from an object and leave a hole in an array.
            lua_pushlightuserdata(r.L, nullptr);
            return true;
        default:
            if (*r.p == '-' || (*r.p >= '0' && *r.p <= '9')) return ReadNumber(r);
            return Fail(r, "unexpected character", r.p);
    }
}

// Line and column (1-based) of an offset, for reader errors.
void Where(std::string_view text, std::size_t offset, std::size_t& line, std::size_t& column) {
    line = 1;
    column = 1;
    for (std::size_t i = 0; i < offset && i < text.size(); ++i) {
        if (text[i] == '\n') {
            ++line;
            column = 1;
        } else {
            ++column;
        }
    }
}

// Carries arguments and results across the protected call. done separates a finished read from one
// that failed quietly, as both end without a Lua error.
struct ReadJob {
    std::string_view json;
    Buffer* scratch;
    Status* status;
    bool done;
};

// The protected part: pushes the value, or nothing with the status set.
void ReadWork(lua_State* L, void* context) {
    // Expects a stack frame of its own that starts empty, because it clears with lua_settop(L, 0)
    // and later removes index 1.
    auto* job = static_cast<ReadJob*>(context);
    std::string_view json = job->json;
    if (!lua_checkstack(L, 8)) {
        *job->status = Status{"out of stack space", json.data()};
        return;
    }
    PushArrayMeta(L);
    // A leading UTF-8 byte order mark is ignored, as the other JSON readers of the engine do.
    if (json.size() >= 3 && json.compare(0, 3, "\xEF\xBB\xBF") == 0) json.remove_prefix(3);
    // The metatable was pushed last, so lua_gettop is its absolute index, which stays valid
    // however deep the values pile up above it.
    Reader r{L,
             reinterpret_cast<const unsigned char*>(json.data()),
             reinterpret_cast<const unsigned char*>(json.data()) + json.size(),
             0,
             lua_gettop(L),
             job->scratch,
             Status{nullptr, nullptr}};
    bool ok = ReadValue(r);
    if (ok) {
        // Only whitespace may follow the value, so "1 2" is an error although its first value was
        // read.
        SkipSpace(r);
        if (r.p != r.end) ok = Fail(r, "unexpected text after the value", r.p);
    }
    if (!ok) {
        *job->status = r.status;
        // Drops the metatable and any tables left half built, so a failed read returns nothing.
        lua_settop(L, 0);
        return;
    }
    lua_remove(L, 1);  // the array metatable
    job->done = true;
}

}  // namespace

// lua_checkstack reports a lack of space by its result instead of raising, so this part, which is
// outside the protected call, can answer with a plain Failed.
Outcome Read(lua_State* L, std::string_view json, Status& status) {
    if (!lua_checkstack(L, 3)) {
        status = Status{"out of stack space", json.data()};
        return Outcome::Failed;
    }
    BufferLease scratch(BufferUse::Scratch);
    ReadJob job{json, &scratch.get(), &status, false};
    if (lua_protected::Run(L, 0, &ReadWork, &job) != LUA_OK) return Outcome::Raised;
    return job.done ? Outcome::Done : Outcome::Failed;
}

void ReadErrorPosition(std::string_view json, const Status& status, std::size_t& line, std::size_t& column) {
    const std::size_t offset =
        status.at ? static_cast<std::size_t>(status.at - json.data()) : static_cast<std::size_t>(0);
    Where(json, offset, line, column);
}

std::string DescribeReadError(std::string_view json, const Status& status) {
    std::size_t line = 0;
    std::size_t column = 0;
    ReadErrorPosition(json, status, line, column);
    return Format("invalid JSON at line {0}, column {1}: {2}", line, column, status.message);
}

// For C++ callers: leaves the value on the stack and returns true, or leaves nothing and fills
// error.
bool Decode(lua_State* L, std::string_view json, std::string& error) {
    Status status{nullptr, nullptr};
    switch (Read(L, json, status)) {
        case Outcome::Done:
            return true;
        case Outcome::Raised:
            // The type is tested first so that lua_tostring is used only on a real string. The
            // text is copied before the pop, after which Lua may collect it.
            error = lua_type(L, -1) == LUA_TSTRING ? lua_tostring(L, -1) : "not enough memory";
            lua_pop(L, 1);
            return false;
        case Outcome::Failed:
            break;
    }
    error = DescribeReadError(json, status);
    return false;
}

}  // namespace tessary::lua_json

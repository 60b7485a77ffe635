#pragma once
// The byte buffers of the JSON reader and writer (internal to LuaJson*).
//
// A Buffer is plain data, grown with realloc. The reader's scratch (unescaped strings) and the
// writer's output come from per-thread buffers that a BufferLease hands out one at a time, so
// documents do not allocate their buffers again; a nested conversion (a finaliser run by a GC step
// inside one) finds the shared buffer busy and gets a buffer of its own. A lease has a destructor: it
// lives only in frames that run the Lua work under protection (lua_protected::Run), never in a frame
// a Lua error unwinds.
#include <cstddef>
#include <cstring>

namespace tessary::lua_json {

struct Buffer {
    char* data;
    std::size_t size;
    std::size_t capacity;
};

// Room for `extra` more bytes; false when the memory cannot be had.
bool Reserve(Buffer& b, std::size_t extra);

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

struct SharedBuffer;

// Which per-thread buffer a lease takes.
enum class BufferUse { Output, Scratch };

class BufferLease {
public:
    explicit BufferLease(BufferUse use);
    ~BufferLease();
    BufferLease(const BufferLease&) = delete;
    BufferLease& operator=(const BufferLease&) = delete;
    Buffer& get() { return *buffer_; }

private:
    SharedBuffer* shared_;
    Buffer own_{nullptr, 0, 0};
    Buffer* buffer_;
};

}  // namespace tessary::lua_json

/*
 * Grows byte buffers by doubling and lends out two shared ones per thread. A lease holds its
 * buffer busy until destroyed; an overlapping lease for the same use works on its own storage
 * instead.
 */
#include "script/LuaJsonBuffer.h"

#include <cstdint>
#include <cstdlib>

#include "script/LuaJsonLimits.h"

namespace tessary::lua_json {

struct SharedBuffer {
    Buffer buffer{nullptr, 0, 0};
    bool busy = false;
    ~SharedBuffer() { std::free(buffer.data); }
};

namespace {

thread_local SharedBuffer tOutput;
thread_local SharedBuffer tScratch;

}  // namespace

bool Reserve(Buffer& b, std::size_t extra) {
    if (b.capacity - b.size >= extra) return true;
    std::size_t capacity = b.capacity ? b.capacity : 256;
    while (capacity - b.size < extra) {
        // Stops before doubling could wrap. With size 200, capacity 256 and extra 400, capacity
        // goes to 512, then 1024.
        if (capacity > (SIZE_MAX >> 2)) return false;
        capacity *= 2;
    }
    char* data = static_cast<char*>(std::realloc(b.data, capacity));
    if (!data) return false;
    // Stored only on success: a failed realloc leaves the old block valid and still owned by b.
    b.data = data;
    b.capacity = capacity;
    return true;
}

BufferLease::BufferLease(BufferUse use) {
    SharedBuffer& shared = use == BufferUse::Output ? tOutput : tScratch;
    shared_ = shared.busy ? nullptr : &shared;
    if (shared_) {
        shared_->busy = true;
        buffer_ = &shared_->buffer;
    } else {
        buffer_ = &own_;
    }
    // Drops the previous lease's bytes but keeps their capacity for reuse.
    buffer_->size = 0;
}

BufferLease::~BufferLease() {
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

}  // namespace tessary::lua_json

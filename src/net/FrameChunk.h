#pragma once
// FrameChunk: the message buffers of the frames cut from one socket read, made with one small
// allocation per read instead of two per frame.
//
// The bodies are copied into one byte block and each frame's ByteBuffer is a read view into it;
// the buffers live in one array of the chunk, and each event holds its buffer through a pointer
// that shares ownership of the whole chunk. The chunk goes when the last of its buffers is no
// longer referenced (a script keeping one message keeps the chunk of its read). Built on the I/O
// thread and not touched by it once its events are queued. The byte block and the buffer array of
// a chunk that goes (on the main thread, usually) wait in a small shared pool for the next reads,
// so steady traffic neither allocates them nor frees memory on the other thread.
#include <cstdint>
#include <cstring>
#include <memory>
#include <stdexcept>
#include <vector>

#include "net/ByteBuffer.h"
#include "net/SocketEvent.h"

namespace tessary {

class FrameChunkBuilder {
public:
    // Starts a chunk able to hold `maxBodyBytes` bytes of bodies without moving them.
    void Begin(std::size_t maxBodyBytes);
    // Copies one frame body in (an empty body is allowed). The bytes added since Begin never
    // exceed `maxBodyBytes`.
    void Add(const std::uint8_t* body, std::size_t size) {
        if (!chunk_) Allocate();
        if (size > capacity_ - used_) throw std::logic_error("FrameChunkBuilder: more body bytes than announced");
        if (size > 0) std::memcpy(chunk_->storage.bytes.get() + used_, body, size);
        spans_.push_back(Span{used_, size});
        used_ += size;
    }
    // Appends one (event id, buffer) pair per added body to `events`, in order, and forgets the chunk.
    void Finish(std::int32_t eventId, std::vector<SocketEvent>& events);

private:
public:
    // A chunk's storage, kept for reuse.
    struct Storage {
        std::unique_ptr<std::uint8_t[]> bytes;
        std::size_t capacity = 0;
        std::vector<ByteBuffer> buffers;  // empty, its capacity kept
    };

private:
    struct Chunk {
        Storage storage;
        ~Chunk();
    };
    struct Span {
        std::size_t offset;
        std::size_t size;
    };
    // Made on the first frame: a read that only adds to a long frame allocates nothing.
    void Allocate();

    std::shared_ptr<Chunk> chunk_;
    std::size_t capacity_ = 0;
    std::size_t used_ = 0;
    std::vector<Span> spans_;  // reused from read to read
};

}  // namespace tessary

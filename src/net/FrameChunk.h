#pragma once
// FrameChunk: the message buffers of the frames cut from one socket read, made with three
// allocations per read instead of two per frame.
//
// The bodies are copied into one byte block and each frame's ByteBuffer is a read view into it;
// the buffers live in one array of the chunk, and each event holds its buffer through a pointer
// that shares ownership of the whole chunk. The chunk goes when the last of its buffers is no
// longer referenced (a script keeping one message keeps the chunk of its read). Built on the I/O
// thread and not touched by it once its events are queued.
#include <cstdint>
#include <memory>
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
    void Add(const std::uint8_t* body, std::size_t size);
    // Appends one (event id, buffer) pair per added body to `events`, in order, and forgets the chunk.
    void Finish(std::int32_t eventId, std::vector<SocketEvent>& events);

private:
    struct Chunk {
        std::vector<std::uint8_t> bytes;
        std::vector<ByteBuffer> buffers;
    };
    struct Span {
        std::size_t offset;
        std::size_t size;
    };

    std::shared_ptr<Chunk> chunk_;
    std::size_t maxBodyBytes_ = 0;
    std::vector<Span> spans_;  // reused from read to read
};

}  // namespace tessary

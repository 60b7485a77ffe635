#include "net/FrameChunk.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>

namespace tessary {

void FrameChunkBuilder::Begin(std::size_t maxBodyBytes) {
    chunk_.reset();
    maxBodyBytes_ = maxBodyBytes;
    spans_.clear();
}

void FrameChunkBuilder::Add(const std::uint8_t* body, std::size_t size) {
    // Made on the first frame: a read that only adds to a long frame allocates nothing.
    if (!chunk_) {
        chunk_ = std::make_shared<Chunk>();
        chunk_->bytes.reserve(std::max<std::size_t>(maxBodyBytes_, 1));
    }
    std::vector<std::uint8_t>& bytes = chunk_->bytes;
    // The views are made in Finish, so growing here would only cost a copy; it is still a fault.
    if (size > bytes.capacity() - bytes.size()) throw std::logic_error("FrameChunkBuilder: more body bytes than announced");
    const std::size_t offset = bytes.size();
    if (size > 0) {
        bytes.resize(offset + size);
        std::memcpy(bytes.data() + offset, body, size);
    }
    spans_.push_back(Span{offset, size});
}

void FrameChunkBuilder::Finish(std::int32_t eventId, std::vector<SocketEvent>& events) {
    if (!chunk_) return;
    if (!spans_.empty()) {
        chunk_->buffers.reserve(spans_.size());
        const std::uint8_t* base = chunk_->bytes.data();
        for (const Span& span : spans_) chunk_->buffers.emplace_back(base + span.offset, span.size);
        events.reserve(events.size() + spans_.size());
        for (ByteBuffer& buffer : chunk_->buffers) {
            // Shares the chunk's ownership; points at one of its buffers.
            events.push_back(SocketEvent{eventId, std::shared_ptr<ByteBuffer>(chunk_, &buffer)});
        }
    }
    chunk_.reset();
    spans_.clear();
}

}  // namespace tessary

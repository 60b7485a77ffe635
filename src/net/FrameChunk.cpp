#include "net/FrameChunk.h"

#include <algorithm>
#include <mutex>

namespace tessary {
namespace {

// Blocks up to this size are pooled (a read and a frame left over from the one before); longer
// frames get a block of their own that is freed with its chunk.
constexpr std::size_t kPooledBlock = 32u << 10;
// Enough for the chunks in flight between the I/O thread and one frame of the main thread.
constexpr std::size_t kPoolSize = 64;
// Buffer arrays longer than a read of empty bodies can need are not kept.
constexpr std::size_t kPooledBuffers = 2560;

struct StoragePool {
    std::mutex lock;
    std::vector<FrameChunkBuilder::Storage> free;
};

StoragePool& Pool() {
    // Never destroyed: chunks kept by scripts may go after static destruction has begun.
    static StoragePool* pool = new StoragePool;
    return *pool;
}

}  // namespace

FrameChunkBuilder::Chunk::~Chunk() {
    if (storage.capacity != kPooledBlock || storage.buffers.capacity() > kPooledBuffers) return;
    storage.buffers.clear();
    StoragePool& pool = Pool();
    std::lock_guard guard(pool.lock);
    if (pool.free.size() < kPoolSize) pool.free.push_back(std::move(storage));
}

void FrameChunkBuilder::Begin(std::size_t maxBodyBytes) {
    chunk_.reset();
    capacity_ = maxBodyBytes;
    used_ = 0;
    spans_.clear();
}

void FrameChunkBuilder::Allocate() {
    chunk_ = std::make_shared<Chunk>();
    Storage& storage = chunk_->storage;
    if (capacity_ <= kPooledBlock) {
        StoragePool& pool = Pool();
        std::lock_guard guard(pool.lock);
        if (!pool.free.empty()) {
            storage = std::move(pool.free.back());
            pool.free.pop_back();
            return;
        }
    }
    // The bytes are written before they are read: no need to clear them first.
    storage.capacity = std::max(capacity_, kPooledBlock);
    storage.bytes = std::make_unique_for_overwrite<std::uint8_t[]>(storage.capacity);
}

void FrameChunkBuilder::Finish(std::int32_t eventId, std::vector<SocketEvent>& events) {
    if (!chunk_) return;
    std::vector<ByteBuffer>& buffers = chunk_->storage.buffers;
    buffers.reserve(spans_.size());
    const std::uint8_t* base = chunk_->storage.bytes.get();
    for (const Span& span : spans_) buffers.emplace_back(base + span.offset, span.size);
    events.reserve(events.size() + spans_.size());
    for (ByteBuffer& buffer : buffers) {
        // Shares the chunk's ownership; points at one of its buffers.
        events.push_back(SocketEvent{eventId, std::shared_ptr<ByteBuffer>(chunk_, &buffer)});
    }
    chunk_.reset();
    spans_.clear();
}

}  // namespace tessary

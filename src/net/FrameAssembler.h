#pragma once
// FrameAssembler: cuts the frames of the game-server stream out of arbitrary reads.
//
//   | length L: 4 bytes, most significant first, counting itself | body: L - 4 bytes |
//
// Bytes that do not complete a frame wait for the next read. A length field is checked as soon as
// its 4 bytes are there: below 4 (read as signed) or above the limit is an error, reported before
// anything is stored for that frame; an empty body (L = 4) is delivered at once. After an error
// the assembler holds nothing and takes nothing more until Reset().
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace tessary {

class FrameAssembler {
public:
    static constexpr std::uint32_t kDefaultMaxFrameLength = 16u * 1024 * 1024;

    explicit FrameAssembler(std::uint32_t maxFrameLength = kDefaultMaxFrameLength)
        : maxFrameLength_(maxFrameLength) {}

    // Calls onBody(const std::uint8_t* body, std::size_t size) for each complete frame, in order.
    // False, with `error` set, when a length field is invalid (the frames before it are delivered).
    template <class OnBody>
    bool Append(const std::uint8_t* data, std::size_t size, OnBody&& onBody, std::string& error);

    void Reset() {
        pending_.clear();
        failed_ = false;
    }
    std::size_t Buffered() const { return pending_.size(); }
    bool failed() const { return failed_; }
    std::uint32_t maxFrameLength() const { return maxFrameLength_; }

private:
    // The body length of the frame whose length field is at p, or -1 with `error` set.
    std::int64_t BodyLength(const std::uint8_t* p, std::string& error) const {
        const std::uint32_t length =
            (std::uint32_t{p[0]} << 24) | (std::uint32_t{p[1]} << 16) | (std::uint32_t{p[2]} << 8) | p[3];
        // Read as signed, below 4 is invalid; so is anything above the limit (the limit is below 2^31).
        if (length >= 4 && length <= maxFrameLength_ && length <= 0x7fffffffu) return length - 4;
        return Invalid(p, error);
    }
    // Sets the error for an invalid length field; -1.
    std::int64_t Invalid(const std::uint8_t* p, std::string& error) const;

    std::vector<std::uint8_t> pending_;
    std::uint32_t maxFrameLength_;
    bool failed_ = false;
};

template <class OnBody>
bool FrameAssembler::Append(const std::uint8_t* data, std::size_t size, OnBody&& onBody, std::string& error) {
    if (failed_) {
        error = "the stream is broken by an earlier invalid frame";
        return false;
    }
    // Complete the frame that waits, taking only the bytes it needs.
    while (!pending_.empty() && size > 0) {
        if (pending_.size() < 4) {
            const std::size_t take = std::min<std::size_t>(4 - pending_.size(), size);
            pending_.insert(pending_.end(), data, data + take);
            data += take;
            size -= take;
            if (pending_.size() < 4) return true;
        }
        const std::int64_t body = BodyLength(pending_.data(), error);
        if (body < 0) {
            pending_.clear();
            failed_ = true;
            return false;
        }
        const std::size_t need = static_cast<std::size_t>(body) + 4 - pending_.size();
        const std::size_t take = std::min(need, size);
        pending_.insert(pending_.end(), data, data + take);
        data += take;
        size -= take;
        if (take < need) return true;
        onBody(pending_.data() + 4, pending_.size() - 4);
        pending_.clear();
    }
    // Whole frames straight from the read; the tail waits.
    while (size >= 4) {
        const std::int64_t body = BodyLength(data, error);
        if (body < 0) {
            failed_ = true;
            return false;
        }
        if (size - 4 < static_cast<std::size_t>(body)) break;
        onBody(data + 4, static_cast<std::size_t>(body));
        data += 4 + body;
        size -= 4 + static_cast<std::size_t>(body);
    }
    if (size > 0) pending_.assign(data, data + size);
    return true;
}

}  // namespace tessary

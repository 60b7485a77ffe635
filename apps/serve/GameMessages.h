#pragma once
// The sample game protocol's message ids and field codecs (docs/protocol.md). A message body starts
// with its id (16 bits, most significant first). The client's buffer writes string and byte-array
// counts least significant first and reads them most significant first, so each direction has
// its own string codec here.
#include <cstdint>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

namespace tessary::game {

enum MessageId : std::uint16_t {
    kLogin = 1,      // client: string name            server: int session, int online, bytes token
    kEcho = 2,       // client: int seq, string text, double value   server: the same fields back
    kBroadcast = 3,  // client: string text
    kPush = 4,       // server: string text, long server time (ms since the epoch)
    kBroadcastMessage = 5,  // server: int from session, string from name, string text
    kError = 9,             // server: string reason; the server closes the connection after it
};

constexpr std::size_t kMaxNameBytes = 32;
constexpr std::size_t kMaxTextBytes = 1024;
constexpr std::size_t kTokenBytes = 16;

// Reads a client's message body; every read reports failure instead of running past the end.
class ClientReader {
public:
    ClientReader(const std::uint8_t* data, std::size_t size) : p_(data), end_(data + size) {}
    std::optional<std::uint16_t> Short() {
        if (end_ - p_ < 2) return std::nullopt;
        const std::uint16_t v = static_cast<std::uint16_t>(p_[0] << 8 | p_[1]);
        p_ += 2;
        return v;
    }
    std::optional<std::int32_t> Int() {
        if (end_ - p_ < 4) return std::nullopt;
        const std::uint32_t v = std::uint32_t{p_[0]} << 24 | std::uint32_t{p_[1]} << 16 | std::uint32_t{p_[2]} << 8 | p_[3];
        p_ += 4;
        return static_cast<std::int32_t>(v);
    }
    // IEEE double, least significant byte first.
    std::optional<double> Double() {
        if (end_ - p_ < 8) return std::nullopt;
        std::uint64_t bits = 0;
        for (int i = 7; i >= 0; --i) bits = bits << 8 | p_[i];
        p_ += 8;
        double v;
        std::memcpy(&v, &bits, sizeof(v));
        return v;
    }
    // 16-bit count least significant first (the client's WriteString), then the bytes.
    std::optional<std::string> String(std::size_t maxBytes) {
        if (end_ - p_ < 2) return std::nullopt;
        const std::size_t n = std::size_t{p_[0]} | std::size_t{p_[1]} << 8;
        if (n > maxBytes || static_cast<std::size_t>(end_ - p_ - 2) < n) return std::nullopt;
        std::string v(reinterpret_cast<const char*>(p_ + 2), n);
        p_ += 2 + n;
        return v;
    }
    bool AtEnd() const { return p_ == end_; }

private:
    const std::uint8_t* p_;
    const std::uint8_t* end_;
};

// Writes a framed message for the client.
class ServerWriter {
public:
    explicit ServerWriter(std::uint16_t id) : bytes_(4) { Short(id); }
    ServerWriter& Short(std::uint16_t v) { return Raw(v, 2); }
    ServerWriter& Int(std::int32_t v) { return Raw(static_cast<std::uint32_t>(v), 4); }
    ServerWriter& Long(std::int64_t v) { return Raw(static_cast<std::uint64_t>(v), 8); }
    ServerWriter& Double(double v) {
        std::uint64_t bits;
        std::memcpy(&bits, &v, sizeof(bits));
        for (int i = 0; i < 8; ++i) bytes_.push_back(static_cast<std::uint8_t>(bits >> (8 * i)));
        return *this;
    }
    // 16-bit count most significant first (the client's ReadString), then the bytes.
    ServerWriter& String(const std::string& v) {
        Raw(static_cast<std::uint16_t>(v.size()), 2);
        bytes_.insert(bytes_.end(), v.begin(), v.end());
        return *this;
    }
    // 32-bit count most significant first (the client's ReadBytes), then the bytes.
    ServerWriter& Bytes(const std::vector<std::uint8_t>& v) {
        Raw(static_cast<std::uint32_t>(v.size()), 4);
        bytes_.insert(bytes_.end(), v.begin(), v.end());
        return *this;
    }
    // The frame: the length (the 4 length bytes included), most significant first, then the body.
    std::vector<std::uint8_t> Frame() {
        const std::uint32_t n = static_cast<std::uint32_t>(bytes_.size());
        for (int i = 0; i < 4; ++i) bytes_[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(n >> (24 - 8 * i));
        return std::move(bytes_);
    }

private:
    template <class T>
    ServerWriter& Raw(T v, int n) {
        for (int i = n - 1; i >= 0; --i) bytes_.push_back(static_cast<std::uint8_t>(static_cast<std::uint64_t>(v) >> (8 * i)));
        return *this;
    }
    std::vector<std::uint8_t> bytes_;
};

// Undoes the client's scramble in place: the first byte is the token offset, the next (up to) six
// bytes are XORed with the token from there. False when the offset does not fit the token.
inline bool Unscramble(std::vector<std::uint8_t>& body, const std::vector<std::uint8_t>& token) {
    if (body.empty() || token.size() < 7 || body[0] > token.size() - 7) return false;
    const std::size_t key = body[0];
    body.erase(body.begin());
    for (std::size_t i = 0; i < 6 && i < body.size(); ++i) body[i] ^= token[key + i];
    return true;
}

}  // namespace tessary::game

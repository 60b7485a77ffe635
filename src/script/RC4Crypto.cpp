/*
 * Applies RC4 to byte buffers under a text pass. The pass becomes UTF-16LE key bytes, and
 * Transform XORs the key stream over a copy of the data. Because XOR undoes itself, encrypting and
 * decrypting run the same steps. An empty pass gives nullopt in C++ and an exception in scripts;
 * invalid UTF-8 or an oversized key throws in both.
 */
#include "script/RC4Crypto.h"

#include <stdexcept>
#include <string>
#include <utility>

#include "script/TextEncoding.h"

namespace tessary {
namespace {

std::vector<std::uint8_t> Crypt(std::span<const std::uint8_t> data, std::string_view pass) {
    const std::vector<std::uint8_t> key = RC4Crypto::PassBytes(pass);
    std::vector<std::uint8_t> out(data.begin(), data.end());
    RC4Crypto::Transform(out, key);
    return out;
}

// Scripts pass byte strings; a pass without key bytes is a bad argument there.
std::vector<std::uint8_t> ScriptCrypt(const RC4Crypto& self, const std::vector<std::uint8_t>& data,
                                      const std::string& pass) {
    // Serves both script methods, since EncryptEx and DecryptEx compute the same result.
    auto out = self.EncryptEx(data, pass);
    if (!out) throw std::invalid_argument("RC4Crypto: the pass string is empty");
    return std::move(*out);
}

}  // namespace

RC4Crypto* RC4Crypto::RC4() {
    static RC4Crypto instance;
    return &instance;
}

std::optional<std::vector<std::uint8_t>> RC4Crypto::EncryptEx(std::span<const std::uint8_t> data,
                                                              std::string_view pass) const {
    if (pass.empty()) return std::nullopt;
    return Crypt(data, pass);
}

std::optional<std::vector<std::uint8_t>> RC4Crypto::DecryptEx(std::span<const std::uint8_t> data,
                                                              std::string_view pass) const {
    if (pass.empty()) return std::nullopt;
    return Crypt(data, pass);
}

std::vector<std::uint8_t> RC4Crypto::GetKey(std::span<const std::uint8_t> pass, int kLen) {
    // The entries are bytes, so a state of more than 256 could not hold distinct values.
    if (kLen <= 0 || kLen > 256) throw std::invalid_argument("RC4Crypto.GetKey: state size must be 1..256");
    std::vector<std::uint8_t> state(static_cast<std::size_t>(kLen));
    for (int i = 0; i < kLen; ++i) state[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(i);
    // An empty pass returns the state in plain ascending order and avoids a modulo by zero below.
    if (pass.empty()) return state;
    unsigned j = 0;
    for (std::size_t i = 0; i < state.size(); ++i) {
        // With kLen 4 and pass {1}, j runs 1, 2, 3, 0 and the state ends as 0, 2, 3, 1.
        j = (j + state[i] + pass[i % pass.size()]) % static_cast<unsigned>(kLen);
        std::swap(state[i], state[j]);
    }
    return state;
}

// Works in place and rebuilds its state from the key on each call. A second call with the same key
// restores the data, but a message split over two calls does not match one processed whole.
void RC4Crypto::Transform(std::span<std::uint8_t> data, std::span<const std::uint8_t> key) {
    if (key.empty() || key.size() > 256) throw std::invalid_argument("RC4 key must be 1..256 bytes");
    std::uint8_t s[256];
    for (int i = 0; i < 256; ++i) s[i] = static_cast<std::uint8_t>(i);
    std::uint8_t j = 0;
    for (std::size_t i = 0; i < 256; ++i) {
        // The cast to a byte is the modulo 256; a key shorter than 256 bytes is repeated.
        j = static_cast<std::uint8_t>(j + s[i] + key[i % key.size()]);
        std::swap(s[i], s[j]);
    }
    std::uint8_t a = 0;
    std::uint8_t b = 0;
    for (std::uint8_t& byte : data) {
        a = static_cast<std::uint8_t>(a + 1);
        b = static_cast<std::uint8_t>(b + s[a]);
        std::swap(s[a], s[b]);
        byte ^= s[static_cast<std::uint8_t>(s[a] + s[b])];
    }
}

// An ASCII character takes two key bytes, so "ab" becomes 61 00 62 00. Transform accepts at most
// 256 bytes, which limits a pass to 128 UTF-16 units.
std::vector<std::uint8_t> RC4Crypto::PassBytes(std::string_view pass) {
    std::vector<std::uint8_t> key;
    std::string error;
    if (!text_encoding::Utf8ToUtf16Le(pass, key, error)) {
        throw std::invalid_argument("RC4Crypto: the pass string is not valid UTF-8");
    }
    return key;
}

void RC4Crypto::Reflect(ClassBuilder<RC4Crypto>& c) {
    c.Doc("RC4 over byte strings; pass strings are keyed by their UTF-16LE bytes.");
    c.StaticProperty("RC4", &RC4Crypto::RC4).Doc("the shared instance");
    c.Method("EncryptEx", &ScriptCrypt).Args({"data", "pass"});
    c.Method("DecryptEx", &ScriptCrypt).Args({"data", "pass"});
    c.StaticMethod(
         "GetKey", +[](const std::vector<std::uint8_t>& pass, int kLen) { return GetKey(pass, kLen); })
        .Args({"pass", "kLen"});
}

}  // namespace tessary

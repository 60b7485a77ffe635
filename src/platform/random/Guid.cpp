/*
 * Produces random GUID text, formats raw bytes as such text and checks strings against the same
 * form. NewGuid draws from a generator private to the calling thread; Random::NewGuid turns the
 * draws into bytes and hands them back to FormatGuid here.
 */
#include "platform/random/Guid.h"

#include <chrono>
#include <functional>
#include <random>
#include <thread>

#include "platform/random/Random.h"

namespace tessary {
namespace {

Random MakeThreadGenerator() {
    // Full 128 bits of state from the entropy source; the clock and thread id
    // only matter if the source is deterministic on some platform.
    std::random_device device;
    Random::State state{};
    for (auto& word : state) word = device();
    state[0] ^= static_cast<std::uint32_t>(std::chrono::steady_clock::now().time_since_epoch().count());
    state[1] ^= static_cast<std::uint32_t>(std::hash<std::thread::id>{}(std::this_thread::get_id()));
    // The seed is a placeholder, since SetState overwrites the whole state. It also replaces an
    // all-zero state, so a failed mix cannot stall the generator.
    Random generator(0);
    generator.SetState(state);
    return generator;
}

bool IsLowerHex(char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); }

}  // namespace

std::string NewGuid() {
    // Built on a thread's first call and kept until the thread ends, so no lock is needed.
    thread_local Random generator = MakeThreadGenerator();
    return generator.NewGuid();
}

std::string FormatGuid(std::array<std::uint8_t, 16> bytes) {
    // Keeps the low four bits and forces the high digit: 0xFF becomes 0x4F here, and 0xBF in byte
    // 8.
    bytes[6] = static_cast<std::uint8_t>((bytes[6] & 0x0F) | 0x40);
    bytes[8] = static_cast<std::uint8_t>((bytes[8] & 0x3F) | 0x80);
    static constexpr char kDigits[] = "0123456789abcdef";
    std::string text;
    text.reserve(36);
    for (size_t i = 0; i < bytes.size(); ++i) {
        if (i == 4 || i == 6 || i == 8 || i == 10) text.push_back('-');
        text.push_back(kDigits[bytes[i] >> 4]);
        text.push_back(kDigits[bytes[i] & 0x0F]);
    }
    return text;
}

bool IsGuidText(std::string_view text) {
    if (text.size() != 36) return false;
    for (size_t i = 0; i < text.size(); ++i) {
        bool dash = i == 8 || i == 13 || i == 18 || i == 23;
        if (dash ? text[i] != '-' : !IsLowerHex(text[i])) return false;
    }
    // Dashes shift the digits: byte 8 follows 16 digits and 3 dashes, hence position 19, and byte
    // 6 sits at 14.
    char variant = text[19];
    return text[14] == '4' && (variant == '8' || variant == '9' || variant == 'a' || variant == 'b');
}

}  // namespace tessary

// Fuzzes frame reassembly: the input is cut into reads at points taken from its first bytes; the
// frames delivered must be exactly those a single read of the whole stream gives, up to the first
// invalid length, and nothing may be kept after an invalid one.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "net/FrameAssembler.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using tessary::FrameAssembler;
    if (size < 1) return 0;
    const std::size_t cuts = data[0] % 8;
    if (size < 1 + cuts) return 0;
    const uint8_t* cutBytes = data + 1;
    const uint8_t* stream = data + 1 + cuts;
    const std::size_t length = size - 1 - cuts;
    constexpr std::uint32_t kLimit = 4096;

    std::vector<std::vector<uint8_t>> whole;
    std::string wholeError;
    FrameAssembler one(kLimit);
    const bool wholeOk = one.Append(
        stream, length, [&](const uint8_t* p, std::size_t n) { whole.emplace_back(p, p + n); }, wholeError);

    std::vector<std::vector<uint8_t>> pieces;
    std::string error;
    FrameAssembler split(kLimit);
    bool ok = true;
    std::size_t at = 0;
    for (std::size_t c = 0; c <= cuts && ok; ++c) {
        const std::size_t n = c == cuts ? length - at : std::min<std::size_t>(length - at, cutBytes[c]);
        ok = split.Append(
            stream + at, n, [&](const uint8_t* p, std::size_t k) { pieces.emplace_back(p, p + k); }, error);
        at += n;
    }
    if (ok != wholeOk || pieces != whole) std::abort();
    if (!ok && (error != wholeError || split.Buffered() != 0)) std::abort();
    for (const auto& body : pieces) {
        if (body.size() + 4 > kLimit) std::abort();
    }
    return 0;
}

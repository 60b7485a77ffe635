/*
 * Words the error for a length field that BodyLength refused.
 */
#include "net/FrameAssembler.h"

#include "platform/log/Log.h"

namespace tessary {

std::int64_t FrameAssembler::Invalid(const std::uint8_t* p, std::string& error) const {
    // Bytes FF FF FF FE give -2, so a length with its top bit set is reported as below 4.
    const std::int32_t length = static_cast<std::int32_t>((std::uint32_t{p[0]} << 24) | (std::uint32_t{p[1]} << 16) |
                                                          (std::uint32_t{p[2]} << 8) | std::uint32_t{p[3]});
    if (length < 4) {
        error = Format("invalid frame length {0} (below 4)", length);
    } else {
        error = Format("frame length {0} is above the limit of {1} bytes", length, maxFrameLength_);
    }
    return -1;
}

}  // namespace tessary

#pragma once
// Facts of an Ogg Vorbis clip read from its container alone: channels and
// sample rate from the Vorbis identification header in the first page, the
// length from the granule position (samples) of the last page of the stream.
// No audio is decoded. Pages are checked (capture pattern, version, checksum,
// bounds) so a damaged file is refused rather than misread.
#include <cstdint>
#include <span>
#include <string>

namespace tessary {

struct OggVorbisInfo {
    int channels = 0;
    int sampleRate = 0;
    uint64_t samples = 0;
};

bool ReadOggVorbisInfo(std::span<const uint8_t> bytes, OggVorbisInfo& info, std::string& error);

// The Ogg page checksum (CRC-32, polynomial 0x04c11db7, not reflected) of a page whose
// checksum field holds zeros.
uint32_t OggPageChecksum(std::span<const uint8_t> page);

}  // namespace tessary

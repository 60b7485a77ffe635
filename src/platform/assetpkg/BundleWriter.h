#pragma once
// Builds a bundle file in memory (see BundleFormat.h). The content build adds
// entries, then takes the plain bytes and scrambles them with the package key.
// Output depends only on the entries, so unchanged content gives identical bytes.
#include <cstdint>
#include <map>
#include <span>
#include <string>
#include <vector>

namespace tessary {

class BundleWriter {
public:
    // False (with `error`) for an invalid address or type, or an address added twice.
    bool Add(const std::string& address, const std::string& type, std::span<const uint8_t> payload,
             std::string& error);
    size_t EntryCount() const { return entries_.size(); }
    // The plain (not scrambled) bundle bytes.
    std::vector<uint8_t> Finish() const;

private:
    struct Entry {
        std::string type;
        std::vector<uint8_t> payload;
    };
    std::map<std::string, Entry> entries_;  // sorted by address, byte order
};

}  // namespace tessary

// Fuzzes archive reading and entry-name checks on hostile archives: every entry is listed, every
// accepted name stays relative with no ".." part, and every entry is read (into memory only).
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/zip/ZipEntryName.h"
#include "platform/zip/ZipReader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace tessary;
    ZipReader reader;
    std::string error;
    if (!reader.OpenBytes(std::string_view(reinterpret_cast<const char*>(data), size), error)) return 0;
    reader.SetPassword("pw");
    for (size_t i = 0; i < reader.Entries().size() && i < 64; ++i) {
        const ZipEntryInfo& entry = reader.Entries()[i];
        const ZipEntryPath path = CheckZipEntryName(entry.name);
        if (path.ok()) {
            const std::string& r = path.relative;
            if (!r.empty() && r[0] == '/') __builtin_trap();
            if (r == ".." || r.rfind("../", 0) == 0 || r.find("/../") != std::string::npos ||
                (r.size() >= 3 && r.compare(r.size() - 3, 3, "/..") == 0) ||
                r.find('\\') != std::string::npos)
                __builtin_trap();
        }
        uint64_t total = 0;
        reader.ReadEntry(
            i, 4096,
            [&](const char*, size_t n, std::string& why) {
                total += n;
                if (total > (16u << 20)) {
                    why = "too large for the fuzzer";
                    return false;
                }
                return true;
            },
            error);
    }
    return 0;
}

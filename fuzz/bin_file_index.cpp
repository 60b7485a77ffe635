// Fuzzes the binary file index "files": a parse either fails with no entries or yields entries
// whose sizes are decimal digits, and bytes that parse are never read past their end.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "filetools/FileHelper.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace tessary;
    const std::string bytes(reinterpret_cast<const char*>(data), size);  // exact length: ASan sees overreads
    std::vector<BinFile> files;
    std::string error;
    if (!FileHelper::ParseBinFiles(bytes, files, error)) {
        if (!files.empty() || error.empty()) __builtin_trap();
        return 0;
    }
    for (const BinFile& f : files) {
        if (f.filesize.empty()) __builtin_trap();
        for (char c : f.filesize) {
            if (c < '0' || c > '9') __builtin_trap();
        }
        FileHelper::IsConfinedName(f.name);
    }
    return 0;
}

#pragma once
// One entry of the binary file index "files".
#include <string>

namespace tessary {

struct BinFile {
    std::string name;      // relative to the content root, "/" separators
    std::string md5;       // 32 lowercase hexadecimal digits
    std::string filesize;  // the size in bytes as decimal digits
    friend bool operator==(const BinFile&, const BinFile&) = default;
};

}  // namespace tessary

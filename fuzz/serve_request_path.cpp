// Fuzzes how tessary-serve maps a request's URL path to a file of the served repository. The property
// that matters: whatever the path (dot segments, backslashes, NUL bytes, symbolic links leading out,
// a sibling folder whose name starts like the root's), an accepted path names a regular file inside
// the root. The fixture is built once in a temporary folder and removed at exit.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>

#include "platform/web/DevServer.h"

namespace fs = std::filesystem;

namespace {

struct Fixture {
    fs::path base;
    fs::path root;

    Fixture() {
        std::string pattern = (fs::temp_directory_path() / "tessary-fuzz-serve-XXXXXX").string();
        if (!::mkdtemp(pattern.data())) __builtin_trap();
        base = fs::canonical(pattern);
        root = base / "repo";
        fs::create_directories(root / "DefaultPackage" / "2");
        fs::create_directories(root / "folder");
        fs::create_directories(base / "repo-old");
        Write(root / "base_setting.txt", "{}");
        Write(root / "DefaultPackage" / "2" / "content.bundle", "bundle");
        Write(base / "outside.txt", "secret");
        Write(base / "repo-old" / "secret.txt", "secret");
        fs::create_symlink("DefaultPackage/2/content.bundle", root / "inside_link");
        fs::create_symlink("../outside.txt", root / "escape_link");
        fs::create_symlink("..", root / "parent_link");
        fs::create_symlink("../repo-old/secret.txt", root / "sibling_link");
        fs::create_symlink(base / "outside.txt", root / "absolute_link");
        fs::create_symlink("loop", root / "loop");
    }
    ~Fixture() {
        std::error_code ec;
        fs::remove_all(base, ec);
    }
    static void Write(const fs::path& path, std::string_view text) { std::ofstream(path) << text; }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const Fixture fixture;
    const std::string_view urlPath(reinterpret_cast<const char*>(data), size);
    fs::path file;
    const tessary::RequestPathKind kind = tessary::ResolveRequestPath(fixture.root, urlPath, file);
    if (kind != tessary::RequestPathKind::File) return 0;
    std::error_code ec;
    const std::string inside = fixture.root.string() + "/";
    if (file.string().compare(0, inside.size(), inside) != 0) __builtin_trap();
    if (fs::canonical(file, ec) != file || ec || !fs::is_regular_file(file, ec)) __builtin_trap();
    if (file.filename() == "outside.txt" || file.filename() == "secret.txt") __builtin_trap();
    return 0;
}

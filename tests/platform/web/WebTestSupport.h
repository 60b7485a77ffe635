#pragma once
// Fixtures for the web tests: a scratch folder, files with known checksums,
// and a frame loop that stops at a predicate (with a generous safety limit so
// a broken transfer fails the test instead of hanging it).
#include <openssl/evp.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>
#include <zlib.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/web/FileDownloader.h"

namespace tessary::webtest {

namespace fs = std::filesystem;

class ScratchFolder {
public:
    ScratchFolder() {
        static int counter = 0;
        auto stamp = std::chrono::steady_clock::now().time_since_epoch().count();
        path_ = fs::temp_directory_path() / ("tessary-web-" + std::to_string(::getpid()) + "-" +
                                             std::to_string(stamp) + "-" + std::to_string(counter++));
        fs::create_directories(path_);
    }
    ~ScratchFolder() {
        std::error_code ec;
        fs::permissions(path_, fs::perms::owner_all, fs::perm_options::add, ec);
        for (auto& entry : fs::recursive_directory_iterator(path_, ec)) {
            fs::permissions(entry.path(), fs::perms::owner_all, fs::perm_options::add, ec);
        }
        fs::remove_all(path_, ec);
    }
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;

    const fs::path& path() const { return path_; }

private:
    fs::path path_;
};

inline std::string RandomBytes(size_t size, uint32_t seed) {
    std::mt19937 random(seed);
    std::string bytes(size, '\0');
    for (char& c : bytes) c = static_cast<char>(random() & 0xff);
    return bytes;
}

inline void WriteFile(const fs::path& path, const std::string& bytes) {
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << bytes;
}

inline std::string ReadFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

inline uint32_t Crc32Of(const std::string& bytes) {
    return static_cast<uint32_t>(crc32_z(0L, reinterpret_cast<const Bytef*>(bytes.data()), bytes.size()));
}

inline std::string Sha256Of(const std::string& bytes) {
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    EVP_Digest(bytes.data(), bytes.size(), digest, &length, EVP_sha256(), nullptr);
    static const char* kHex = "0123456789abcdef";
    std::string hex;
    for (unsigned int i = 0; i < length; ++i) {
        hex.push_back(kHex[digest[i] >> 4]);
        hex.push_back(kHex[digest[i] & 15]);
    }
    return hex;
}

// Every file below `folder`, as paths relative to it, sorted.
inline std::vector<std::string> ListFiles(const fs::path& folder) {
    std::vector<std::string> names;
    std::error_code ec;
    for (auto& entry : fs::recursive_directory_iterator(folder, ec)) {
        if (entry.is_regular_file()) names.push_back(fs::relative(entry.path(), folder).generic_string());
    }
    std::sort(names.begin(), names.end());
    return names;
}

// Runs `frame` every few milliseconds until `done` holds; false when the safety limit passed first.
inline bool RunFrames(const std::function<bool()>& done, const std::function<void()>& frame,
                      double limitSeconds = 30) {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(limitSeconds);
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        frame();
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
}

// tessary-serve as a child process, its standard output on a pipe; `port` is read from its first line
// ("listening on 127.0.0.1:<port>"), 0 when that line did not come.
struct ServeTool {
    pid_t pid = -1;
    int output = -1;
    int port = 0;
    std::string firstLine;

    static fs::path Path() { return fs::path(TESSARY_BINARY_DIR) / "apps" / "serve" / "tessary-serve"; }

    explicit ServeTool(const std::vector<std::string>& args) {
        int out[2];
        if (::pipe(out) != 0) return;
        pid = ::fork();
        if (pid == 0) {
            ::dup2(out[1], STDOUT_FILENO);
            ::close(out[0]);
            ::close(out[1]);
            const std::string tool = Path().string();
            std::vector<char*> argv = {const_cast<char*>("tessary-serve")};
            for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
            argv.push_back(nullptr);
            ::execv(tool.c_str(), argv.data());
            ::_exit(127);
        }
        ::close(out[1]);
        output = out[0];
        char c = 0;
        while (::read(output, &c, 1) == 1 && c != '\n') firstLine += c;
        if (firstLine.rfind("listening on 127.0.0.1:", 0) == 0)
            port = std::stoi(firstLine.substr(firstLine.rfind(':') + 1));
    }
    ~ServeTool() {
        if (output >= 0) ::close(output);
    }
    ServeTool(const ServeTool&) = delete;
    ServeTool& operator=(const ServeTool&) = delete;

    // SIGTERM, then the exit status as waitpid gives it (-1 when the child is gone).
    int Terminate() {
        ::kill(pid, SIGTERM);
        int status = 0;
        return ::waitpid(pid, &status, 0) == pid ? status : -1;
    }
    // Everything the tool wrote after its first line, once it has ended.
    std::string RestOfOutput() {
        std::string rest;
        char c = 0;
        while (::read(output, &c, 1) == 1) rest += c;
        return rest;
    }
};

}  // namespace tessary::webtest

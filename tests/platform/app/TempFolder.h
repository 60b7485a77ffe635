/*
 * Gives a test its own directory, which lives exactly as long as the object, with helpers to write
 * and read whole files in it as raw bytes.
 */
#pragma once
// A fresh folder under the system temporary folder, removed with the fixture.
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace tessary {

class TempFolder {
public:
    TempFolder() {
        static int counter = 0;
        auto stamp = std::chrono::steady_clock::now().time_since_epoch().count();
        // Process id, clock and counter together keep names apart between parallel processes and
        // between objects of one process.
        path_ = std::filesystem::temp_directory_path() /
                ("tessary-app-" + std::to_string(::getpid()) + "-" + std::to_string(stamp) + "-" +
                 std::to_string(counter++));
        std::filesystem::create_directories(path_);
    }
    ~TempFolder() {
        // The error_code overload keeps a failed removal from throwing out of the destructor.
        std::error_code ec;
        std::filesystem::remove_all(path_, ec);
    }
    // A copy would remove the same folder a second time.
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    const std::filesystem::path& path() const { return path_; }

    void Write(const std::filesystem::path& relative, const std::string& data) const {
        std::ofstream(path_ / relative, std::ios::binary) << data;
    }
    std::string Read(const std::filesystem::path& relative) const {
        // A missing file reads as an empty string, just like an empty one.
        std::ifstream in(path_ / relative, std::ios::binary);
        std::ostringstream out;
        out << in.rdbuf();
        return out.str();
    }

private:
    std::filesystem::path path_;
};

}  // namespace tessary

/*
 * Gives tests a throwaway folder, byte-exact file access and a fixture that puts process-wide
 * script state back to a known point. A test joins relative paths to a TempDir with its /
 * operator, and WriteFile creates the folders in between. ReaderTest resets the reader, its hooks
 * and the pass word before loading its settings, and does so again afterwards. Because that state
 * is shared, such tests must not run at the same time in one process.
 */
#pragma once
// Shared helpers of the script module tests: temporary folders, files, and a clean LuaReader.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <nlohmann/json.hpp>
#include <random>
#include <string>
#include <vector>

#include "platform/settings/Settings.h"
#include "script/LuaCodeEncryData.h"
#include "script/LuaReader.h"
#include "script/ScriptTypes.h"

namespace tessary::test {

class TempDir {
public:
    TempDir() {
        std::random_device rd;
        path_ = (std::filesystem::temp_directory_path() /
                 ("tessary-script-" + std::to_string(rd()) + "-" + std::to_string(rd())))
                    .string();
        std::filesystem::create_directories(path_);
    }
    ~TempDir() {
        // The error_code overload keeps a failed removal from throwing out of the destructor.
        std::error_code ec;
        std::filesystem::remove_all(path_, ec);
    }
    // The object owns its folder: a copy would delete it while the other still uses it.
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const std::string& Path() const { return path_; }
    std::string operator/(const std::string& relative) const { return path_ + "/" + relative; }

private:
    std::string path_;
};

inline void WriteFile(const std::string& path, const std::string& content) {
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    // Binary mode keeps line ends as given, and existing content is replaced.
    std::ofstream(path, std::ios::binary) << content;
}

inline std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline std::vector<std::uint8_t> Bytes(std::string_view s) { return {s.begin(), s.end()}; }

// The pass string of the test content (a setting in a real client).
inline constexpr const char* kTestPass = "TestPass16Chars!";

// LuaReader is process-wide: every test starts from a clean reader and settings.
class ReaderTest : public ::testing::Test {
protected:
    ReaderTest() {
        RegisterScriptTypes();
        Reset();
        Settings::Current().Load(
            nlohmann::json{{"scripts", {{"rc4Pass", kTestPass}, {"supportFolder", "tsupport"}}}});
    }
    ~ReaderTest() override {
        Reset();
        Settings::Current().Load(nlohmann::json::object());
    }
    static void Reset() {
        LuaReader::Reset();
        LuaReader::SetHooks({});
        LuaCodeEncryData::SetPassWord({});
    }
};

}  // namespace tessary::test

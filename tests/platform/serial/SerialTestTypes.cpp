/*
 * Builds the common ground for the serial tests: two registered component types, fixture reading
 * and a scratch folder. RegisterSerialTestTypes hands the registry the platform's serial classes,
 * the Mood enum and both components, whose Reflect functions list the fields under their file
 * names. SerialFixture calls it from its constructor, so it runs again for each test.
 */
#include "SerialTestTypes.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <fstream>
#include <sstream>

#include "platform/reflect/ClassRegistry.h"
#include "platform/scene/SceneReflection.h"
#include "platform/scene/World.h"
#include "platform/serial/SerialTypes.h"

namespace tessary::testing {

void Probe::Reflect(ClassBuilder<Probe>& c) {
    c.Field("count", &Probe::count);
    c.Field("speed", &Probe::speed);
    c.Field("label", &Probe::label);
    c.Field("mood", &Probe::mood);
    c.Field("offset", &Probe::offset);
    c.Field("steps", &Probe::steps);
    c.Field("big", &Probe::big);
    c.Field("target", &Probe::target);
    c.Field("peer", &Probe::peer);
    c.Field("anchor", &Probe::anchor);
    c.Field("links", &Probe::links);
    c.Field("icon", &Probe::icon);
}

void Probe::Awake() {
    ++awakes;
    // Snapshots what the fields held when Awake ran. countAtAwake starts at -1, so 0 here would
    // mean Awake ran before the loaded count was set.
    countAtAwake = count;
    targetAtAwake = target;
    if (!label.empty()) foundAtAwake = world()->Find(label);
}

void Frame::Reflect(ClassBuilder<Frame>& c) {
    c.Field("size", &Frame::size);
    c.Field("pivot", &Frame::pivot);
}

void RegisterSerialTestTypes() {
    RegisterSerialClasses();
    ClassRegistry::Instance()
        .Enum<Mood>("Mood")
        .Value("Calm", Mood::Calm)
        .Value("Angry", Mood::Angry)
        .Value("Sleepy", Mood::Sleepy);
    RegisterComponent<Probe>();
    RegisterComponent<Frame>();
}

std::filesystem::path Fixture(const std::string& name) {
    return std::filesystem::path(TESSARY_SOURCE_DIR) / "tests/platform/serial/fixtures" / name;
}

std::string ReadFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

std::string ReadFixture(const std::string& name) { return ReadFile(Fixture(name)); }

TempDir::TempDir() {
    std::string pattern = (std::filesystem::temp_directory_path() / "tessary-serial-XXXXXX").string();
    // mkdtemp replaces the X characters in place, so it needs a writable buffer, and pattern then
    // holds the real folder name.
    if (!mkdtemp(pattern.data())) ADD_FAILURE() << "mkdtemp failed";
    path_ = pattern;
}

TempDir::~TempDir() {
    // With an error code, remove_all reports file system errors without throwing, which would end
    // the program from a destructor.
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
}

std::filesystem::path TempDir::Write(const std::string& name, const std::string& text) const {
    std::filesystem::path file = path_ / name;
    std::ofstream(file, std::ios::binary) << text;
    return file;
}

}  // namespace tessary::testing

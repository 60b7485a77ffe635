#pragma once
// Shared fixtures of the asset package tests: temporary folders, small source
// trees, content built with the real content builder, and a frame loop.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "platform/assetpkg/AssetPackageService.h"
#include "platform/assetpkg/BundleStream.h"
#include "platform/assetpkg/StreamingAssetsHelper.h"
#include "platform/assetpkg/pack/ContentBuilder.h"

namespace tessary::testing {

// The scrambling key of the test content (a setting in a real client).
inline constexpr const char* kTestKey = "Tsry";

class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const std::string& Path() const { return path_; }
    std::string operator/(const std::string& relative) const { return path_ + "/" + relative; }

private:
    std::string path_;
};

void WriteFile(const std::string& path, const std::string& content);
void WriteBytes(const std::string& path, const std::vector<uint8_t>& bytes);
std::string ReadFile(const std::string& path);

// A 2x2 RGBA PNG: red, green / blue, white (opaque).
std::vector<uint8_t> TinyPng();
// An Ogg Vorbis container with a valid identification header and `samples` at the last page.
std::vector<uint8_t> TinyOgg(int channels, int rate, uint64_t samples);

// A source tree with texts, bytes, a sprite, a template and data assets, and its pack
// configuration (package "Main", bundles "ui" [Base], "data" [Base], "maps" [map]).
struct SourceTree {
    std::string root;        // holds Assets/ and pack.json
    std::string configPath;  // root + "/pack.json"
};
SourceTree MakeSourceTree(const std::string& root);

// Packs `tree` as `version` into `repository` (and `builtin` when not empty); fails the test on error.
BuildReport Pack(const SourceTree& tree, const std::string& repository, const std::string& version,
                 const std::string& builtin = {});

// Starts the service with the given folders; Stop() destroys it (also done by the destructor).
class ServiceScope {
public:
    explicit ServiceScope(const AssetServiceSettings& settings);
    ~ServiceScope();
    ServiceScope(const ServiceScope&) = delete;
    ServiceScope& operator=(const ServiceScope&) = delete;
};

// One frame of the engine: the web results, then the package service.
void Frame();
// Runs frames until `done` holds (true) or `maxFrames` passed (false); sleeps a little per
// frame so worker threads make progress.
bool RunUntil(const std::function<bool()>& done, int maxFrames = 2000);
// Runs the operation to its end and returns whether it succeeded.
bool Await(const std::shared_ptr<AsyncOperationBase>& operation, int maxFrames = 2000);

// Creates package `name` and initialises it; fails the test when initialisation fails.
std::shared_ptr<AssetPackage> InitPackage(const std::string& name, const InitializeParameters& parameters);

}  // namespace tessary::testing

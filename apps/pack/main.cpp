// tessary-pack: builds a repository version of a content package from a
// source tree under Assets/ and a pack configuration (see docs/content.md).
#include <CLI/CLI.hpp>
#include <iostream>

#include "PackSteps.h"
#include "platform/assetpkg/pack/ContentBuilder.h"
#include "platform/assetpkg/pack/PackConfig.h"

// Loads the configuration, registers the pack steps, builds, then reports. The exit code is 1 when
// the configuration does not load or the build fails; warnings alone leave it at 0.
int main(int argc, char** argv) {
    using namespace tessary;
    CLI::App app{"Tessary content build: source assets -> repository version"};
    std::string configPath;
    BuildOptions options;
    bool quiet = false;
    app.add_option("--config", configPath, "pack configuration (JSON); Assets/ is found beside it")
        ->required();
    app.add_option("--out", options.repositoryDir,
                   "repository folder; the version is written to OUT/VERSION/")
        ->required();
    app.add_option("--version", options.version, "resource version: digits, optionally grouped by '-'")
        ->required();
    app.add_option("--builtin", options.builtinDir, "also write the built-in content folder here");
    app.add_option("--base-setting", options.baseSetting, "copy this setting file to OUT/base_setting.txt");
    app.add_flag("--force", options.force, "replace a version that is already published");
    app.add_flag("--quiet", quiet, "print only warnings and errors");
    app.set_version_flag("--tool-version", std::string("tessary-pack ") + TESSARY_VERSION);
    // Returns from main on a bad command line and after --help or --tool-version, so the required
    // options are set from here on.
    CLI11_PARSE(app, argc, argv);

    PackConfig config;
    std::string error;
    if (!PackConfig::Load(configPath, config, error)) {
        std::cerr << "tessary-pack: error: " << error << "\n";
        return 1;
    }
    ContentBuilder builder;
    // The steps have to be in the builder before Build() is called, and they are added in the
    // order in which they must run.
    RegisterPackSteps(builder);
    BuildReport report;
    const bool ok = builder.Build(config, options, report, error);
    // Printed before the result is looked at, so a failed build shows its warnings too, and
    // --quiet does not hide them. They go to stderr and stay out of the listing on stdout.
    for (const auto& warning : report.warnings) std::cerr << "tessary-pack: warning: " << warning << "\n";
    if (!ok) {
        std::cerr << "tessary-pack: error: " << error << "\n";
        return 1;
    }
    if (!quiet) {
        // Counted while listing the bundles: three bundles of which one was reused end in "3
        // bundle(s), 1 unchanged".
        size_t reused = 0;
        for (const auto& b : report.bundles) {
            reused += b.reused ? 1 : 0;
            std::cout << (b.reused ? "  unchanged " : "  new       ") << b.fileName << "  " << b.size
                      << " bytes, " << b.assetCount << " asset(s)" << (b.builtin ? ", built in" : "") << "\n";
        }
        std::cout << "package " << config.packageName << " version " << options.version << ": "
                  << report.bundles.size() << " bundle(s), " << reused << " unchanged, " << report.totalBytes
                  << " bytes -> " << options.repositoryDir << "/" << options.version << "/"
                  << report.manifestFileName << "\n";
    }
    return 0;
}

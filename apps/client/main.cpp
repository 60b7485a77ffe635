// tessary-client: the headless game client.
#include <CLI/CLI.hpp>

#include <iostream>

int main(int argc, char** argv) {
    CLI::App app{"Tessary headless game client"};
    bool version = false;
    app.add_flag("--version", version, "print the version and exit");
    CLI11_PARSE(app, argc, argv);
    if (version) {
        std::cout << "tessary-client " << TESSARY_VERSION << "\n";
        return 0;
    }
    std::cout << "tessary-client " << TESSARY_VERSION << ": nothing to run yet (try --version)\n";
    return 0;
}

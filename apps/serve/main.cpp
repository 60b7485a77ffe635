// tessary-serve: the development content repository over HTTP, on loopback only.
//
//   tessary-serve [--repo DIR] [--port P] [--fault SPEC]... [--game-port P] [--analytics-port P] [--verbose]
//
// Prints "listening on 127.0.0.1:<port>" once the repository accepts connections, "game server
// listening on 127.0.0.1:<port>" once the sample game server does (--game-port) and "analytics on
// 127.0.0.1:<port>" once the tracking receiver does (--analytics-port), then serves until SIGINT or
// SIGTERM. With --verbose, each
// request adds a line once its answer has ended, with the bytes sent.
#include <CLI/CLI.hpp>
#include <csignal>
#include <cstdio>
#include <iostream>
#include <string>
#include <vector>

#include "AnalyticsCollector.h"
#include "platform/log/Log.h"
#include "GameServer.h"
#include "platform/web/DevServer.h"

int main(int argc, char** argv) {
    using namespace tessary;
    CLI::App app{"Tessary development server: serves a content repository folder over HTTP on 127.0.0.1"};
    std::string repo;
    int port = 0;
    std::vector<std::string> faults;
    bool verbose = false;
    app.add_option("--repo", repo, "folder to serve")->check(CLI::ExistingDirectory);
    int gamePort = -1;
    app.add_option("--game-port", gamePort, "also run the sample game server on this port; 0 picks a free one")
        ->check(CLI::Range(0, 65535));
    app.add_option("--port", port, "port to listen on; 0 picks a free one")->check(CLI::Range(0, 65535));
    app.add_option("--fault", faults,
                   "inject a fault (repeatable): fail:<glob>:<K>, stall:<glob>:<seconds>[:<K>], "
                   "cut:<glob>:<bytes>, corrupt:<glob>");
    app.add_flag("--verbose", verbose, "print one line per request");
    int analyticsPort = -1;
    app.add_option("--analytics-port", analyticsPort,
                   "also receive tracking batches (POST /logbus) and answer IP lookups (GET /json/<ip>) on "
                   "this port; 0 picks a free one")
        ->check(CLI::Range(0, 65535));
    try {
        app.parse(argc, argv);
    } catch (const CLI::ParseError& e) {
        if (e.get_exit_code() == 0) return app.exit(e);  // --help
        std::cerr << "tessary-serve: " << e.what() << " (see --help)\n";
        return 2;
    }
    if (repo.empty() && gamePort < 0 && analyticsPort < 0) {
        std::cerr << "tessary-serve: --repo is required (or --game-port or --analytics-port alone) (see --help)\n";
        return 2;
    }

    DevServer server(repo);
    for (const std::string& spec : faults) {
        std::string error;
        if (!server.AddFault(spec, error)) {
            std::cerr << "tessary-serve: " << error << "\n";
            return 2;
        }
    }
    if (verbose) {
        // One line per request once its answer has ended, with the body bytes that really went
        // out: "GET /1/x.bundle Range bytes=0- -> 206 (5000 of 20000 bytes sent)" when a cut
        // fault or the client stopped the body, "-> 200 (20000 bytes)" when all of it was sent.
        server.SetRequestLogger([](const DevServer::RequestRecord& r) {
            std::string range = r.range.empty() ? "" : " Range " + r.range;
            if (r.sentBytes == r.bodyBytes) {
                Log::InfoF("{0} /{1}{2} -> {3} ({4} bytes)", r.method, r.path, range, r.status, r.bodyBytes);
            } else {
                Log::InfoF("{0} /{1}{2} -> {3} ({4} of {5} bytes sent)", r.method, r.path, range, r.status,
                           r.sentBytes, r.bodyBytes);
            }
        });
    }

    // Block the stop signals before any server thread exists, so only sigwait below sees them.
    sigset_t signals;
    sigemptyset(&signals);
    sigaddset(&signals, SIGINT);
    sigaddset(&signals, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &signals, nullptr);

    std::string error;
    if (!repo.empty()) {
        if (!server.Start(port, error)) {
            std::cerr << "tessary-serve: " << error << "\n";
            return 1;
        }
        std::printf("listening on 127.0.0.1:%d\n", server.Port());
        std::fflush(stdout);
    }
    GameServer game;
    if (gamePort >= 0) {
        game.SetVerbose(verbose);
        if (!game.Start(gamePort, error)) {
            std::cerr << "tessary-serve: " << error << "\n";
            return 1;
        }
        std::printf("game server listening on 127.0.0.1:%d\n", game.Port());
        std::fflush(stdout);
    }
    AnalyticsCollector analytics([](const std::string& line) { Log::Info(line); });
    if (analyticsPort >= 0) {
        if (!analytics.Start(analyticsPort, error)) {
            std::cerr << "tessary-serve: --analytics-port: " << error << "\n";
            game.Stop();
            server.Stop();
            return 1;
        }
        std::printf("analytics on 127.0.0.1:%d\n", analytics.Port());
        std::fflush(stdout);
    }

    int received = 0;
    sigwait(&signals, &received);
    analytics.Stop();
    game.Stop();
    server.Stop();
    return 0;
}

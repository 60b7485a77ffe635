#pragma once
// The development stand-ins of two outside services, on loopback, for the demo and the tests:
//
//   POST /logbus        the analytics receiver: takes a batch {"appId": ..., "events": [...]} and
//                       reports each event as one line; 400 for a body that is not such a batch
//   GET  /json[/<ip>]   the IP location service: a fixed sample location of this machine, with
//                       "query" set to <ip> (or 127.0.0.1)
//
// Lines are handed to the line sink (tessary-serve prints them), from a server thread:
//   analytics <appId>: track enter {"inner_version":"1"} (id 3fa1..., device 9c0e...)
#include <functional>
#include <memory>
#include <string>

namespace tessary {

class AnalyticsCollector {
public:
    explicit AnalyticsCollector(std::function<void(const std::string&)> lineSink);
    ~AnalyticsCollector();  // Stop()
    AnalyticsCollector(const AnalyticsCollector&) = delete;
    AnalyticsCollector& operator=(const AnalyticsCollector&) = delete;

    // Binds 127.0.0.1:`port` (0: any free port) and serves on a background thread.
    bool Start(int port, std::string& error);
    void Stop();
    int Port() const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace tessary

#pragma once
// The event records of the direct-download worker: a queued request (ThreadEvent), a notification
// back to the main thread (NotiData) and the notification names (NotiConst).
#include <any>
#include <cstdint>
#include <string>
#include <vector>

namespace tessary {

struct ThreadEvent {
    std::string Key;
    std::vector<std::any> evParams;
};

struct NotiData {
    NotiData(std::string name, std::any param, std::int32_t progress)
        : evName(std::move(name)), evParam(std::move(param)), percent(progress) {}
    std::string evName;
    std::any evParam;
    std::int32_t percent = 0;
};

struct NotiConst {
    static constexpr const char* UPDATE_MESSAGE = "UPDATE_MESSAGE";
    static constexpr const char* UPDATE_EXTRACT = "UPDATE_EXTRACT";
    static constexpr const char* UPDATE_DOWNLOAD = "UPDATE_DOWNLOAD";
};

}  // namespace tessary

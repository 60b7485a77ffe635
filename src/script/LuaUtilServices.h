#pragma once
// The services family of native.LuaUtil: logging gated by LuaUtil::enableLog, time, MD5 hashes, the
// operator log files, the resource folder of an asset type and the localised text table.
//
// Two of them belong to subsystems above the script bridge: they register the function that does
// the work (resourceFolderOf by the asset subsystem, readLanguageTable by the boot subsystem); until
// then the call fails with a clear error.
#include <cstdint>
#include <functional>
#include <string>

#include "platform/script/LuaTable.h"

namespace tessary {

struct LuaUtilServices {
    static inline std::function<std::string(int)> resourceFolderOf;
    static inline std::function<void(const LuaTable&)> readLanguageTable;

    static std::int64_t GetUnixTime();
    static double GetTodayLastTime();
    static std::string md5(const std::string& source);
    // Throws std::runtime_error("md5file() fail, error:" + reason).
    static std::string md5file(const std::string& file);
    // Writes msg into <writable data folder>/gmlog/chouka<local date and time>.txt, truncating it
    // (a failure is logged).
    static void WriteMsg(const std::string& msg);
    static std::string GetResByType(int assetType);
    static void ReadLuaData(const LuaTable& table);
};

// The log file name for a local time: "chouka" + "YYYY_MM_DD_HH_MM_SS" + ".txt".
std::string OperatorLogFileName(int year, int month, int day, int hour, int minute, int second);

// Adds the family to native.LuaUtil.
void RegisterLuaUtilServices();

}  // namespace tessary

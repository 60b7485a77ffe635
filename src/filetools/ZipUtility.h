#pragma once
// Blocking zip and unzip of files, directories, byte arrays and streams, with overridable hooks.
//
// Unzipping treats the archive as hostile: every entry name is checked before anything is
// written (no absolute names, drive letters or ".." leaving the output folder, "\" counted as a
// separator), links are refused, and an archive whose entries exceed the size limits or
// decompress more than `maxRatio` times their packed size is refused as a bomb. Every zip and
// unzip call reports OnFinished exactly once.
#include <cstdint>
#include <ctime>
#include <istream>
#include <span>
#include <string>
#include <vector>

namespace tessary {

class ZipUtility {
public:
    struct ZipEntry {
        std::string name;
        std::time_t time = 0;
        uint64_t size = 0;
        bool isDirectory = false;
        friend bool operator==(const ZipEntry&, const ZipEntry&) = default;
    };

    class ZipCallback {
    public:
        virtual ~ZipCallback() = default;
        virtual bool OnPreZip(const ZipEntry& _entry) {
            (void)_entry;
            return true;
        }
        virtual void OnPostZip(const ZipEntry& _entry) { (void)_entry; }
        virtual void OnFinished(bool _result) { (void)_result; }
    };

    class UnzipCallback {
    public:
        virtual ~UnzipCallback() = default;
        virtual bool OnPreUnzip(const ZipEntry& _entry) {
            (void)_entry;
            return true;
        }
        virtual void OnPostUnzip(const ZipEntry& _entry) { (void)_entry; }
        virtual void OnFinished(bool _result) { (void)_result; }
        virtual void OnPostProcess(float process, const std::string& filename) {
            (void)process;
            (void)filename;
        }
    };

    struct Limits {
        uint64_t maxEntrySize = 1ull << 30;  // one entry, unpacked
        uint64_t maxTotalSize = 4ull << 30;  // all entries together, unpacked
        uint64_t maxRatio = 1000;            // unpacked : packed, per entry
    };
    static Limits GetLimits();
    static void SetLimits(const Limits& limits);

    // Null or empty array / empty output path: OnFinished(false), false.
    static bool Zip(const std::vector<std::string>* _fileOrDirectoryArray, const std::string& _outputPathName,
                    const std::string& _password, ZipCallback* _zipCallback);

    static bool UnzipFile(const std::string& _filePathName, const std::string& _outputPath,
                          const std::string& _password, UnzipCallback* _unzipCallback);
    static bool UnzipFile(const std::vector<uint8_t>* _fileBytes, const std::string& _outputPath,
                          const std::string& _password, UnzipCallback* _unzipCallback);
    static bool UnzipFile(std::istream* _inputStream, const std::string& _outputPath,
                          const std::string& _password, UnzipCallback* _unzipCallback);
};

}  // namespace tessary

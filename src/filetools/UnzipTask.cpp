/*
 * Unpacks a zip archive into a folder, one block per frame, so that a large archive does not stall
 * the program. UnzipWithPath checks its paths and starts UnzipFileWith on the host; UnzipWith
 * takes a stream and collects it in memory first. Both open a ZipReader and pass it to
 * UnzipOpened, which checks the whole entry list before it creates anything and then writes the
 * entries in archive order. A task that runs to its end reports once through sucessFunc; after a
 * failure, entries completed earlier stay on disk.
 */
#include "filetools/UnzipTask.h"

#include <filesystem>
#include <fstream>
#include <system_error>
#include <vector>

#include "filetools/ArchiveCheck.h"
#include "platform/log/Log.h"
#include "platform/tasks/Waits.h"
#include "platform/zip/ZipEntryName.h"
#include "platform/zip/ZipReader.h"

namespace fs = std::filesystem;

namespace tessary {
namespace {

const char* const kTag = "[ZipManager.UnzipWith]: ";

// Failures are logged here, so callers pass the reason along and need no log line of their own;
// sucessFunc may be empty.
void Report(const UnzipSucess& sucessFunc, bool ok, const std::string& error) {
    if (!ok) Log::Error(kTag + error);
    if (sucessFunc) sucessFunc(ok);
}

// The common body once the reader is open; `archiveLength` is the archive's size in bytes.
Task UnzipOpened(std::shared_ptr<ZipReader> reader, uint64_t archiveLength, std::string outputPath,
                 UnzipSucess sucessFunc, UnzipProgress callback) {
    std::string error;
    const ZipUtility::Limits limits = ZipUtility::GetLimits();
    if (!CheckArchive(reader->Entries(), limits, error)) co_return Report(sucessFunc, false, error);
    std::error_code ec;
    const fs::path root(outputPath);
    fs::create_directories(root, ec);
    if (ec) co_return Report(sucessFunc, false, outputPath + ": " + ec.message());
    // Never zero, because the progress fraction is divided by it.
    const float total = archiveLength ? static_cast<float>(archiveLength) : 1.0f;
    std::vector<char> buffer(kUnzipTaskBlock);
    uint64_t passed = 0;  // packed bytes of the entries already unpacked
    for (size_t i = 0; i < reader->Entries().size(); ++i) {
        const ZipEntryInfo info = reader->Entries()[i];
        if (info.name.empty()) continue;
        const std::string relative = CheckZipEntryName(info.name).relative;
        const fs::path target = root / relative;
        if (relative.empty() || info.isDirectory) {
            if (!relative.empty()) fs::create_directories(target, ec);
            if (ec) co_return Report(sucessFunc, false, target.string() + ": " + ec.message());
            passed += info.compressedSize;
            continue;
        }
        // An archive need not list its folders as entries, so the parent is created for each file.
        fs::create_directories(target.parent_path(), ec);
        if (ec) co_return Report(sucessFunc, false, target.parent_path().string() + ": " + ec.message());
        // Opening a link for writing would change the file it points to, which may be outside the
        // output folder.
        if (fs::is_directory(target, ec) || fs::is_symlink(target, ec)) {
            co_return Report(sucessFunc, false, "cannot write over a directory or link: " + target.string());
        }
        std::ofstream out(target, std::ios::binary | std::ios::trunc);
        if (!out) co_return Report(sucessFunc, false, "cannot create " + target.string());
        // From here on a failure only sets `ok` and `error`, so that all of them go through the
        // same close and removal below.
        bool ok = reader->OpenEntry(i, error);
        uint64_t written = 0;
        while (ok) {
            const int64_t n = reader->ReadOpenEntry(buffer.data(), buffer.size(), error);
            if (n < 0) {
                ok = false;
                break;
            }
            if (n == 0) {
                // The end of the data is not yet success: closing the entry can still fail it.
                ok = reader->CloseEntry(error);
                break;
            }
            // Counted and compared before the write, so surplus data does not reach the disk. With
            // 100 bytes declared and two reads of 60, the second makes 120 and stops the entry.
            written += static_cast<uint64_t>(n);
            // The declared size was checked; the data must not grow past it.
            if (written > info.size) {
                error = "entry unpacks to more than its declared size: " + info.name;
                ok = false;
                break;
            }
            out.write(buffer.data(), n);
            if (!out) {
                error = "cannot write " + target.string();
                ok = false;
                break;
            }
            if (callback) {
                const double share =
                    info.size ? static_cast<double>(written) / static_cast<double>(info.size) : 1.0;
                // Progress is measured in packed bytes. In a 1000-byte archive with 300 passed, an
                // entry of 400 packed bytes that is half written gives (300 + 200) / 1000 = 0.5.
                // Archive headers belong to the total but not to any entry, so the last value
                // stays a little below 1.
                const double position =
                    static_cast<double>(passed) + share * static_cast<double>(info.compressedSize);
                callback(static_cast<float>(position / total));
            }
            // One block per frame: an entry of ten blocks takes at least ten frames, so the block
            // size and the frame rate together limit the speed.
            co_await EndOfFrame{};
        }
        // Closing flushes the stream, so a full disk may show only now; the state is therefore
        // tested again afterwards. The file also has to be closed before it can be removed on
        // Windows.
        out.close();
        if (ok && !out) {
            error = "cannot write " + target.string();
            ok = false;
        }
        if (!ok) {
            fs::remove(target, ec);  // a partial entry is of no use to anyone
            reader->Close();
            co_return Report(sucessFunc, false, error);
        }
        passed += info.compressedSize;
    }
    reader->Close();
    Report(sucessFunc, true, "");
}

}  // namespace

// The parameters are values because the coroutine outlives the call that created it.
Task UnzipWith(std::shared_ptr<std::istream> inputStream, std::string outputPath, UnzipSucess sucessFunc,
               UnzipProgress callback, std::string password) {
    if (!inputStream || outputPath.empty())
        co_return Report(sucessFunc, false, "no archive stream or output path");
    const uint64_t cap = ZipUtility::GetLimits().maxTotalSize;
    std::string bytes;
    std::vector<char> block(65536);
    // A short last read sets the end and fail bits, but gcount still tells how much arrived:
    // 100000 bytes come as 65536 and then 34464. The size test follows each block, so memory
    // exceeds the cap by one block at most.
    while (*inputStream) {
        inputStream->read(block.data(), static_cast<std::streamsize>(block.size()));
        bytes.append(block.data(), static_cast<size_t>(inputStream->gcount()));
        if (bytes.size() > cap) co_return Report(sucessFunc, false, "archive larger than the size limit");
    }
    // The loop ends in the same way at the end of the stream and on a read error; only bad() tells
    // them apart.
    if (inputStream->bad()) co_return Report(sucessFunc, false, "cannot read the archive stream");
    auto reader = std::make_shared<ZipReader>();
    std::string error;
    if (!reader->OpenBytes(bytes, error)) co_return Report(sucessFunc, false, error);
    reader->SetPassword(password);
    const uint64_t length = bytes.size();
    // Emptied after its length is taken; otherwise the buffer would stay in the coroutine frame
    // until the last entry is written.
    bytes = std::string();
    co_await UnzipOpened(std::move(reader), length, std::move(outputPath), std::move(sucessFunc),
                         std::move(callback));
}

Task UnzipFileWith(std::string filename, std::string outputPath, UnzipSucess sucessFunc,
                   UnzipProgress callback, std::string password) {
    auto reader = std::make_shared<ZipReader>();
    std::string error;
    if (!reader->OpenFile(filename, error)) co_return Report(sucessFunc, false, error);
    reader->SetPassword(password);
    std::error_code ec;
    const uint64_t length = fs::file_size(filename, ec);
    // The length serves only the progress fraction, so a failed size query does not stop the
    // unpacking.
    co_await UnzipOpened(std::move(reader), ec ? 0 : length, std::move(outputPath), std::move(sucessFunc),
                         std::move(callback));
}

void UnzipWithPath(Behaviour& host, const std::string& filename, const std::string& outputPath,
                   UnzipSucess sucessFunc, UnzipProgress callback) {
    // These early failures call sucessFunc before UnzipWithPath returns, so a caller must be ready
    // for the answer during the call itself.
    if (filename.empty() || outputPath.empty()) {
        if (sucessFunc) sucessFunc(false);
        return;
    }
    std::error_code ec;
    if (!fs::is_regular_file(filename, ec)) {
        Report(sucessFunc, false, "cannot open " + filename);
        return;
    }
    // The archive is read from the file itself (the library seeks in it), not copied into memory.
    host.StartCoroutine(UnzipFileWith(filename, outputPath, std::move(sucessFunc), std::move(callback), ""));
}

}  // namespace tessary

/*
 * Packs files and directories into an archive, and unpacks archives from a path, a byte array or a
 * stream, all within the calling thread. The unzip overloads differ only in how they open a
 * ZipReader; they meet in UnzipOpened, which checks the whole archive and then writes entry by
 * entry, and leave through Finish, which logs and reports the result. Packing walks the given
 * items recursively, with ZipFile and ZipDirectory sharing one writer through ZipContext. The size
 * limits are the only state that outlasts a call, and a mutex guards them.
 */
#include "filetools/ZipUtility.h"

#include <algorithm>
#include <atomic>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <mutex>
#include <system_error>

#include "filetools/ArchiveCheck.h"
#include "platform/log/Log.h"
#include "platform/zip/ZipEntryName.h"
#include "platform/zip/ZipReader.h"
#include "platform/zip/ZipWriter.h"

namespace fs = std::filesystem;

namespace tessary {
namespace {

// Guards gLimits, which is three separate numbers: without the lock a reader could see a mix of
// old and new limits.
std::mutex gLimitsMutex;
ZipUtility::Limits gLimits;

constexpr size_t kUnzipBlock = 1024;
const char* const kUnzipProcessText = "资源解压中..";
const char* const kUnzipTag = "[ZipUtility.UnzipFile]: ";

// True for empty text as well as for spaces. The parameter is unsigned char because isspace is
// undefined for negative values, which the bytes of UTF-8 names would be as plain char.
bool IsBlank(const std::string& text) {
    return std::all_of(text.begin(), text.end(), [](unsigned char c) { return std::isspace(c); });
}

// An empty parent adds no slash, so top-level names stay relative: ("", "a") gives "a" and ("a",
// "b") gives "a/b".
std::string Combine(const std::string& parent, const std::string& name) {
    return parent.empty() ? name : parent + "/" + name;
}

ZipUtility::ZipEntry ToEntry(const ZipEntryInfo& info) {
    return {info.name, info.time, info.size, info.isDirectory};
}

// Writes one file entry to `target`, replacing an existing file. On failure `error` holds the
// reason, and a file that was already opened is removed again. The caller must have checked the
// entry name first, because the path is used here as given.
bool UnzipEntry(ZipReader& reader, size_t index, const fs::path& target, const ZipUtility::Limits& limits,
                ZipUtility::UnzipCallback* callback, std::string& error) {
    const ZipEntryInfo& info = reader.Entries()[index];
    std::error_code ec;
    // Archives need not list a folder before the files in it, so the parent is created for each
    // file.
    fs::create_directories(target.parent_path(), ec);
    if (ec) {
        error = target.parent_path().string() + ": " + ec.message();
        return false;
    }
    // is_directory follows links, so it also catches a link to a folder; is_symlink catches the
    // others. Opening a link for writing would truncate the file it points to, perhaps outside the
    // output folder. A target that does not exist yet passes both tests.
    if (fs::is_directory(target, ec) || fs::is_symlink(target, ec)) {
        error = "cannot write over a directory or link: " + target.string();
        return false;
    }
    std::ofstream out(target, std::ios::binary | std::ios::trunc);
    if (!out) {
        error = "cannot create " + target.string();
        return false;
    }
    uint64_t written = 0;
    // An entry declared as 0 bytes allows 0, so its first byte of data fails the read.
    const uint64_t allowed = std::min(info.size, limits.maxEntrySize);
    const bool ok = reader.ReadEntry(
        index, kUnzipBlock,
        [&](const char* data, size_t size, std::string& sinkError) {
            // Counted before the write, so the block that crosses the limit never reaches the
            // file.
            written += size;
            // The declared size was checked; the data must not grow past it.
            if (written > allowed) {
                sinkError = "entry unpacks to more than its declared size: " + info.name;
                return false;
            }
            out.write(data, static_cast<std::streamsize>(size));
            if (!out) {
                sinkError = "cannot write " + target.string();
                return false;
            }
            if (callback) {
                // Progress is per entry, not per archive: 2500 bytes arriving in full blocks
                // report about 0.41, 0.82 and 1. The test for zero avoids a division by zero.
                const float process =
                    info.size ? static_cast<float>(written) / static_cast<float>(info.size) : 1.0f;
                callback->OnPostProcess(process, kUnzipProcessText);
            }
            return true;
        },
        error);
    // Closing flushes the last buffered bytes, so a full disk may show only now; `out` is
    // therefore tested again after it. The file must also be closed before the removal below,
    // since Windows does not delete a file held open this way.
    out.close();
    if (!ok || !out) {
        // Set only when the read succeeded, so that a more exact reason from the reader or the
        // sink is kept.
        if (ok) error = "cannot write " + target.string();
        fs::remove(target, ec);  // a partial entry is of no use to anyone
        return false;
    }
    return true;
}

// Unpacks an opened archive in directory order. The first failing entry ends the run; entries
// written before it stay on disk.
bool UnzipOpened(ZipReader& reader, const std::string& outputPath, ZipUtility::UnzipCallback* callback,
                 std::string& error) {
    // One copy serves the whole run, so a SetLimits call from another thread cannot change the
    // rules between the check and the writing.
    const ZipUtility::Limits limits = ZipUtility::GetLimits();
    // Comes before the output folder is created, so a refused archive leaves nothing behind.
    if (!CheckArchive(reader.Entries(), limits, error)) return false;
    std::error_code ec;
    const fs::path root(outputPath);
    fs::create_directories(root, ec);
    if (ec) {
        error = outputPath + ": " + ec.message();
        return false;
    }
    for (size_t i = 0; i < reader.Entries().size(); ++i) {
        const ZipEntryInfo& info = reader.Entries()[i];
        if (info.name.empty()) continue;
        const ZipUtility::ZipEntry entry = ToEntry(info);
        // A false answer skips this entry alone, without OnPostUnzip and without failing the
        // archive.
        if (callback && !callback->OnPreUnzip(entry)) continue;
        // The path is built from the checked relative form, not from the raw name in the archive.
        const std::string relative = CheckZipEntryName(info.name).relative;
        if (relative.empty()) continue;  // "./" and the like name the output folder itself
        const fs::path target = root / relative;
        if (info.isDirectory) {
            fs::create_directories(target, ec);
            if (ec) {
                error = target.string() + ": " + ec.message();
                return false;
            }
        } else if (!UnzipEntry(reader, i, target, limits, callback, error)) {
            return false;
        }
        if (callback) callback->OnPostUnzip(entry);
    }
    return true;
}

// The common exit of the unzip calls. An empty `error` means failure without a log line, which is
// how missing arguments are reported.
bool Finish(bool ok, const std::string& error, ZipUtility::UnzipCallback* callback) {
    if (!ok && !error.empty()) Log::Error(kUnzipTag + error);
    if (callback) callback->OnFinished(ok);
    return ok;
}

// `bytes` is only a view, so its owner must stay alive until this returns; both callers hold the
// data for the whole call.
bool UnzipBytes(std::string_view bytes, const std::string& outputPath, const std::string& password,
                ZipUtility::UnzipCallback* callback) {
    ZipReader reader;
    std::string error;
    if (!reader.OpenBytes(bytes, error)) return Finish(false, error, callback);
    reader.SetPassword(password);
    const bool ok = UnzipOpened(reader, outputPath, callback, error);
    return Finish(ok, error, callback);
}

// ---- packing ----

struct ZipContext {
    ZipWriter& writer;
    ZipUtility::ZipCallback* callback;
};

// Packs one file, read into memory in full. A veto by OnPreZip returns true, because a skipped
// file is not an error. With the parent "a/b", the file "/x/c.txt" becomes "a/b/c.txt".
bool ZipFile(const fs::path& file, const std::string& parentRel, ZipContext& ctx) {
    ZipUtility::ZipEntry entry;
    const std::string fileName = file.filename().string();
    entry.name = IsBlank(parentRel) ? fileName : parentRel + "/" + fileName;
    // The time of packing, not the file's own modification time.
    entry.time = std::time(nullptr);
    if (ctx.callback && !ctx.callback->OnPreZip(entry)) return true;
    std::ifstream in(file, std::ios::binary);
    std::string bytes;
    std::string error;
    if (in) bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    // A file that could not be opened has the fail bit without the end-of-file bit and is caught
    // here; an empty file passes.
    if (!in && !in.eof()) {
        Log::Error("[ZipUtility.ZipFile]: cannot read " + file.string());
        return false;
    }
    // Known only after reading, so OnPreZip sees a size of 0 and OnPostZip the real one.
    entry.size = bytes.size();
    if (!ctx.writer.AddFile(entry.name, bytes, entry.time, error)) {
        Log::Error("[ZipUtility.ZipFile]: " + error);
        return false;
    }
    if (ctx.callback) ctx.callback->OnPostZip(entry);
    return true;
}

// Packs a directory as its own entry, then its files, then its subdirectories, so even an empty
// directory appears in the archive.
bool ZipDirectory(const fs::path& dir, const std::string& parentRel, ZipContext& ctx) {
    const std::string rel = Combine(parentRel, dir.filename().string());
    // The trailing slash is how zip marks a directory: packing "/x/b" under "a" adds "a/b/".
    ZipUtility::ZipEntry entry{rel + "/", std::time(nullptr), 0, true};
    // Refusing the directory skips everything below it, since the walk has not started yet.
    if (ctx.callback && !ctx.callback->OnPreZip(entry)) return true;
    std::string error;
    if (!ctx.writer.AddDirectory(entry.name, entry.time, error)) {
        Log::Error("[ZipUtility.ZipDirectory]: " + error);
        return false;
    }
    std::vector<fs::path> files, dirs;
    std::error_code ec;
    for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
        if (it->is_symlink(ec)) continue;  // links are not followed out of the tree
        if (it->is_directory(ec))
            dirs.push_back(it->path());
        else if (it->is_regular_file(ec))
            files.push_back(it->path());
    }
    // A listing that broke off fails too, for the same reason as an unreadable file.
    if (ec) {
        Log::Error("[ZipUtility.ZipDirectory]: " + dir.string() + ": " + ec.message());
        return false;
    }
    // The file system lists names in no fixed order; sorting makes the order of entries
    // repeatable.
    std::sort(files.begin(), files.end());
    std::sort(dirs.begin(), dirs.end());
    // A file that cannot be packed fails the directory: an archive silently missing files would
    // be reported as a success.
    for (const fs::path& f : files) {
        if (!ZipFile(f, rel, ctx)) return false;
    }
    for (const fs::path& d : dirs) {
        if (!ZipDirectory(d, rel, ctx)) return false;
    }
    // Comes after the whole subtree, so the calls for nested directories close from the inside
    // out.
    if (ctx.callback) ctx.callback->OnPostZip(entry);
    return true;
}

}  // namespace

// Returns a copy, so the caller can use it without holding the lock.
ZipUtility::Limits ZipUtility::GetLimits() {
    std::lock_guard lock(gLimitsMutex);
    return gLimits;
}

void ZipUtility::SetLimits(const Limits& limits) {
    std::lock_guard lock(gLimitsMutex);
    gLimits = limits;
}

bool ZipUtility::Zip(const std::vector<std::string>* _fileOrDirectoryArray,
                     const std::string& _outputPathName, const std::string& _password,
                     ZipCallback* _zipCallback) {
    // Each return below goes through this, which keeps OnFinished to one call per Zip.
    auto finish = [&](bool ok) {
        if (_zipCallback) _zipCallback->OnFinished(ok);
        return ok;
    };
    if (!_fileOrDirectoryArray || _outputPathName.empty()) return finish(false);
    ZipWriter writer;
    std::string error;
    if (!writer.Create(_outputPathName, error)) {
        Log::Error("[ZipUtility.Zip]: " + error);
        return finish(false);
    }
    writer.SetCompressionLevel(6);
    writer.SetPassword(_password);
    ZipContext ctx{writer, _zipCallback};
    for (const std::string& item : *_fileOrDirectoryArray) {
        std::error_code ec;
        fs::path path(item);
        // "dir/" names the directory itself.
        if (!path.has_filename()) path = path.parent_path();
        bool ok = false;
        // These tests follow links, so a link given as an item is packed as what it points to,
        // unlike links found inside a directory. Each item starts with an empty parent: "a/x.txt"
        // and "b/x.txt" both become "x.txt".
        if (fs::is_directory(path, ec))
            ok = ZipDirectory(path, "", ctx);
        else if (fs::is_regular_file(path, ec))
            ok = ZipFile(path, "", ctx);
        else
            Log::Error("[ZipUtility.Zip]: neither a file nor a directory: " + item);
        if (!ok) {
            writer.Discard();  // nothing was written to the output path yet
            return finish(false);
        }
    }
    if (!writer.Finish(error)) {
        Log::Error("[ZipUtility.Zip]: " + error);
        std::error_code ec;
        // A failed Finish may already have begun the output file, so the path is cleared.
        fs::remove(_outputPathName, ec);
        return finish(false);
    }
    return finish(true);
}

bool ZipUtility::UnzipFile(const std::string& _filePathName, const std::string& _outputPath,
                           const std::string& _password, UnzipCallback* _unzipCallback) {
    if (_filePathName.empty() || _outputPath.empty()) return Finish(false, "", _unzipCallback);
    ZipReader reader;
    std::string error;
    if (!reader.OpenFile(_filePathName, error)) return Finish(false, error, _unzipCallback);
    reader.SetPassword(_password);
    const bool ok = UnzipOpened(reader, _outputPath, _unzipCallback, error);
    return Finish(ok, error, _unzipCallback);
}

bool ZipUtility::UnzipFile(const std::vector<uint8_t>* _fileBytes, const std::string& _outputPath,
                           const std::string& _password, UnzipCallback* _unzipCallback) {
    // An empty array is not refused here; it goes on to the reader as zero bytes.
    if (!_fileBytes || _outputPath.empty()) return Finish(false, "", _unzipCallback);
    const std::string_view bytes(reinterpret_cast<const char*>(_fileBytes->data()), _fileBytes->size());
    return UnzipBytes(bytes, _outputPath, _password, _unzipCallback);
}

bool ZipUtility::UnzipFile(std::istream* _inputStream, const std::string& _outputPath,
                           const std::string& _password, UnzipCallback* _unzipCallback) {
    if (!_inputStream || _outputPath.empty()) return Finish(false, "", _unzipCallback);
    // The archive directory sits at the end, so the stream is read whole (bounded by the limits).
    const uint64_t cap = GetLimits().maxTotalSize;
    // The limit is tested after each block, so at most 65536 bytes beyond it are ever held.
    std::string bytes;
    char block[65536];
    while (*_inputStream) {
        _inputStream->read(block, sizeof block);
        // The last read usually comes up short and sets the fail bit, yet gcount still tells how
        // much arrived: 70000 bytes come as 65536 and then 4464.
        bytes.append(block, static_cast<size_t>(_inputStream->gcount()));
        if (bytes.size() > cap) return Finish(false, "archive larger than the size limit", _unzipCallback);
    }
    // Only the bad bit means a read error; the end-of-file and fail bits are the normal end of the
    // loop.
    if (_inputStream->bad()) return Finish(false, "cannot read the archive stream", _unzipCallback);
    return UnzipBytes(bytes, _outputPath, _password, _unzipCallback);
}

}  // namespace tessary

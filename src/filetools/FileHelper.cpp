/*
 * Builds and parses a binary index of a folder tree, indents JSON text, and walks trees to delete
 * or collect files. The writer assembles the index in memory with the Put helpers, and the reader
 * takes the same fields back through a cursor that keeps the error text, so a change of layout
 * must be made on both sides. ParseBinFiles hands its error to the caller, while GetBinFiles wraps
 * it, logs the error and returns an empty list. The functions keep no state between calls.
 */
#include "filetools/FileHelper.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "platform/log/Log.h"
#include "platform/zip/ZipEntryName.h"
#include "script/LuaUtilServices.h"

namespace fs = std::filesystem;

namespace tessary {
namespace {

constexpr const char* kIndexName = "files";

// Seven bits go into each length byte, lowest group first, with the high bit set while more
// follow: 300 becomes 0xAC 0x02. The do-while still writes one zero byte for an empty string,
// which the reader needs.
void PutString(std::string& out, const std::string& text) {
    uint64_t n = text.size();
    do {
        uint8_t byte = n & 0x7f;
        n >>= 7;
        if (n) byte |= 0x80;
        out.push_back(static_cast<char>(byte));
    } while (n);
    out += text;
}

// Shifting an unsigned copy gives the same bytes on any host and for negative values: 258 as int32
// is 02 01 00 00.
template <class T>
void PutLittle(std::string& out, T value) {
    const auto bits = static_cast<std::make_unsigned_t<T>>(value);
    for (size_t i = 0; i < sizeof(T); ++i) out.push_back(static_cast<char>((bits >> (8 * i)) & 0xff));
}

// A cursor over borrowed bytes, which must outlive it. `at` never passes the end, so `bytes.size()
// - at` cannot wrap. After a false result the position may be in the middle of a field, so the
// caller has to stop reading.
struct IndexReader {
    std::string_view bytes;
    size_t at = 0;
    std::string error;

    template <class T>
    bool Little(T& value) {
        if (bytes.size() - at < sizeof(T)) return Bad("index ends inside a number");
        std::make_unsigned_t<T> bits = 0;
        for (size_t i = 0; i < sizeof(T); ++i)
            bits |= static_cast<std::make_unsigned_t<T>>(static_cast<uint8_t>(bytes[at + i])) << (8 * i);
        at += sizeof(T);
        value = static_cast<T>(bits);
        return true;
    }
    bool String(std::string& out) {
        uint64_t length = 0;
        for (int shift = 0;; shift += 7) {
            // Shifts 0, 7, 14, 21 and 28 allow five length bytes; a sixth is refused, which also
            // keeps the shift below the width of `length`.
            if (shift > 28) return Bad("string length longer than 32 bits");
            if (at >= bytes.size()) return Bad("index ends inside a string length");
            const auto byte = static_cast<uint8_t>(bytes[at++]);
            length |= static_cast<uint64_t>(byte & 0x7f) << shift;
            if (!(byte & 0x80)) break;
        }
        // Has to come before substr, which silently shortens a count that is too long: a cut
        // string would be accepted and `at` would run past the end.
        if (length > bytes.size() - at) return Bad("string longer than the index");
        out.assign(bytes.substr(at, length));
        at += length;
        return true;
    }
    bool Bad(const char* why) {
        error = std::string(why) + " at byte " + std::to_string(at);
        return false;
    }
};

}  // namespace

void FileHelper::BuildIndexFile(const std::string& dir) {
    std::error_code ec;
    if (!fs::is_directory(dir, ec)) return;
    const fs::path root(dir);
    std::vector<fs::path> files;
    for (fs::recursive_directory_iterator it(root, ec), end; !ec && it != end; it.increment(ec)) {
        if (!it->is_regular_file(ec)) continue;
        const std::string name = it->path().filename().string();
        // The size test keeps `size() - 5` from wrapping on short names.
        if (name.size() >= 5 && name.compare(name.size() - 5, 5, ".meta") == 0) continue;
        if (it->path().string().find(".DS_Store") != std::string::npos) continue;
        // Only the root's own index is skipped; a file named "files" in a subfolder is content and
        // gets listed.
        if (it->path().parent_path() == root && name == kIndexName) continue;  // a stale index of itself
        files.push_back(it->path());
    }
    // A walk that broke off gives no index at all, since a partial list would look complete to its
    // reader.
    if (ec) {
        Log::Error("[FileHelper.BuildIndexFile]: " + dir + ": " + ec.message());
        return;
    }
    // Directory iteration has no defined order; sorting makes the same tree give the same index.
    std::sort(files.begin(), files.end());
    std::string out;
    PutLittle<int32_t>(out, static_cast<int32_t>(files.size()));
    for (const fs::path& file : files) {
        // Only the leading folder is removed: a name that repeats the folder's text stays whole.
        const std::string name = fs::relative(file, root, ec).generic_string();
        std::string md5;
        try {
            md5 = LuaUtilServices::md5file(file.string());
        } catch (const std::exception& e) {
            Log::Error(std::string("[FileHelper.BuildIndexFile]: ") + e.what());
            // Nothing has been written yet, so giving up here keeps the previous index.
            return;
        }
        PutString(out, name);
        PutString(out, md5);
        PutLittle<int64_t>(out, static_cast<int64_t>(fs::file_size(file, ec)));
    }
    const fs::path target = root / kIndexName;
    // The index is written beside its target and renamed over it, so a failed write leaves the old
    // one in place. The inner block closes the stream, and so flushes it, before the rename.
    const fs::path temp = root / (std::string(kIndexName) + ".writing");
    {
        std::ofstream stream(temp, std::ios::binary | std::ios::trunc);
        stream.write(out.data(), static_cast<std::streamsize>(out.size()));
        if (!stream) {
            Log::Error("[FileHelper.BuildIndexFile]: cannot write " + temp.string());
            fs::remove(temp, ec);
            return;
        }
    }
    fs::rename(temp, target, ec);
    if (ec) Log::Error("[FileHelper.BuildIndexFile]: " + target.string() + ": " + ec.message());
}

// All or nothing: `out` is emptied first and again on a bad entry, so a false result never comes
// with entries. `error` is set only on failure.
bool FileHelper::ParseBinFiles(std::string_view buffer, std::vector<BinFile>& out, std::string& error) {
    out.clear();
    IndexReader reader{buffer};
    int32_t count = 0;
    if (!reader.Little(count)) {
        error = reader.error;
        return false;
    }
    // Each entry takes at least 10 bytes (two empty strings and the size).
    if (count < 0 || static_cast<uint64_t>(count) > (buffer.size() - 4) / 10) {
        error = "entry count " + std::to_string(count) + " does not fit the index";
        return false;
    }
    // The bound above must precede this reservation, or a corrupt count could demand a huge
    // allocation. A 24-byte buffer allows (24 - 4) / 10 = 2 entries.
    out.reserve(static_cast<size_t>(count));
    for (int32_t i = 0; i < count; ++i) {
        BinFile file;
        int64_t size = 0;
        // The || chain reads in index order and stops at the first failure, whose text is still in
        // the reader.
        if (!reader.String(file.name) || !reader.String(file.md5) || !reader.Little(size)) {
            error = "entry " + std::to_string(i) + ": " + reader.error;
            out.clear();
            return false;
        }
        if (size < 0) {
            error = "entry " + std::to_string(i) + ": negative size";
            out.clear();
            return false;
        }
        file.filesize = std::to_string(size);
        out.push_back(std::move(file));
    }
    return true;
}

std::vector<BinFile> FileHelper::GetBinFiles(std::string_view buffer) {
    std::vector<BinFile> out;
    std::string error;
    if (!ParseBinFiles(buffer, out, error)) Log::Error("[FileHelper.GetBinFiles]: " + error);
    return out;
}

bool FileHelper::IsConfinedName(const std::string& name) {
    const ZipEntryPath path = CheckZipEntryName(name);
    // An empty relative path is refused as well, because it names no file.
    return path.ok() && !path.relative.empty();
}

// A single pass over characters without validating the JSON. {"a":[1,2]} puts `"a": [` at one tab,
// `1,` and `2` at two, and the closing brackets back at one and none. Whitespace already outside
// strings is copied, so compact input is expected.
std::string FileHelper::FormatJson(std::string_view json) {
    std::string out;
    out.reserve(json.size() * 2);
    bool inString = false;
    size_t backslashes = 0;
    int indent = 0;
    auto newline = [&] {
        out += '\n';
        // Surplus closing brackets make `indent` negative, which would turn into an enormous count
        // when cast.
        out.append(static_cast<size_t>(std::max(indent, 0)), '\t');
    };
    for (const char c : json) {
        if (inString) {
            out += c;
            // A quote closes the string only after an even run of backslashes: \" continues it,
            // \\" ends it. The run must be tested before the next line updates it.
            if (c == '"' && backslashes % 2 == 0) inString = false;
            backslashes = c == '\\' ? backslashes + 1 : 0;
            continue;
        }
        switch (c) {
            case '"':
                out += c;
                inString = true;
                backslashes = 0;
                break;
            case '{':
            case '[':
                out += c;
                ++indent;
                newline();
                break;
            case '}':
            case ']':
                --indent;
                newline();
                out += c;
                break;
            case ',':
                out += c;
                newline();
                break;
            case ':':
                out += c;
                out += ' ';
                break;
            default:
                out += c;
        }
    }
    return out;
}

void FileHelper::Clearfile(const std::string& path, const std::string& extension) {
    std::error_code ec;
    if (!fs::is_directory(path, ec)) return;
    // Paths are gathered first so that the tree is not changed under the iterator.
    std::vector<fs::path> doomed;
    for (fs::recursive_directory_iterator it(path, ec), end; !ec && it != end; it.increment(ec)) {
        if (it->is_regular_file(ec) && it->path().extension().string() == extension)
            doomed.push_back(it->path());
    }
    for (const fs::path& file : doomed) fs::remove(file, ec);
}

void FileHelper::SearchLocalFiles(const std::string& info, std::map<std::string, std::string>* _Dict,
                                  const std::string& _KeyWord) {
    std::error_code ec;
    if (!_Dict || !fs::is_directory(info, ec)) return;
    for (fs::recursive_directory_iterator it(info, ec), end; !ec && it != end; it.increment(ec)) {
        if (!it->is_regular_file(ec)) continue;
        const std::string full = it->path().string();
        // The path includes `info` itself, so a keyword found in `info` matches every file.
        // emplace leaves a key that is already in the map untouched.
        if (_KeyWord.empty() || full.find(_KeyWord) != std::string::npos) _Dict->emplace(full, full);
    }
}

}  // namespace tessary

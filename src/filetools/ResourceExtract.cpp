// The copy of the built-in content into the writable data folder (FileHelper.OnExtractResource).
// The built-in folder is read as files, or through web requests when it is an http(s) address.
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <system_error>

#include "boot/ApplicationConst.h"
#include "filetools/FileHelper.h"
#include "platform/app/Application.h"
#include "platform/log/Log.h"
#include "platform/scene/Handle.h"
#include "platform/tasks/Waits.h"
#include "platform/web/WebRequest.h"

namespace fs = std::filesystem;

namespace tessary {
namespace {

// Upper bound for copies running at once; the index loop waits for frames while the count stands
// at this value.
constexpr int32_t kMaxInFlight = 50;
const std::string kTag = "[FileHelper.OnExtractResource]: ";

// Result of one Fetch, passed through a shared pointer because the task itself returns nothing.
// `error` is meaningful only while ok is false.
struct Fetched {
    bool ok = false;
    std::string bytes;
    std::string error;
};

bool IsWebAddress(const std::string& address) {
    return address.rfind("http://", 0) == 0 || address.rfind("https://", 0) == 0;
}

// The arguments are taken by value because the coroutine can be suspended during a web request,
// after the caller's own strings are gone. A local file is read in one go without waiting.
Task Fetch(std::string address, std::shared_ptr<Fetched> out) {
    if (!IsWebAddress(address)) {
        std::ifstream in(address, std::ios::binary);
        std::ostringstream bytes;
        // Inserting an empty file sets the fail bit on `bytes`, not on `in`, so an empty file
        // still counts as read.
        if (in) bytes << in.rdbuf();
        if (!in || in.bad()) {
            out->error = "cannot read " + address;
            co_return;
        }
        out->bytes = bytes.str();
        out->ok = true;
        co_return;
    }
    HttpRequestOptions options;
    WebRequest request(address, options);
    co_await WaitFor(request);
    const HttpResponse& response = request.Response();
    if (!response.Ok()) {
        // A transport error text is preferred; without one the status is given, for example "HTTP
        // 404".
        out->error = address + ": " +
                     (response.error.empty() ? "HTTP " + std::to_string(response.status) : response.error);
        co_return;
    }
    out->bytes = response.body;
    out->ok = true;
}

// Writes through a temporary file so a good copy is replaced only by a whole one.
bool WriteWhole(const std::string& path, const std::string& bytes, std::string& error) {
    // The temporary name is in the same folder as the target, which keeps the rename within one
    // file system. The inner block closes the stream before the rename.
    const std::string temp = path + ".copying";
    {
        std::ofstream out(temp, std::ios::binary | std::ios::trunc);
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        if (!out) {
            error = "cannot write " + temp;
            std::error_code ec;
            fs::remove(temp, ec);
            return false;
        }
    }
    std::error_code ec;
    fs::rename(temp, path, ec);
    if (ec) {
        error = path + ": " + ec.message();
        fs::remove(temp, ec);
        return false;
    }
    return true;
}

void Report(const std::function<void(float, bool)>& progress, float value, bool done) {
    if (progress) progress(value, done);
}

// Finished entries over all index entries: 30 of 120 give 0.25. An empty index gives 0 instead of
// a division by zero.
float Share(size_t entries) {
    return entries ? FileHelper::extract_finished / static_cast<float>(entries) : 0.0f;
}

}  // namespace

Task FileHelper::ExtractOneFile(std::string infile, std::string outfile) {
    auto fetched = std::make_shared<Fetched>();
    co_await Fetch(infile, fetched);
    std::string error;
    if (!fetched->ok) {
        Log::Error("[FileHelper.ExtractOneFile]: " + fetched->error);
    } else if (!WriteWhole(outfile, fetched->bytes, error)) {
        Log::Error("[FileHelper.ExtractOneFile]: " + error);
    }
    // Reached after a failure as well as a success; otherwise a single unreadable file would keep
    // OnExtractResource waiting for its count to drop.
    --extract_count;
    extract_finished += 1;
}

// Copies the index, then each file it names, then version.txt. Failures of single files are only
// logged, and progress(1, true) also follows an unusable index, so `done` means that the work is
// over and not that it succeeded.
Task FileHelper::OnExtractResource(Behaviour* behaviour, std::function<void(float, bool)> progress) {
    // The behaviour may be destroyed while this task waits, so it is looked up again through the
    // handle after each wait instead of being used as a raw pointer.
    const Handle<Behaviour> host(behaviour);
    const std::string source = Application::Current().streamingAssetsPath() + "/";
    // Names such as "files" are appended to this directly, so the data path has to end with a
    // separator.
    const std::string target = ApplicationConst::DataPath();
    std::error_code ec;
    fs::create_directories(target, ec);
    extract_count = 0;
    extract_finished = 0;

    auto index = std::make_shared<Fetched>();
    co_await Fetch(source + "files", index);
    std::vector<BinFile> entries;
    std::string error;
    if (!index->ok) {
        Log::Error(kTag + index->error);
        co_return Report(progress, 1, true);
    }
    if (!ParseBinFiles(index->bytes, entries, error)) {
        // A broken index is not copied over a good one.
        Log::Error(kTag + source + "files: " + error);
        co_return Report(progress, 1, true);
    }
    if (!WriteWhole(target + "files", index->bytes, error)) Log::Error(kTag + error);
    oldfiles = entries;

    for (const BinFile& file : entries) {
        if (file.name.empty()) continue;
        if (!IsConfinedName(file.name)) {
            Log::Error(kTag + "index name leaves the data folder: " + file.name);
            // A refused name counts as finished, so it does not hold the progress back.
            extract_finished += 1;
            continue;
        }
        const fs::path out = fs::path(target) / file.name;
        fs::create_directories(out.parent_path(), ec);
        // Counted before the start, because ExtractOneFile takes it off again and a local copy may
        // be through before StartCoroutine returns. If the start fails, the branch below undoes
        // it.
        ++extract_count;
        Behaviour* live = host.TryGet();
        if (!live || !live->StartCoroutine(ExtractOneFile(source + file.name, out.string()))) {
            // The copy could not start (the host is gone or inactive): it counts as finished.
            Log::Error(kTag + "cannot start the copy of " + file.name);
            --extract_count;
            extract_finished += 1;
        }
        // Keeps the number of open files and requests bounded and reports once per frame while
        // waiting. The host check ends the wait when the behaviour is gone, since its copies may
        // then never lower the count.
        while (extract_count >= kMaxInFlight && host.TryGet()) {
            Report(progress, Share(entries.size()), false);
            co_await NextFrame{};
        }
    }

    auto version = std::make_shared<Fetched>();
    co_await Fetch(source + "version.txt", version);
    if (!version->ok)
        Log::Error(kTag + version->error);
    else if (!WriteWhole(target + "version.txt", version->bytes, error))
        Log::Error(kTag + error);

    // Waits for the copies still running, so that the final report comes after them while the host
    // lives.
    while (extract_count > 0 && host.TryGet()) {
        Report(progress, Share(entries.size()), false);
        co_await NextFrame{};
    }
    Report(progress, 1, true);
}

}  // namespace tessary

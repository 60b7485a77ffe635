/*
 * Passes the results of a threaded download batch to the caller's callbacks. BeginDownload creates
 * the batch, and Update drains its events in order, refreshes the counters the getters return and
 * calls the matching callback. The getters therefore change between Update calls only through
 * CancelDownload. Once done is set, by the batch's final event or by a cancel, Update returns at
 * once.
 */
#include "platform/web/FileDownloader.h"

#include "platform/web/detail/DownloadBatch.h"

namespace tessary {

using webdetail::DownloadBatch;

struct FileDownloader::Impl {
    std::vector<DownloadFile> files;
    DownloaderOptions options;
    uint64_t totalBytes = 0;
    std::unique_ptr<DownloadBatch> batch;  // made by BeginDownload: the transfer threads live with it

    bool begun = false;
    bool done = false;
    bool succeeded = false;
    std::string error;
    int currentCount = 0;
    uint64_t currentBytes = 0;
    // The last pair of values given to onDownloadProgress; both start at 0, so an idle batch
    // causes no progress call.
    uint64_t reportedBytes = 0;
    int reportedCount = 0;
    std::vector<std::string> names;
    // Cleared by the destructor, so Update() notices when a callback destroyed the downloader.
    std::shared_ptr<bool> alive = std::make_shared<bool>(true);
};

FileDownloader::FileDownloader(std::vector<DownloadFile> files, DownloaderOptions options)
    : impl_(std::make_unique<Impl>()) {
    impl_->files = std::move(files);
    impl_->options = options;
    for (const DownloadFile& file : impl_->files) impl_->totalBytes += file.size;
}

FileDownloader::~FileDownloader() {
    *impl_->alive = false;
    impl_->batch.reset();  // stops the transfers and their threads before the file list goes
}

int FileDownloader::TotalDownloadCount() const { return static_cast<int>(impl_->files.size()); }
uint64_t FileDownloader::TotalDownloadBytes() const { return impl_->totalBytes; }
int FileDownloader::CurrentDownloadCount() const { return impl_->currentCount; }
uint64_t FileDownloader::CurrentDownloadBytes() const { return impl_->currentBytes; }
bool FileDownloader::IsDone() const { return impl_->done; }
bool FileDownloader::Succeeded() const { return impl_->succeeded; }
std::string FileDownloader::Error() const { return impl_->error; }
const std::vector<std::string>& FileDownloader::DownloadedNames() const { return impl_->names; }
const std::vector<DownloadFile>& FileDownloader::Files() const { return impl_->files; }

void FileDownloader::BeginDownload() {
    // Testing done as well means that a downloader cancelled before it began creates no batch
    // afterwards.
    if (impl_->begun || impl_->done) return;
    impl_->begun = true;
    impl_->batch = std::make_unique<DownloadBatch>(impl_->files, impl_->options);
    impl_->batch->Begin();
}

void FileDownloader::CancelDownload() {
    if (impl_->done) return;
    if (impl_->batch) impl_->batch->Cancel();
    impl_->done = true;
    impl_->succeeded = false;
    impl_->error = "download cancelled";
}

void FileDownloader::Update() {
    Impl& d = *impl_;
    if (!d.batch || d.done) return;
    // This local copy keeps the flag readable after a callback has destroyed the downloader, and
    // impl_ with it.
    std::shared_ptr<bool> alive = d.alive;
    // Each callback is copied before the call: it may destroy the downloader (and itself with it).
    auto reportProgress = [&]() -> bool {
        // Reports only a change: with 2 files and 500 bytes already reported, an Update that finds
        // the same pair makes no call.
        if (d.currentCount == d.reportedCount && d.currentBytes == d.reportedBytes) return true;
        d.reportedCount = d.currentCount;
        d.reportedBytes = d.currentBytes;
        if (auto callback = onDownloadProgress) {
            callback(static_cast<int>(d.files.size()), d.currentCount, d.totalBytes, d.currentBytes);
        }
        // The flag must be tested first, because d dangles once the downloader is gone. False also
        // covers a callback that cancelled; Update then returns and leaves the remaining events
        // undelivered.
        return *alive && !d.done;
    };

    using Kind = DownloadBatch::Event::Kind;
    for (DownloadBatch::Event& event : d.batch->TakeEvents()) {
        switch (event.kind) {
            case Kind::StartFile:
                if (auto callback = onStartDownloadFile) {
                    callback(event.name, event.size);
                    if (!*alive || d.done) return;
                }
                break;
            case Kind::FileDone:
                // The event carries running totals, so they are assigned, not added.
                d.currentCount = event.count;
                d.currentBytes = event.bytes;
                d.names.push_back(std::move(event.name));
                if (!reportProgress()) return;
                break;
            case Kind::FileError:
                if (auto callback = onDownloadError) {
                    callback(event.name, event.error);
                    if (!*alive || d.done) return;
                }
                break;
            case Kind::Over:
                // The end state is set before the callback, so IsDone(), Succeeded() and Error()
                // already answer correctly inside it. Nothing reads d after the call, which may
                // have destroyed it.
                d.done = true;
                d.succeeded = event.succeeded;
                d.error = event.error;
                if (event.succeeded) d.currentBytes = d.totalBytes;
                if (auto callback = onDownloadOver) callback(event.succeeded);
                return;
        }
    }
    // Reached when the batch has not ended: the live count lets progress move while a file is
    // still arriving.
    d.currentBytes = d.batch->LiveBytes();
    reportProgress();
}

}  // namespace tessary

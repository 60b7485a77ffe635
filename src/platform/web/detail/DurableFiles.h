#pragma once
// Makes a batch of finished downloads durable in one pass, before the batch reports its end.
//
// Each file's write-back is started when it is complete (StartWriteBack) and the file is renamed
// into place at once; a flush per file would make the file system commit its journal once per
// file. At the end, SyncFiles waits for the data of every file and then makes the folders' entries
// durable: a commit or two for the whole batch. Whoever saves a version naming the files after
// the batch succeeded can rely on all of them being on disk.
#include <string>
#include <vector>

namespace tessary::webdetail {

// Starts writing the file's dirty pages to the device without waiting; errors show in SyncFiles.
void StartWriteBack(int fd);
// Flushes the data of every file and the entries of their folders. False with `error` naming the
// first file or folder that could not be flushed (the others are still flushed).
bool SyncFiles(const std::vector<std::string>& paths, std::string& error);

}  // namespace tessary::webdetail

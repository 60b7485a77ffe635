#pragma once
// The per-frame unpacking task shared by ZipManager and DownlaodFile.
//
// The archive is checked like every unzip here (ArchiveCheck.h) before anything is written, then
// unpacked one block of at most kUnzipTaskBlock bytes per frame: after each block `callback` gets
// the share of the archive passed so far (0 to 1) and the task waits for the end of the frame.
// At the end `sucessFunc(true)`; any error logs "[ZipManager.UnzipWith]: " + the reason, removes
// the entry being written and calls `sucessFunc(false)`. Stopping the task (its host destroyed)
// calls neither. Main thread only.
#include <functional>
#include <istream>
#include <memory>
#include <string>

#include "platform/scene/Behaviour.h"
#include "platform/tasks/Task.h"

namespace tessary {

constexpr size_t kUnzipTaskBlock = 102400;

using UnzipSucess = std::function<void(bool)>;
using UnzipProgress = std::function<void(float)>;

// Unpacks the archive read from `inputStream` (read whole first: a zip's directory is at its end).
Task UnzipWith(std::shared_ptr<std::istream> inputStream, std::string outputPath, UnzipSucess sucessFunc,
               UnzipProgress callback, std::string password);
// Unpacks the archive file at `filename`, without a password.
Task UnzipFileWith(std::string filename, std::string outputPath, UnzipSucess sucessFunc,
                   UnzipProgress callback, std::string password);
// An empty name or output path calls sucessFunc(false) at once; otherwise starts the task on `host`.
void UnzipWithPath(Behaviour& host, const std::string& filename, const std::string& outputPath,
                   UnzipSucess sucessFunc, UnzipProgress callback);

}  // namespace tessary

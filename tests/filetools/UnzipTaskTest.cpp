// [filetools] the per-frame unpacking task of ZipManager and DownlaodFile: one block per frame,
// progress, the success callback, and the errors that must end with sucessFunc(false).
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <random>
#include <sstream>

#include "FileToolsFixture.h"
#include "filetools/DownlaodFile.h"
#include "filetools/ZipManager.h"

namespace tessary {
namespace {

// The fixed seed makes the bytes repeatable. Random bytes hardly compress, so an entry keeps about
// its full size in the archive and needs several blocks to unpack.
std::string Noise(size_t n, unsigned seed) {
    std::mt19937 gen(seed);
    std::string s(n, '\0');
    for (char& c : s) c = static_cast<char>(gen());
    return s;
}

// Collects the outcome and progress of unpacking tasks while the test drives the frames. The
// callbacks hold a pointer to the fixture, so no task may call them after the test has ended.
class UnzipTaskTest : public FileToolsTest {
protected:
    // Runs frames until sucessFunc was called `count` times in all (or a bound); returns the frames.
    int RunUntilDone(size_t count = 1) {
        int frames = 0;
        // The count covers everything recorded since results_ was last cleared. A test that waits
        // for a second task therefore passes 2, not 1.
        while (results_.size() < count && frames < 200) {
            world_.RunFrame(1.0 / 60);
            ++frames;
        }
        return frames;
    }
    UnzipSucess Sucess() {
        return [this](bool ok) { results_.push_back(ok); };
    }
    UnzipProgress Progress() {
        return [this](float p) { progress_.push_back(p); };
    }

    std::vector<bool> results_;
    std::vector<float> progress_;
};

// Follows a task from its start to its success callback. The checks on progress treat it as one
// value for the whole archive: it has to keep rising across the change from one entry to the next.
TEST_F(UnzipTaskTest, UnpacksOneBlockPerFrameWithRisingProgress) {
    const std::string big = Noise(350000, 3);  // four blocks of 102400 bytes
    Write("src/big.bin", big);
    Write("src/dir/small.txt", "small");
    Shell("cd src && zip -qr ../a.zip .");
    ZipManager* manager = ZipManager::Instance();
    ASSERT_NE(manager, nullptr);
    EXPECT_EQ(manager, ZipManager::Instance());
    EXPECT_EQ(manager->sceneObject()->name(), "ZipManager");

    manager->UnzipWithPath(Path("a.zip").string(), Path("out").string(), Sucess(), Progress());
    EXPECT_TRUE(results_.empty());  // not in the call that started it
    const int frames = RunUntilDone();
    ASSERT_EQ(results_, std::vector<bool>{true});
    // 350000 / 102400 is about 3.4, so the big entry takes four blocks, and at one block per frame
    // at least four frames.
    EXPECT_GE(frames, 4);
    EXPECT_EQ(Read("out/big.bin"), big);
    EXPECT_EQ(Read("out/dir/small.txt"), "small");
    // Four blocks of the big file and one of the small file give at least five reports.
    ASSERT_GE(progress_.size(), 5u);
    EXPECT_TRUE(std::is_sorted(progress_.begin(), progress_.end()));
    EXPECT_GT(progress_.front(), 0.0f);
    EXPECT_LE(progress_.back(), 1.0f);
    // The last report may stay slightly below 1, so the test accepts the range above 0.9 up to 1.
    EXPECT_GT(progress_.back(), 0.9f);
}

// These failures are reported inside the call itself: no frame runs between the calls and the
// check of results_. Creating the output folder would already count as having started something.
TEST_F(UnzipTaskTest, EmptyNamesFailAtOnceAndStartNothing) {
    ZipManager* manager = ZipManager::Instance();
    manager->UnzipWithPath("", Path("out").string(), Sucess(), Progress());
    manager->UnzipWithPath(Path("a.zip").string(), "", Sucess(), Progress());
    manager->UnzipWithPath(Path("missing.zip").string(), Path("out").string(), Sucess(), Progress());
    EXPECT_EQ(results_, (std::vector<bool>{false, false, false}));
    manager->UnzipWithPath("", "", nullptr, nullptr);  // no callbacks: nothing to call
    EXPECT_FALSE(std::filesystem::exists(Path("out")));
}

// Every error inside the task ends it with sucessFunc(false), keeps nothing half written and never
// writes outside the output folder.
TEST_F(UnzipTaskTest, ErrorsEndWithSucessFalse) {
    Write("src/big.bin", Noise(300000, 9));
    // The -0 option stores the data uncompressed, so an offset in the archive falls directly
    // inside the file's bytes. The second archive is encrypted with a password that none of the
    // cases below supplies.
    Shell("cd src && zip -q0 ../stored.zip big.bin && zip -q -P secret ../locked.zip big.bin");
    // Flip one byte in the middle of the stored data: the CRC fails once the entry is read.
    std::string damaged = Read("stored.zip");
    // The entry alone has 300000 bytes, so index 150000 is well inside its data. XOR with a
    // nonzero value is certain to change the byte, whatever it was.
    damaged[150000] = static_cast<char>(damaged[150000] ^ 0x5a);
    Write("damaged.zip", damaged);
    Shell(
        "python3 -c \"import zipfile; z = zipfile.ZipFile('slip.zip', 'w'); "
        "z.writestr('ok.txt', 'ok'); z.writestr('../escape.txt', 'x'); z.close()\"");
    Write("junk.zip", "not an archive at all");

    struct Case {
        const char* archive;
        const char* password;
        const char* reason;
    };
    // The reason is a piece of text the log line must contain. For damaged data and wrong
    // passwords it is the name of the entry that failed, while the junk file has no entry to name.
    const Case cases[] = {
        {"damaged.zip", "", "big.bin"},        {"locked.zip", "wrong", "big.bin"},
        {"locked.zip", "", "big.bin"},         {"slip.zip", "", "leaves the output folder"},
        {"junk.zip", "", "Not a zip archive"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.archive + std::string(" / ") + c.password);
        // Every case starts clean, because RunUntilDone counts recorded results and would return
        // at once if an old one were left.
        results_.clear();
        std::filesystem::remove_all(Path("out"));
        // Several cases expect the same reason, "big.bin". Remembering the length of the log stops
        // a line from an earlier case from satisfying a later one.
        const size_t before = log_->Lines().size();
        // The task reads the stream over several later frames, so it is passed as a shared pointer
        // that can keep the stream open for that long.
        auto stream = std::make_shared<std::ifstream>(Path(c.archive), std::ios::binary);
        ZipManager* manager = ZipManager::Instance();
        manager->StartCoroutine(
            manager->UnzipWith(stream, Path("out").string(), Sucess(), Progress(), c.password));
        RunUntilDone();
        EXPECT_EQ(results_, std::vector<bool>{false});
        // In the damaged archive the fault appears after data has already been unpacked, so this
        // also proves that a partly written file is removed.
        EXPECT_FALSE(std::filesystem::exists(Path("out/big.bin")));
        EXPECT_FALSE(std::filesystem::exists(Path("escape.txt")));
        EXPECT_FALSE(std::filesystem::exists(Path("out/ok.txt")));  // refused before anything is written
        const std::vector<std::string> lines = log_->Lines();
        EXPECT_TRUE(std::any_of(lines.begin() + static_cast<std::ptrdiff_t>(before), lines.end(),
                                [&](const std::string& l) {
                                    // rfind with start position 0 can match at the beginning
                                    // alone, which makes it a test for the prefix.
                                    return l.rfind("[ZipManager.UnzipWith]: ", 0) == 0 &&
                                           l.find(c.reason) != std::string::npos;
                                }))
            << c.reason;
    }
}

// Runs the same task on the other component, DownlaodFile, first with an encrypted archive passed
// as a stream, then with a deflated archive passed by path. The space in the password must survive
// both the shell and the task.
TEST_F(UnzipTaskTest, PasswordStreamsFromPythonAndTheDownloadComponent) {
    Write("src/a.txt", "from python");
    Shell("cd src && zip -q -P 'pa ss' ../locked.zip a.txt");
    Shell(
        "python3 -c \"import zipfile; z = zipfile.ZipFile('py.zip', 'w', zipfile.ZIP_DEFLATED); "
        "z.writestr('d/b.txt', 'deflated by python'); z.close()\"");
    DownlaodFile* download = DownlaodFile::Instance();
    ASSERT_NE(download, nullptr);
    EXPECT_EQ(download->sceneObject()->name(), "Download");

    auto stream = std::make_shared<std::ifstream>(Path("locked.zip"), std::ios::binary);
    // Progress is optional on its own: here it is null while the success callback is given.
    download->StartCoroutine(download->UnzipWith(stream, Path("out").string(), Sucess(), nullptr, "pa ss"));
    RunUntilDone();
    download->UnzipWithPath(Path("py.zip").string(), Path("out").string(), Sucess(), Progress());
    // The first result is still in results_, so the second task is done when there are two.
    RunUntilDone(2);
    EXPECT_EQ(results_, (std::vector<bool>{true, true}));
    EXPECT_EQ(Read("out/a.txt"), "from python");
    EXPECT_EQ(Read("out/d/b.txt"), "deflated by python");
}

// The 400000 stored bytes need four blocks, so after a single frame the task is certainly still
// under way when its host is destroyed.
TEST_F(UnzipTaskTest, DestroyingTheHostStopsTheTaskWithoutCallingBack) {
    Write("src/big.bin", Noise(400000, 4));
    Shell("cd src && zip -q0 ../a.zip big.bin");
    ZipManager* manager = ZipManager::Instance();
    manager->UnzipWithPath(Path("a.zip").string(), Path("out").string(), Sucess(), Progress());
    world_.RunFrame(1.0 / 60);
    // Proves that the task had really begun, without which the missing callback below would mean
    // nothing.
    ASSERT_FALSE(progress_.empty());
    // The raw pointer dangles after the destruction and must not be used. The handle can still be
    // asked, and reports null.
    const Handle<ZipManager> old(manager);
    DestroyImmediate(manager->sceneObject());
    // Ten frames would be more than enough for the remaining blocks, so a task that had survived
    // would have called back by now.
    for (int i = 0; i < 10; ++i) world_.RunFrame(1.0 / 60);
    EXPECT_TRUE(results_.empty());
    EXPECT_TRUE(old.IsNull());
    ZipManager* again = ZipManager::Instance();  // a new one
    ASSERT_NE(again, nullptr);
    EXPECT_FALSE(again->sceneObject()->IsBeingDestroyed());
}

}  // namespace
}  // namespace tessary

// [filetools] blocking zip and unzip: archives from the zip tool and Python's zipfile, passwords,
// hostile archives (names leaving the folder, links, bombs) and the hooks.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <functional>
#include <random>

#include "FileToolsFixture.h"
#include "filetools/ZipUtility.h"

namespace tessary {
namespace {

// Records what the unzip hooks report. OnPreUnzip returning false turns an entry down, and skip
// holds the name to refuse. lastProcess starts at -1, outside the range of real progress, so a
// hook that was never called can be told from one that reported 0.
struct RecordingUnzip : ZipUtility::UnzipCallback {
    std::vector<std::string> post;
    std::vector<bool> finished;
    float lastProcess = -1;
    std::string processText;
    std::string skip;
    bool OnPreUnzip(const ZipUtility::ZipEntry& e) override { return e.name != skip; }
    void OnPostUnzip(const ZipUtility::ZipEntry& e) override { post.push_back(e.name); }
    void OnFinished(bool r) override { finished.push_back(r); }
    void OnPostProcess(float p, const std::string& f) override {
        lastProcess = p;
        processText = f;
    }
};

// The limits are global to ZipUtility, so a test that changes them must put them back. The old
// values are read when the guard is constructed and restored by the destructor, which also runs
// when a fatal assertion leaves the test early.
struct LimitsGuard {
    ZipUtility::Limits saved = ZipUtility::GetLimits();
    ~LimitsGuard() { ZipUtility::SetLimits(saved); }
};

// The same size and seed give the same bytes again, so a test can rebuild the expected content
// instead of keeping a copy.
std::string RandomBytes(size_t n, unsigned seed) {
    std::mt19937 gen(seed);
    std::string s(n, '\0');
    for (char& c : s) c = static_cast<char>(gen());
    return s;
}

// Provides a small source tree and the matching check. The check regenerates the binary file with
// the same size and seed, so MakeSourceTree and ExpectSourceTree must be changed together.
class ZipUtilityTest : public FileToolsTest {
protected:
    void MakeSourceTree() {
        Write("src/a.txt", "hello 你好\n");
        Write("src/sub/b.bin", RandomBytes(5000, 7));
        // An empty folder leaves no trace in the names of files, so it survives only if the
        // archive has an entry for the folder itself and the unpacker creates it.
        std::filesystem::create_directories(Path("src/empty"));
    }
    void ExpectSourceTree(const std::string& out) {
        EXPECT_EQ(Read(out + "/a.txt"), "hello 你好\n");
        EXPECT_EQ(Read(out + "/sub/b.bin"), RandomBytes(5000, 7));
        EXPECT_TRUE(std::filesystem::is_directory(Path(out + "/empty")));
    }
    std::vector<uint8_t> Bytes(const std::string& relative) {
        const std::string s = Read(relative);
        // The braces build the vector from the iterator pair. Each char converts to an unsigned
        // byte modulo 256, so bytes above 127 keep their bit pattern.
        return {s.begin(), s.end()};
    }
};

// Passes each archive through the three overloads, for a path, a byte vector and a stream. They
// must produce the same tree, with and without a password.
TEST_F(ZipUtilityTest, ZipToolArchivesUnpackFromPathBytesAndStream) {
    MakeSourceTree();
    // Zipping from inside src makes the entry names relative to it, as in "sub/b.bin". The single
    // quotes keep the password with its space as one shell argument.
    Shell("cd src && zip -qr ../plain.zip . && zip -qr -P 'pa ss' ../locked.zip .");
    struct Case {
        const char* archive;
        const char* password;
    };
    for (const Case c : {Case{"plain.zip", ""}, Case{"locked.zip", "pa ss"}}) {
        SCOPED_TRACE(c.archive);
        RecordingUnzip cb;
        ASSERT_TRUE(ZipUtility::UnzipFile(Path(c.archive).string(), Path("out1").string(), c.password, &cb));
        ExpectSourceTree("out1");
        EXPECT_EQ(cb.finished, std::vector<bool>{true});
        EXPECT_FLOAT_EQ(cb.lastProcess, 1.0f);
        EXPECT_EQ(cb.processText, "资源解压中..");
        EXPECT_NE(std::find(cb.post.begin(), cb.post.end(), "sub/b.bin"), cb.post.end());

        const std::vector<uint8_t> bytes = Bytes(c.archive);
        // A null callback is allowed, so the hooks are optional for the caller.
        ASSERT_TRUE(ZipUtility::UnzipFile(&bytes, Path("out2").string(), c.password, nullptr));
        ExpectSourceTree("out2");

        std::ifstream stream(Path(c.archive), std::ios::binary);
        ASSERT_TRUE(ZipUtility::UnzipFile(&stream, Path("out3").string(), c.password, nullptr));
        ExpectSourceTree("out3");
        // The folders are cleared so that the second archive cannot pass on files left by the
        // first.
        std::filesystem::remove_all(Path("out1"));
        std::filesystem::remove_all(Path("out2"));
        std::filesystem::remove_all(Path("out3"));
    }
}

// Archives from a second tool cover a stored entry, a deflated one and a name with a backslash.
TEST_F(ZipUtilityTest, PythonZipfileArchivesUnpack) {
    Write("make.py",
          "import zipfile\n"
          "with zipfile.ZipFile('py.zip', 'w') as z:\n"
          "    z.writestr('stored.txt', 'plain', compress_type=zipfile.ZIP_STORED)\n"
          "    z.writestr('deep/x/deflated.txt', 'abc' * 1000, compress_type=zipfile.ZIP_DEFLATED)\n"
          "    z.writestr('win\\\\style.txt', 'back')\n");
    Shell("python3 make.py");
    ASSERT_TRUE(ZipUtility::UnzipFile(Path("py.zip").string(), Path("out").string(), "", nullptr));
    EXPECT_EQ(Read("out/stored.txt"), "plain");
    std::string abc;
    for (int i = 0; i < 1000; ++i) abc += "abc";
    EXPECT_EQ(Read("out/deep/x/deflated.txt"), abc);
    // Two levels of escaping, in C++ and then in Python, leave one backslash in the entry name:
    // win\style.txt. The unpacker has to treat it as a folder separator, giving the file style.txt
    // inside win.
    EXPECT_EQ(Read("out/win/style.txt"), "back");
}

// A missing password and a wrong one must end the same way: false is returned, OnFinished is
// called exactly once with false, and no output file remains.
TEST_F(ZipUtilityTest, WrongOrMissingPasswordFailsOnceWithItsTag) {
    Write("src/a.txt", std::string(3000, 'x') + RandomBytes(3000, 3));
    Shell("cd src && zip -q -P right ../locked.zip a.txt");
    for (const char* password : {"", "wrong"}) {
        SCOPED_TRACE(password);
        RecordingUnzip cb;
        EXPECT_FALSE(ZipUtility::UnzipFile(Path("locked.zip").string(), Path("out").string(), password, &cb));
        EXPECT_EQ(cb.finished, std::vector<bool>{false});
        EXPECT_FALSE(std::filesystem::exists(Path("out/a.txt")));
    }
    EXPECT_TRUE(log_->Contains("[ZipUtility.UnzipFile]: "));
}

TEST_F(ZipUtilityTest, HostileEntryNamesRefuseTheWholeArchive) {
    // The names cover climbing directly, climbing after going down ("a/../../escape.txt" goes down
    // one and up two, so it ends one level above), both kinds of slash, an absolute path and a
    // drive letter in either case.
    const char* names[] = {"../escape.txt",   "a/../../escape.txt", "..\\escape.txt", "a\\..\\..\\escape.txt",
                           "/tmp/escape.txt", "C:/escape.txt",      "c:\\escape.txt"};
    for (const char* name : names) {
        SCOPED_TRACE(name);
        std::string script =
            "import zipfile, sys\n"
            "with zipfile.ZipFile('evil.zip', 'w') as z:\n"
            "    z.writestr('good.txt', 'good')\n"
            "    z.writestr(zipfile.ZipInfo(sys.argv[1]), 'evil')\n";
        Write("make.py", script);
        // The name travels as a command-line argument, so it needs no escaping inside the Python
        // source, and the single quotes stop the shell from consuming its backslashes.
        Shell("python3 make.py '" + std::string(name) + "'");
        RecordingUnzip cb;
        // The output folder is nested inside box. A name that climbs one level would land in box,
        // still within the test's own folder, where the checks below look for it.
        EXPECT_FALSE(ZipUtility::UnzipFile(Path("evil.zip").string(), Path("box/out").string(), "", &cb));
        EXPECT_EQ(cb.finished, std::vector<bool>{false});
        // Nothing is written, not even the good entry before the hostile one.
        EXPECT_FALSE(std::filesystem::exists(Path("box/out/good.txt")));
        // These three places are where the relative and absolute names could end up: one level
        // above the output, two levels above it, and the absolute path itself.
        EXPECT_FALSE(std::filesystem::exists(Path("box/escape.txt")));
        EXPECT_FALSE(std::filesystem::exists(Path("escape.txt")));
        EXPECT_FALSE(std::filesystem::exists("/tmp/escape.txt"));
        EXPECT_TRUE(log_->Contains("[ZipUtility.UnzipFile]: "));
    }
}

TEST_F(ZipUtilityTest, LinksAreRefused) {
    Write("src/real.txt", "real");
    std::filesystem::create_symlink("/etc/hostname", Path("src/link"));
    // With -y the zip tool stores the link itself; without it, the content of the link's target
    // would be packed as an ordinary file.
    Shell("cd src && zip -qy ../links.zip real.txt link");
    EXPECT_FALSE(ZipUtility::UnzipFile(Path("links.zip").string(), Path("out").string(), "", nullptr));
    EXPECT_FALSE(std::filesystem::exists(Path("out/link")));
    // exists() follows links, so it would also return false for a link whose target is missing.
    // is_symlink() looks at the link itself and closes that gap.
    EXPECT_FALSE(std::filesystem::is_symlink(Path("out/link")));
    EXPECT_TRUE(log_->Contains("link"));
}

// Three settings of the limits are tried, and the first two are each built so that one limit alone
// refuses the archive. The last setting shows that the same two archives are otherwise fine.
TEST_F(ZipUtilityTest, BombsAreRefusedBySizeAndRatio) {
    LimitsGuard guard;
    Write("src/zeros.bin", std::string(4 << 20, '\0'));
    Write("src/small.txt", RandomBytes(2000, 1));
    Shell("cd src && zip -q9 ../zeros.zip zeros.bin && zip -q ../small.zip small.txt");
    // 4 MiB of zeros packs far beyond 100:1.
    ZipUtility::SetLimits({1ull << 30, 4ull << 30, 100});
    // The size limits are 1 GiB and more, far above the 4 MiB entry, so the refusal can come from
    // the ratio alone.
    EXPECT_FALSE(ZipUtility::UnzipFile(Path("zeros.zip").string(), Path("out").string(), "", nullptr));
    EXPECT_FALSE(std::filesystem::exists(Path("out/zeros.bin")));
    EXPECT_TRUE(log_->Contains("ratio"));
    // A size limit below the entry.
    ZipUtility::SetLimits({1000, 4ull << 30, 1000});
    // The entry has 2000 bytes against a limit of 1000. Random data barely compresses, so its
    // ratio stays near 1 and plays no part.
    EXPECT_FALSE(ZipUtility::UnzipFile(Path("small.zip").string(), Path("out").string(), "", nullptr));
    EXPECT_FALSE(std::filesystem::exists(Path("out/small.txt")));
    // Within the limits both unpack.
    ZipUtility::SetLimits({8 << 20, 16 << 20, 1100});
    // Deflate cannot exceed a ratio of about 1032:1, so a limit of 1100 admits even the file of
    // zeros, and 4 MiB is below the 8 MiB size limit.
    EXPECT_TRUE(ZipUtility::UnzipFile(Path("small.zip").string(), Path("out").string(), "", nullptr));
    EXPECT_TRUE(ZipUtility::UnzipFile(Path("zeros.zip").string(), Path("out").string(), "", nullptr));
    EXPECT_EQ(Read("out/zeros.bin").size(), 4u << 20);
}

// Runs through the unusable inputs of the three overloads. The rule is the same for them all:
// return false and call OnFinished once with false, even when the arguments are refused before any
// archive is opened.
TEST_F(ZipUtilityTest, BadArgumentsAndBrokenArchivesFailOnce) {
    // The text begins with the signature of a local file header, so recognising an archive by its
    // first four bytes would not be enough to refuse it.
    Write("junk.zip", "PK\x03\x04 not really an archive");
    const std::vector<uint8_t> junk = Bytes("junk.zip");
    std::vector<std::function<bool(RecordingUnzip&)>> calls = {
        [&](RecordingUnzip& cb) { return ZipUtility::UnzipFile(std::string(), Path("o").string(), "", &cb); },
        [&](RecordingUnzip& cb) { return ZipUtility::UnzipFile(Path("junk.zip").string(), "", "", &cb); },
        [&](RecordingUnzip& cb) {
            return ZipUtility::UnzipFile(Path("missing.zip").string(), Path("o").string(), "", &cb);
        },
        [&](RecordingUnzip& cb) {
            return ZipUtility::UnzipFile(Path("junk.zip").string(), Path("o").string(), "", &cb);
        },
        [&](RecordingUnzip& cb) {
            // The cast selects the overload: a bare nullptr would fit more than one pointer type
            // and make the call ambiguous.
            return ZipUtility::UnzipFile(static_cast<const std::vector<uint8_t>*>(nullptr),
                                         Path("o").string(), "", &cb);
        },
        [&](RecordingUnzip& cb) { return ZipUtility::UnzipFile(&junk, Path("o").string(), "", &cb); },
        [&](RecordingUnzip& cb) {
            return ZipUtility::UnzipFile(static_cast<std::istream*>(nullptr), Path("o").string(), "", &cb);
        },
    };
    for (size_t i = 0; i < calls.size(); ++i) {
        // The lambdas have no names, so the index identifies the failing call in the test output.
        SCOPED_TRACE(i);
        // A fresh recorder for each call makes a single false in the list mean that the hook ran
        // exactly once.
        RecordingUnzip cb;
        EXPECT_FALSE(calls[i](cb));
        EXPECT_EQ(cb.finished, std::vector<bool>{false});
    }
}

// Skipping is not an error: the call still succeeds, and the entries that were not refused are
// unpacked.
TEST_F(ZipUtilityTest, PreUnzipSkipsAnEntry) {
    MakeSourceTree();
    Shell("cd src && zip -qr ../plain.zip .");
    RecordingUnzip cb;
    cb.skip = "a.txt";
    ASSERT_TRUE(ZipUtility::UnzipFile(Path("plain.zip").string(), Path("out").string(), "", &cb));
    EXPECT_FALSE(std::filesystem::exists(Path("out/a.txt")));
    EXPECT_TRUE(std::filesystem::exists(Path("out/sub/b.bin")));
}

// The counterpart of RecordingUnzip for packing. Names reach these hooks as they appear in the
// archive, with forward slashes and, for folders, a slash at the end.
struct RecordingZip : ZipUtility::ZipCallback {
    std::vector<std::string> post;
    std::vector<bool> finished;
    std::string skip;
    bool OnPreZip(const ZipUtility::ZipEntry& e) override { return e.name != skip; }
    void OnPostZip(const ZipUtility::ZipEntry& e) override { post.push_back(e.name); }
    void OnFinished(bool r) override { finished.push_back(r); }
};

// Packs a folder and a single file, then lets the separate unzip tool read the result, so a
// mistake shared by Zip and UnzipFile cannot hide. Both rounds write to packed.zip, first without
// a password and then with one.
TEST_F(ZipUtilityTest, ZipPacksDirectoriesAndFilesReadableByTheUnzipTool) {
    MakeSourceTree();
    Write("lone.txt", "lone");
    Write("src/zero.txt", "");
    for (const char* password : {"", "secret"}) {
        SCOPED_TRACE(password);
        const std::vector<std::string> items = {Path("src").string(), Path("lone.txt").string()};
        RecordingZip cb;
        // Entry names start with the name of the packed folder, not with its full path, so the
        // file to leave out is "src/a.txt".
        cb.skip = "src/a.txt";
        ASSERT_TRUE(ZipUtility::Zip(&items, Path("packed.zip").string(), password, &cb));
        EXPECT_EQ(cb.finished, std::vector<bool>{true});
        // The order is part of what is checked. The folder's own files come first, then its
        // subfolders, and a folder's entry follows its contents: "src/sub/b.bin", then "src/sub/",
        // and "src/" after everything in it. The skipped file gets no OnPostZip call.
        const std::vector<std::string> expected = {"src/zero.txt", "src/empty/", "src/sub/b.bin",
                                                   "src/sub/",     "src/",       "lone.txt"};
        EXPECT_EQ(cb.post, expected);
        // Files left from the first round would make the unzip tool ask before overwriting, and
        // could hide entries missing from the second archive.
        std::filesystem::remove_all(Path("tool"));
        Shell(std::string("unzip -q ") + (*password ? "-P secret " : "") + "packed.zip -d tool");
        EXPECT_EQ(Read("tool/src/sub/b.bin"), RandomBytes(5000, 7));
        EXPECT_EQ(Read("tool/lone.txt"), "lone");
        EXPECT_TRUE(std::filesystem::exists(Path("tool/src/zero.txt")));
        EXPECT_FALSE(std::filesystem::exists(Path("tool/src/a.txt")));
        // For the encrypted round, unpacking without the password must fail first; then the right
        // password shows that UnzipFile can read what Zip encrypts.
        if (*password) {
            EXPECT_FALSE(
                ZipUtility::UnzipFile(Path("packed.zip").string(), Path("back").string(), "", nullptr));
            EXPECT_TRUE(
                ZipUtility::UnzipFile(Path("packed.zip").string(), Path("back").string(), password, nullptr));
            EXPECT_EQ(Read("back/src/sub/b.bin"), RandomBytes(5000, 7));
        }
    }
}

TEST_F(ZipUtilityTest, FailedZipLeavesNoOutput) {
    Write("a.txt", "a");
    // The first item is valid and the second does not exist, so packing may already have begun
    // when the failure occurs. No partial archive may remain.
    const std::vector<std::string> items = {Path("a.txt").string(), Path("nothing-here").string()};
    RecordingZip cb;
    EXPECT_FALSE(ZipUtility::Zip(&items, Path("out.zip").string(), "", &cb));
    EXPECT_EQ(cb.finished, std::vector<bool>{false});
    EXPECT_FALSE(std::filesystem::exists(Path("out.zip")));
    RecordingZip none;
    // A null item list is reported through the hook in the same way as a failure during packing.
    EXPECT_FALSE(ZipUtility::Zip(nullptr, Path("out.zip").string(), "", &none));
    EXPECT_EQ(none.finished, std::vector<bool>{false});
}

}  // namespace
}  // namespace tessary

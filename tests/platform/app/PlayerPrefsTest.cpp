/*
 * Exercises PlayerPrefs through its public calls and through the JSON file it keeps in a folder. A
 * test typically changes one object, calls Save and then builds a second object on the same
 * folder, so the values it reads back come from disk and not from memory. Loading happens on first
 * use, not in the constructor, so a log capture has to exist before that use to see the load
 * warnings. Bad files are planted directly in the folder, and the checks cover the log text, the
 * untouched bytes and the ".bad" copy that Save leaves.
 */
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <nlohmann/json.hpp>

#include "TempFolder.h"
#include "platform/app/PlayerPrefs.h"
#include "platform/log/LogSinks.h"

namespace tessary {
namespace {

namespace fs = std::filesystem;

class PlayerPrefsTest : public ::testing::Test {
protected:
    TempFolder folder;
    // Returned as std::string so that a test can append ".bad" with a plain +.
    std::string FileName() const { return PlayerPrefs::kFileName; }
    fs::path FilePath() const { return folder.path() / PlayerPrefs::kFileName; }
};

TEST_F(PlayerPrefsTest, ValuesOfEachKindRoundTripThroughTheFile) {
    {
        PlayerPrefs prefs(folder.path());
        EXPECT_FALSE(prefs.HasKey("Tessary_FRAME"));
        EXPECT_EQ(prefs.GetInt("Tessary_FRAME", 60), 60);
        prefs.SetInt("Tessary_FRAME", 30);
        // The two ends of the int range must survive the trip through JSON numbers unchanged.
        prefs.SetInt("min", INT_MIN);
        prefs.SetInt("max", INT_MAX);
        // 0.1f has no exact binary form and is compared with EXPECT_EQ below, so the file must
        // carry enough digits to give back the identical float.
        prefs.SetFloat("volume", 0.1f);
        // Mixes multi-byte UTF-8 with quotes and a newline, which JSON must escape.
        prefs.SetString("name", "玩家 \"one\"\nline two");
        prefs.SetString("", "empty key");
        EXPECT_TRUE(prefs.HasUnsavedChanges());
        ASSERT_TRUE(prefs.Save());
        EXPECT_FALSE(prefs.HasUnsavedChanges());
    }
    // No temporary file is left beside the saved one.
    for (const auto& entry : fs::directory_iterator(folder.path()))
        EXPECT_EQ(entry.path().filename().string().find(".tmp"), std::string::npos) << entry.path();
    PlayerPrefs reloaded(folder.path());
    EXPECT_EQ(reloaded.GetInt("Tessary_FRAME"), 30);
    EXPECT_EQ(reloaded.GetInt("min"), INT_MIN);
    EXPECT_EQ(reloaded.GetInt("max"), INT_MAX);
    EXPECT_EQ(reloaded.GetFloat("volume"), 0.1f);
    EXPECT_EQ(reloaded.GetString("name"), "玩家 \"one\"\nline two");
    EXPECT_EQ(reloaded.GetString(""), "empty key");
    EXPECT_TRUE(reloaded.HasKey("min"));
}

TEST_F(PlayerPrefsTest, AKeyHoldsOneKindAndGettersOfAnotherKindGiveTheirDefault) {
    PlayerPrefs prefs(folder.path());
    prefs.SetInt("k", 5);
    EXPECT_EQ(prefs.GetFloat("k", -1.0f), -1.0f);
    EXPECT_EQ(prefs.GetString("k", "none"), "none");
    // Setting a key as another kind replaces the old value: the int 5 is gone, so GetInt falls
    // back to its default 7 although "k" still exists.
    prefs.SetString("k", "text");
    EXPECT_EQ(prefs.GetInt("k", 7), 7);
    EXPECT_EQ(prefs.GetString("k"), "text");
    ASSERT_TRUE(prefs.Save());
    // Reads the raw file, because the getters alone would not show a stale "k" left behind under
    // "ints".
    auto file = nlohmann::json::parse(folder.Read(PlayerPrefs::kFileName));
    EXPECT_FALSE(file["ints"].contains("k"));
    EXPECT_EQ(file["strings"]["k"], "text");
}

TEST_F(PlayerPrefsTest, DeleteKeyAndDeleteAllPersistOnSave) {
    PlayerPrefs prefs(folder.path());
    prefs.SetInt("a", 1);
    prefs.SetInt("b", 2);
    prefs.SetInt("c", 3);
    prefs.Save();
    prefs.DeleteKey("a");
    // Deleting an absent key is allowed and does nothing.
    prefs.DeleteKey("never there");
    EXPECT_FALSE(prefs.HasKey("a"));
    prefs.Save();
    // Each temporary object loads the file afresh, so this checks what Save wrote and not what
    // prefs holds in memory.
    EXPECT_FALSE(PlayerPrefs(folder.path()).HasKey("a"));
    EXPECT_EQ(PlayerPrefs(folder.path()).GetInt("b"), 2);
    prefs.DeleteAll();
    prefs.Save();
    PlayerPrefs empty(folder.path());
    EXPECT_FALSE(empty.HasKey("b"));
    EXPECT_FALSE(empty.HasKey("c"));
}

TEST_F(PlayerPrefsTest, LoadsLazilyAndWritesOnlyOnSave) {
    PlayerPrefs prefs(folder.path());
    // Written after construction but before first use: the first read sees it.
    {
        // prefs already exists at this point but has read nothing, so a constructor that loaded
        // the file would miss the 11 saved here.
        PlayerPrefs writer(folder.path());
        writer.SetInt("x", 11);
        writer.Save();
    }
    EXPECT_EQ(prefs.GetInt("x"), 11);
    prefs.SetInt("x", 12);
    EXPECT_EQ(PlayerPrefs(folder.path()).GetInt("x"), 11);  // not saved yet
    // Saving without any change does not create a file.
    TempFolder other;
    PlayerPrefs untouched(other.path());
    // With no file and no change there is nothing to write, and Save still reports success.
    EXPECT_TRUE(untouched.Save());
    EXPECT_FALSE(fs::exists(other.path() / PlayerPrefs::kFileName));
}

TEST_F(PlayerPrefsTest, UnreadableFileIsReportedKeptAndMovedAsideOnSave) {
    struct Case {
        const char* name;
        std::string content;
        const char* reason;
    };
    // Each row gives the file content and a piece of the expected warning. The "binary" row passes
    // its length, 11, because a string built from the bare literal would stop at the leading zero
    // byte and be empty. The "newer" row holds a well-formed "a", yet GetInt("a", -1) must give
    // -1: nothing is taken from a file of another version.
    const std::vector<Case> cases = {
        {"truncated", R"({"format": "tessary-prefs", "version": 1, "ints": {"a": 1)", "not valid JSON"},
        {"array", "[1, 2]", "not a preferences file"},
        {"foreign", R"({"format": "other", "version": 1})", "not a preferences file"},
        {"format not text", R"({"format": 5, "version": 1})", "not a preferences file"},
        {"newer", R"({"format": "tessary-prefs", "version": 2, "ints": {"a": 1}})", "unsupported version 2"},
        {"binary", std::string("\x00\xff\xfe garbage", 11), "not valid JSON"},
        // Nesting deep enough to exhaust the stack of a recursive walk (printing the version) is refused.
        {"deep version",
         R"({"format": "tessary-prefs", "version": )" + std::string(100000, '[') + std::string(100000, ']') +
             "}",
         "nested deeper than 512 levels"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A folder per case keeps one case's ".bad" file from being mistaken for the next one's.
        TempFolder dir;
        dir.Write(PlayerPrefs::kFileName, c.content);
        ScopedLogCapture capture;
        PlayerPrefs prefs(dir.path());
        EXPECT_EQ(prefs.GetInt("a", -1), -1);
        // Exactly one warning: the failed load is reported when GetInt triggers it, before any
        // Save.
        EXPECT_EQ(capture->Count(LogLevel::Warning), 1u);
        EXPECT_TRUE(capture->Contains(LogLevel::Warning, c.reason));
        EXPECT_TRUE(capture->Contains(LogLevel::Warning, (dir.path() / PlayerPrefs::kFileName).string()));
        // Using and changing the preferences leaves the bad file alone...
        prefs.SetInt("b", 2);
        EXPECT_EQ(dir.Read(PlayerPrefs::kFileName), c.content);
        // ...until Save, which keeps it as "<file>.bad".
        ASSERT_TRUE(prefs.Save());
        EXPECT_EQ(dir.Read(std::string(PlayerPrefs::kFileName) + ".bad"), c.content);
        EXPECT_TRUE(capture->Contains(LogLevel::Warning, ".bad"));
        // The new file holds only what was set after the failed load, and it loads normally.
        EXPECT_EQ(PlayerPrefs(dir.path()).GetInt("b"), 2);
    }
}

TEST_F(PlayerPrefsTest, SaveReplacesAnUnreadableFileEvenWithoutChanges) {
    folder.Write(PlayerPrefs::kFileName, "{oops");
    ScopedLogCapture capture;
    PlayerPrefs prefs(folder.path());
    // Save is the first use of prefs, so it has to load the file itself to learn that it is
    // unreadable; a check for unsaved changes alone would leave "{oops" in place.
    ASSERT_TRUE(prefs.Save());
    EXPECT_EQ(folder.Read(FileName() + ".bad"), "{oops");
    // A second capture starts from zero, so the warnings of the first load do not count here.
    ScopedLogCapture after;
    EXPECT_FALSE(PlayerPrefs(folder.path()).HasKey("x"));
    EXPECT_EQ(after->Count(LogLevel::Warning), 0u);
}

TEST_F(PlayerPrefsTest, OversizedFileIsNotLoaded) {
    { std::ofstream(FilePath()) << "{"; }
    // Grows the file to one byte over the limit, the smallest size that must be refused. The
    // stream above sits in its own block so that it is closed before the resize.
    fs::resize_file(FilePath(), PlayerPrefs::kMaxFileBytes + 1);
    ScopedLogCapture capture;
    PlayerPrefs prefs(folder.path());
    EXPECT_FALSE(prefs.HasKey("a"));
    EXPECT_TRUE(capture->Contains(LogLevel::Warning, "limit"));
    EXPECT_EQ(fs::file_size(FilePath()), PlayerPrefs::kMaxFileBytes + 1);
}

TEST_F(PlayerPrefsTest, WrongEntriesAreSkippedOneByOne) {
    // "c" is above INT_MAX (2147483647), "d" is the largest unsigned 64-bit value, "e" has a
    // fraction and "h" is beyond the float range of about 3.4e38. "i" is a whole number among the
    // floats and is accepted as 2.0f.
    folder.Write(PlayerPrefs::kFileName, R"({"format": "tessary-prefs", "version": 1,
        "ints": {"a": 1, "b": "x", "c": 5000000000, "d": 18446744073709551615, "e": 1.5},
        "floats": {"f": 1.5, "g": "no", "h": 1e300, "i": 2},
        "strings": {"s": "ok", "t": 3},
        "extra": true})");
    ScopedLogCapture capture;
    PlayerPrefs prefs(folder.path());
    EXPECT_EQ(prefs.GetInt("a"), 1);
    EXPECT_EQ(prefs.GetFloat("f"), 1.5f);
    EXPECT_EQ(prefs.GetFloat("i"), 2.0f);
    EXPECT_EQ(prefs.GetString("s"), "ok");
    for (const char* key : {"b", "c", "d", "e", "g", "h", "t"}) {
        EXPECT_FALSE(prefs.HasKey(key)) << key;
        EXPECT_TRUE(capture->Contains(LogLevel::Warning, std::string("\"") + key + "\"")) << key;
    }
    // One warning for each of the seven skipped keys; the unknown "extra" member adds none.
    EXPECT_EQ(capture->Count(LogLevel::Warning), 7u);

    folder.Write(PlayerPrefs::kFileName,
                 R"({"format": "tessary-prefs", "version": 1, "ints": [1], "strings": {"s": "kept"}})");
    capture->Clear();
    // A new object is needed, because prefs has already loaded and would not look at the rewritten
    // file.
    PlayerPrefs sectionWrong(folder.path());
    // A section of the wrong type is dropped by itself; the sections beside it still load.
    EXPECT_EQ(sectionWrong.GetString("s"), "kept");
    EXPECT_TRUE(capture->Contains(LogLevel::Warning, "\"ints\""));
}

TEST_F(PlayerPrefsTest, InvalidInputIsRefusedWithAnError) {
    PlayerPrefs prefs(folder.path());
    ScopedLogCapture capture;
    // 0xC3 opens a two-byte sequence, but 0x28 is not a continuation byte, so the value is not
    // valid UTF-8.
    prefs.SetString("bad value", "\xC3\x28");
    prefs.SetInt("\xED\xA0\x80", 1);  // a UTF-16 surrogate encoded as UTF-8
    prefs.SetInt("\xC0\xAF", 1);      // overlong '/'
    // JSON has no way to write NaN or infinity, so neither could be saved.
    prefs.SetFloat("nan", std::nanf(""));
    prefs.SetFloat("inf", INFINITY);
    EXPECT_EQ(capture->Count(LogLevel::Error), 5u);
    EXPECT_FALSE(prefs.HasKey("bad value"));
    EXPECT_FALSE(prefs.HasKey("nan"));
    EXPECT_FALSE(prefs.HasKey("inf"));
    // A refused call leaves no trace: no key, and nothing for Save to write.
    EXPECT_FALSE(prefs.HasUnsavedChanges());
    // Valid two-byte and four-byte characters pass, so the error count stays at 5.
    prefs.SetString("ok", "ümlaut 😀");
    EXPECT_EQ(capture->Count(LogLevel::Error), 5u);
}

TEST_F(PlayerPrefsTest, SaveFailuresKeepTheChangesPending) {
    ScopedLogCapture capture;
    // Built without a folder: values can be set in memory, but Save has nowhere to put them.
    PlayerPrefs nowhere;
    nowhere.SetInt("a", 1);
    EXPECT_FALSE(nowhere.Save());
    EXPECT_TRUE(capture->Contains(LogLevel::Error, "no writable data folder"));

    folder.Write("plain-file", "x");
    // The parent of "sub" is a regular file, so the folder cannot be created and Save must fail.
    PlayerPrefs blocked(folder.path() / "plain-file" / "sub");
    blocked.SetInt("a", 1);
    EXPECT_FALSE(blocked.Save());
    EXPECT_TRUE(blocked.HasUnsavedChanges());

    // A folder where the file should be is unreadable too, and is moved aside like a bad file.
    fs::create_directories(FilePath() / "inside");
    PlayerPrefs shadowed(folder.path());
    EXPECT_FALSE(shadowed.HasKey("a"));
    EXPECT_TRUE(capture->Contains(LogLevel::Warning, "not a regular file"));
    shadowed.SetInt("a", 1);
    EXPECT_TRUE(shadowed.Save());
    // The inner folder is found under the new name, so the whole tree was moved and not deleted.
    EXPECT_TRUE(fs::is_directory(FilePath().string() + ".bad/inside"));
    EXPECT_EQ(PlayerPrefs(folder.path()).GetInt("a"), 1);

    PlayerPrefs nested(folder.path() / "new" / "deeper");
    nested.SetInt("a", 1);
    // Save creates the missing parent folders itself.
    EXPECT_TRUE(nested.Save());
    EXPECT_EQ(PlayerPrefs(folder.path() / "new" / "deeper").GetInt("a"), 1);
}

TEST_F(PlayerPrefsTest, ChangingFolderReadsTheNewOneAndReportsDroppedChanges) {
    TempFolder second;
    {
        PlayerPrefs writer(second.path());
        writer.SetInt("where", 2);
        writer.Save();
    }
    PlayerPrefs prefs(folder.path());
    prefs.SetInt("where", 1);
    ScopedLogCapture capture;
    // The unsaved 1 is dropped with a warning, neither written to the old folder nor carried over,
    // so the next read gives the 2 stored in the new one.
    prefs.SetFolder(second.path());
    EXPECT_TRUE(capture->Contains(LogLevel::Warning, "unsaved"));
    EXPECT_EQ(prefs.GetInt("where"), 2);
    EXPECT_FALSE(fs::exists(FilePath()));
}

}  // namespace
}  // namespace tessary

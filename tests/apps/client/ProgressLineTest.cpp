// The update window's terminal line: formatting, the in-place redraw policy on a terminal and the
// plain lines written elsewhere.
#include <gtest/gtest.h>

#include <cmath>
#include <sstream>
#include <string>
#include <vector>

#include "ProgressLine.h"

namespace tessary::client {
namespace {

using Clock = ProgressLine::Clock;
using std::chrono::milliseconds;

const std::string kDownload = "正在下载资源文件,请稍后...1.2MB/3.4MB";

TEST(ProgressLineTest, FormatsBarPercentAndText) {
    struct Case {
        float progress;
        const char* line;
    };
    for (const Case& c : std::vector<Case>{{0.0f, "[....................]   0%  tips"},
                                           {0.45f, "[#########...........]  45%  tips"},
                                           {0.29f, "[#####...............]  29%  tips"},
                                           {0.049f, "[....................]   4%  tips"},
                                           {0.05f, "[#...................]   5%  tips"},
                                           {0.999f, "[###################.]  99%  tips"},
                                           {1.0f, "[####################] 100%  tips"},
                                           {3.5f, "[####################] 100%  tips"},
                                           {-0.25f, "[....................]   0%  tips"},
                                           {std::nanf(""), "[....................]   0%  tips"},
                                           {INFINITY, "[####################] 100%  tips"}}) {
        EXPECT_EQ(FormatProgressLine("tips", c.progress), c.line) << c.progress;
    }
    EXPECT_EQ(FormatProgressLine(kDownload, 0.5f), "[##########..........]  50%  " + kDownload);
}

TEST(ProgressLineTest, TextsCannotMoveTheCursor) {
    EXPECT_EQ(PrintableText("a\rb\nc\td\x1b[2Je\x7f"), "a b c d [2Je ");
    // U+009B (CSI) and U+0085 are C1 controls; U+00A0 and CJK text stay.
    EXPECT_EQ(PrintableText("x\xc2\x9b"
                            "2Jy\xc2\x85z\xc2\xa0中"),
              "x 2Jy z\xc2\xa0中");
    EXPECT_EQ(FormatProgressLine("a\r\nb", 0.0f), "[....................]   0%  a  b");
}

TEST(ProgressLineTest, ColumnsOfWideAndCombiningCharacters) {
    EXPECT_EQ(DisplayColumns(""), 0u);
    EXPECT_EQ(DisplayColumns("abc"), 3u);
    EXPECT_EQ(DisplayColumns("正在初始化游戏..."), 17u);
    EXPECT_EQ(DisplayColumns("存储空间不足，请释放"), 20u);  // fullwidth comma
    EXPECT_EQ(DisplayColumns("e\xcc\x81"), 1u);              // e + combining acute
    // A malformed byte, then "a", then a cut three-byte sequence: every stray byte counts one.
    const std::string malformed = std::string("\xff") + "a\xe4\xb8";
    EXPECT_EQ(DisplayColumns(malformed), 4u);

    // Cuts at character boundaries, never through a wide character.
    EXPECT_EQ(FitToColumns("正在初始化", 5), "正在");
    EXPECT_EQ(FitToColumns("正在初始化", 6), "正在初");
    EXPECT_EQ(FitToColumns("ab正", 3), "ab");
    EXPECT_EQ(FitToColumns("abc", 10), "abc");
    EXPECT_EQ(FitToColumns("abc", 0), "");
}

// A terminal's view of the stream: what is on the current line after "\r" and "\x1b[K", and the
// finished lines above it.
struct Screen {
    std::vector<std::string> lines;
    std::string current;
};

Screen Render(const std::string& output) {
    Screen screen;
    for (std::size_t i = 0; i < output.size(); ++i) {
        if (output[i] == '\r') {
            screen.current.clear();  // the cursor goes home; the following clear erases the old text
        } else if (output.compare(i, 3, "\x1b[K") == 0) {
            i += 2;
        } else if (output[i] == '\n') {
            screen.lines.push_back(screen.current);
            screen.current.clear();
        } else {
            screen.current += output[i];
        }
    }
    return screen;
}

class InteractiveLineTest : public ::testing::Test {
protected:
    // The output since the last call.
    std::string Take() {
        std::string text = out.str();
        out.str("");
        return text;
    }
    std::ostringstream out;
    ProgressLine line{out, true};
    Clock::time_point t0 = Clock::now();
};

TEST_F(InteractiveLineTest, RedrawsInPlaceOnlyWhenTheLineChanges) {
    line.Update("正在初始化游戏...", 0.0f, t0);
    EXPECT_EQ(Take(), "\r[....................]   0%  正在初始化游戏...\x1b[K");
    line.Update("正在初始化游戏...", 0.001f, t0 + milliseconds(500));
    EXPECT_EQ(Take(), "") << "the same percent and text: nothing to redraw";

    // A bar change within the interval waits; the next frame after it draws the newest state.
    line.Update("正在初始化游戏...", 0.2f, t0 + milliseconds(550));
    EXPECT_EQ(Take(), "\r[####................]  20%  正在初始化游戏...\x1b[K");
    line.Update("正在初始化游戏...", 0.3f, t0 + milliseconds(600));
    line.Update("正在初始化游戏...", 0.4f, t0 + milliseconds(649));
    EXPECT_EQ(Take(), "");
    line.Update("正在初始化游戏...", 0.45f, t0 + milliseconds(650));
    EXPECT_EQ(Take(), "\r[#########...........]  45%  正在初始化游戏...\x1b[K");

    // A new status text is drawn at once, however soon.
    line.Update(kDownload, 0.45f, t0 + milliseconds(651));
    EXPECT_EQ(Take(), "\r[#########...........]  45%  " + kDownload + "\x1b[K");
}

TEST_F(InteractiveLineTest, FinishDrawsThePendingStateAndEndsTheLine) {
    line.Update("a", 0.1f, t0);
    line.Update("a", 0.9f, t0 + milliseconds(10));  // throttled
    line.Finish();
    const Screen screen = Render(Take());
    EXPECT_EQ(screen.lines, std::vector<std::string>{"[##################..]  90%  a"});
    EXPECT_EQ(screen.current, "");

    line.Finish();
    EXPECT_EQ(Take(), "") << "a finished line is not ended twice";
    line.Update("a", 0.9f, t0 + milliseconds(20));
    EXPECT_EQ(Render(Take()).current, "[##################..]  90%  a") << "a new window starts a new line";
}

TEST_F(InteractiveLineTest, MessagesAndLogLinesGoAboveTheLine) {
    line.Update("tips", 0.5f, t0);
    line.Message("资源文件下载失败 : a.bundle");
    line.WriteAbove([&] { out << "[info] a log line\n"; });
    const std::string output = Take();
    const Screen screen = Render(output);
    EXPECT_EQ(screen.lines,
              (std::vector<std::string>{"[message] 资源文件下载失败 : a.bundle", "[info] a log line"}));
    EXPECT_EQ(screen.current, "[##########..........]  50%  tips");
    EXPECT_EQ(output.find("tips[message]"), std::string::npos) << output;
    EXPECT_EQ(output.find("tips[info]"), std::string::npos) << output;

    // Before any window (or after it went away) a log line is written untouched.
    line.Finish();
    Take();
    line.WriteAbove([&] { out << "[info] x\n"; });
    EXPECT_EQ(Take(), "[info] x\n");
}

TEST_F(InteractiveLineTest, TheLineNeverWrapsTheTerminal) {
    line.SetColumns(40);
    line.Update(kDownload, 0.5f, t0);
    const std::string current = Render(Take()).current;
    EXPECT_EQ(current, "[##########..........]  50%  正在下载资");
    EXPECT_LE(DisplayColumns(current), 39u);
}

TEST(PlainLineTest, OneLinePerTextChangeOrFullTenth) {
    std::ostringstream out;
    ProgressLine line(out, false);
    const Clock::time_point t0 = Clock::now();
    struct Step {
        const char* tips;
        float progress;
    };
    // Time plays no part here: every step is at the same instant.
    for (const Step& s : std::vector<Step>{{"正在初始化游戏...", 0.0f},
                                           {"正在初始化游戏...", 0.05f},
                                           {"正在初始化游戏...", 0.099f},
                                           {"正在初始化游戏...", 0.1f},
                                           {"正在初始化游戏...", 0.19f},
                                           {"检查版本", 0.19f},
                                           {"检查版本", 0.95f},
                                           {"检查版本", 0.99f},
                                           {"检查版本", 1.0f},
                                           {"检查版本", 1.0f}}) {
        line.Update(s.tips, s.progress, t0);
    }
    line.Message("有资源文件需要更新, 总计3个文件,共1.5MB大小");
    line.Finish();
    EXPECT_EQ(out.str(),
              "[....................]   0%  正在初始化游戏...\n"
              "[##..................]  10%  正在初始化游戏...\n"
              "[###.................]  19%  检查版本\n"
              "[###################.]  95%  检查版本\n"
              "[####################] 100%  检查版本\n"
              "[message] 有资源文件需要更新, 总计3个文件,共1.5MB大小\n");
}

}  // namespace
}  // namespace tessary::client

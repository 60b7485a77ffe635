// Each showing of a message box is reported once, and a reused box is reported again.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "MessageShowings.h"

namespace tessary::client {
namespace {

// All steps go through one MessageShowings, so each expected result depends on the steps before it
// and the rows cannot be reordered.
TEST(MessageShowingsTest, ReportsEachShowingOnce) {
    struct Step {
        std::size_t box;
        bool visible;
        const char* content;
        bool reported;
        const char* why;
    };
    MessageShowings shown;
    // Box 0 is reported, stays silent while unchanged, is hidden, and is then reported again with
    // the same text: hiding ends a showing. Changing the text of a visible box also starts a new
    // one.
    for (const Step& s :
         std::vector<Step>{{0, false, "", false, "hidden at start"},
                           {0, true, "补丁包初始化失败 !", true, "shown"},
                           {0, true, "补丁包初始化失败 !", false, "still the same showing"},
                           {1, true, "资源文件下载失败 : a", true, "a second box beside it"},
                           {0, false, "", false, "confirmed"},
                           {0, true, "补丁包初始化失败 !", true, "the reused box shows the same text again"},
                           {0, true, "获取服务器配置失败 !", true, "a visible box with another text"},
                           {1, true, "资源文件下载失败 : a", false, "the second box is unchanged"},
                           {2, true, "", false, "visible without text yet"},
                           {2, true, "资源文件下载失败 : b", true, "its text arrived"},
                           {5, true, "far index", true, "indices need not be dense"}}) {
        EXPECT_EQ(shown.Observe(s.box, s.visible, s.content), s.reported) << s.why;
    }
    // Box 1 was last seen with this same text and was not reported, so a report now can only come
    // from the Reset.
    shown.Reset();
    EXPECT_TRUE(shown.Observe(1, true, "资源文件下载失败 : a")) << "another window reports its boxes anew";
}

}  // namespace
}  // namespace tessary::client

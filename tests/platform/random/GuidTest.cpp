/*
 * Checks the text form of version 4 GUIDs, the checker that accepts only that form, and when
 * generated values may repeat. The free NewGuid() must give fresh values even after the default
 * generator is reseeded, while Random::NewGuid() must follow its seed exactly.
 */
#include <gtest/gtest.h>

#include <set>
#include <thread>

#include "platform/random/Guid.h"
#include "platform/random/Random.h"

namespace tessary {
namespace {

TEST(Guid, TextFormAndVersionBits) {
    for (int i = 0; i < 200; ++i) {
        std::string guid = NewGuid();
        ASSERT_EQ(guid.size(), 36u);
        ASSERT_TRUE(IsGuidText(guid)) << guid;
    }
    // With all bits set, formatting still forces the version digit to 4 and the top two variant
    // bits to 10, which turns f into b. With all bits clear the same digits become 4 and 8.
    std::array<std::uint8_t, 16> ones;
    ones.fill(0xFF);
    EXPECT_EQ(FormatGuid(ones), "ffffffff-ffff-4fff-bfff-ffffffffffff");
    EXPECT_EQ(FormatGuid({}), "00000000-0000-4000-8000-000000000000");
}

TEST(Guid, RejectsOtherForms) {
    for (const char* text : {"", "00000000-0000-4000-8000-00000000000",  // too short
                             "00000000-0000-4000-8000-0000000000000",    // too long
                             "00000000-0000-4000-8000_000000000000",     // wrong separator
                             "0000000-00000-4000-8000-000000000000",     // misplaced dash
                             "00000000-0000-1000-8000-000000000000",     // version 1
                             "00000000-0000-4000-c000-000000000000",     // wrong variant
                             "ABCDEF00-0000-4000-8000-000000000000"}) {  // upper case
        EXPECT_FALSE(IsGuidText(text)) << text;
    }
}

TEST(Guid, FreshGuidsDoNotRepeatAcrossThreadsOrReseeding) {
    std::set<std::string> seen;
    Random::Default().InitState(1);
    for (int i = 0; i < 1000; ++i) seen.insert(NewGuid());
    // Same seed as before: if NewGuid() drew from this generator, the second thousand would
    // duplicate the first and the set would stay far below 1000 + 1000 + 1.
    Random::Default().InitState(1);
    for (int i = 0; i < 1000; ++i) seen.insert(NewGuid());
    std::string fromThread;
    std::thread([&] { fromThread = NewGuid(); }).join();
    seen.insert(fromThread);
    EXPECT_EQ(seen.size(), 2001u);
}

TEST(Guid, SeededGeneratorIsDeterministic) {
    Random a(99);
    Random b(99);
    std::string guid = a.NewGuid();
    EXPECT_TRUE(IsGuidText(guid));
    EXPECT_EQ(guid, b.NewGuid());
    EXPECT_NE(guid, a.NewGuid());
}

}  // namespace
}  // namespace tessary

// [net] FrameAssembler: frames cut out of reads split anywhere, and invalid length fields.
#include <gtest/gtest.h>

#include <random>

#include "net/FrameAssembler.h"

namespace tessary::test {
namespace {

using Bytes = std::vector<std::uint8_t>;

// What one Feed() run saw: copies of the delivered bodies, plus the result and error text of the
// last Append() made. With no reads at all, ok stays true.
struct Fed {
    std::vector<Bytes> bodies;
    std::vector<std::size_t> afterRead;  // bodies delivered after each read
    bool ok = true;
    std::string error;
};

// Stops at the first failed Append(), so later reads never reach the assembler. afterRead has one
// entry for each read tried, the failing one included.
Fed Feed(FrameAssembler& assembler, const std::vector<Bytes>& reads) {
    Fed fed;
    for (const Bytes& read : reads) {
        fed.ok = assembler.Append(
            read.data(), read.size(),
            [&fed](const std::uint8_t* p, std::size_t n) { fed.bodies.emplace_back(p, p + n); }, fed.error);
        fed.afterRead.push_back(fed.bodies.size());
        if (!fed.ok) break;
    }
    return fed;
}

// Checks when a body arrives, not just what it holds. The length field is big-endian and counts
// its own four bytes, so {0, 0, 0, 7} announces three bytes of body.
TEST(FrameAssemblerTest, FramesAreDeliveredOnceComplete) {
    struct Case {
        const char* name;
        std::vector<Bytes> reads;
        std::vector<std::size_t> afterRead;
        std::vector<Bytes> bodies;
        std::size_t buffered;
    };
    // In the third case the 14 bytes split into 5 + 6 + 3. The last three are an incomplete length
    // field, so two bodies come out and Buffered() reports 3.
    const Case cases[] = {
        {"one frame in one read", {{0, 0, 0, 7, 0x41, 0x42, 0x43}}, {1}, {{0x41, 0x42, 0x43}}, 0},
        {"one frame over three reads",
         {{0, 0}, {0, 7, 0x41}, {0x42, 0x43}},
         {0, 0, 1},
         {{0x41, 0x42, 0x43}},
         0},
        {"two frames and the start of a third",
         {{0, 0, 0, 5, 1, 0, 0, 0, 6, 2, 3, 0, 0, 0}},
         {2},
         {{1}, {2, 3}},
         3},
        {"an empty body at the end of a read", {{0, 0, 0, 5, 9, 0, 0, 0, 4}}, {2}, {{9}, {}}, 0},
        {"an empty body split in its length", {{0, 0}, {0, 4}}, {0, 1}, {{}}, 0},
        {"byte by byte", {{0}, {0}, {0}, {6}, {1}, {2}}, {0, 0, 0, 0, 0, 1}, {{1, 2}}, 0},
    };
    for (const Case& c : cases) {
        FrameAssembler assembler;
        const Fed fed = Feed(assembler, c.reads);
        EXPECT_TRUE(fed.ok) << c.name << ": " << fed.error;
        EXPECT_EQ(fed.afterRead, c.afterRead) << c.name;
        EXPECT_EQ(fed.bodies, c.bodies) << c.name;
        EXPECT_EQ(assembler.Buffered(), c.buffered) << c.name;
    }
}

TEST(FrameAssemblerTest, InvalidLengthsFailAsSoonAsTheirFourBytesAreThere) {
    struct Case {
        const char* name;
        Bytes lengthField;
        const char* message;
    };
    // The limit covers the whole frame with its length field: 0x1001 is 4097, one more than the
    // 4096 the assemblers below are given. 0xFFFFFFFF has to be reported as -1, so the field is
    // read as signed.
    const Case cases[] = {
        {"zero", {0, 0, 0, 0}, "invalid frame length 0 (below 4)"},
        {"three", {0, 0, 0, 3}, "invalid frame length 3 (below 4)"},
        {"negative", {0xFF, 0xFF, 0xFF, 0xFF}, "invalid frame length -1 (below 4)"},
        {"above the limit", {0, 0, 0x10, 0x01}, "frame length 4097 is above the limit of 4096 bytes"},
    };
    for (const Case& c : cases) {
        // Split or whole, after a good frame: the good frame comes out, nothing of the bad one is kept.
        for (std::size_t cut = 0; cut <= 4; ++cut) {
            // The first cut bytes of the bad field travel with the good frame, the rest come in
            // the second read. With cut 0 the second read fails; with cut 4 the first one already
            // does and the second would be empty. Either way Feed() stops before {1, 2, 3}.
            FrameAssembler assembler(4096);
            Bytes good{0, 0, 0, 5, 42};
            Bytes first = good;
            first.insert(first.end(), c.lengthField.begin(), c.lengthField.begin() + cut);
            const Bytes second(c.lengthField.begin() + cut, c.lengthField.end());
            const Fed fed = Feed(assembler, {first, second, {1, 2, 3}});
            EXPECT_FALSE(fed.ok) << c.name;
            EXPECT_EQ(fed.error, c.message) << c.name;
            EXPECT_EQ(fed.bodies, std::vector<Bytes>{{42}}) << c.name;
            EXPECT_EQ(assembler.Buffered(), 0u) << c.name;
            EXPECT_TRUE(assembler.failed());
        }
    }
    FrameAssembler atLimit(4096);
    // 0x1000 is 4096, so this frame is the four length bytes and a body of 4092 sevens.
    Bytes frame(4096, 7);
    frame[0] = 0, frame[1] = 0, frame[2] = 0x10, frame[3] = 0;
    EXPECT_EQ(Feed(atLimit, {frame}).bodies.size(), 1u) << "a frame of exactly the limit is fine";
}

// The seed is fixed, so a failing round comes back on the next run of the same build.
TEST(FrameAssemblerTest, RandomStreamsCutAtRandomPointsGiveBackTheSentFrames) {
    std::mt19937 random(12345);
    for (int round = 0; round < 200; ++round) {
        std::vector<Bytes> sent;
        Bytes stream;
        const int frames = std::uniform_int_distribution<int>(1, 40)(random);
        for (int f = 0; f < frames; ++f) {
            // Mostly small bodies, some empty, some longer than one read.
            const int kind = std::uniform_int_distribution<int>(0, 9)(random);
            // One draw in ten gives an empty body, one in ten a body of 8000 to 20000 bytes, and
            // the other eight 1 to 300 bytes.
            const std::size_t size = kind == 0 ? 0 : kind == 9 ? std::uniform_int_distribution<std::size_t>(8000, 20000)(random)
                                                               : std::uniform_int_distribution<std::size_t>(1, 300)(random);
            Bytes body(size);
            for (auto& b : body) b = static_cast<std::uint8_t>(random());
            // A body of 300 bytes gives 304, or 0x130, sent as 0, 0, 1, 0x30.
            const std::uint32_t length = static_cast<std::uint32_t>(size + 4);
            stream.insert(stream.end(), {static_cast<std::uint8_t>(length >> 24), static_cast<std::uint8_t>(length >> 16),
                                         static_cast<std::uint8_t>(length >> 8), static_cast<std::uint8_t>(length)});
            stream.insert(stream.end(), body.begin(), body.end());
            sent.push_back(std::move(body));
        }
        std::vector<Bytes> reads;
        for (std::size_t at = 0; at < stream.size();) {
            // A read takes at least one byte, so the loop ends, and at most what is left, so the
            // last read stops exactly at the end of the stream.
            const std::size_t n = std::min(stream.size() - at, std::uniform_int_distribution<std::size_t>(1, 9000)(random));
            reads.emplace_back(stream.begin() + static_cast<std::ptrdiff_t>(at),
                               stream.begin() + static_cast<std::ptrdiff_t>(at + n));
            at += n;
        }
        FrameAssembler assembler;
        const Fed fed = Feed(assembler, reads);
        ASSERT_TRUE(fed.ok) << fed.error;
        ASSERT_EQ(fed.bodies, sent) << "round " << round;
        // The stream ends on a frame boundary, so any byte still held here would mean the
        // assembler lost its place.
        EXPECT_EQ(assembler.Buffered(), 0u);
    }
}

}  // namespace
}  // namespace tessary::test

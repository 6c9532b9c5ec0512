// The input ring: frames keep their index across the ring's wrap, a reader
// too late is told so, lost frames keep their place and are reported, and a
// block read while the writer runs is never torn.
#include "audio/InputRing.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <thread>

namespace korvanta {
namespace {

// Each frame holds its own index, so a copy shows where it came from.
using Frame = std::int64_t;

void writeFrames(InputRing& ring, std::int64_t count)
{
    std::vector<Frame> block(static_cast<std::size_t>(count));
    for (std::int64_t i = 0; i < count; ++i)
        block[static_cast<std::size_t>(i)] = ring.written() + i;
    ring.write(reinterpret_cast<const std::uint8_t*>(block.data()), count);
}

std::vector<Frame> readFrames(const InputRing& ring, std::int64_t from, std::int64_t count,
                              InputRing::Read* result, std::vector<InputGap>* gaps = nullptr)
{
    std::vector<Frame> out(static_cast<std::size_t>(count), -1);
    *result = ring.read(from, count, reinterpret_cast<std::uint8_t*>(out.data()), gaps);
    return out;
}

TEST(InputRing, FramesKeepTheirIndexAcrossTheWrapAndALateReaderIsTold)
{
    InputRing ring(sizeof(Frame), 100);
    InputRing::Read r;
    readFrames(ring, 0, 10, &r);
    EXPECT_EQ(r, InputRing::Read::NotYet);

    for (int i = 0; i < 7; ++i)
        writeFrames(ring, 37);  // 259 frames: the ring wrapped twice
    EXPECT_EQ(ring.written(), 259);
    EXPECT_EQ(ring.oldest(), 159);

    struct Case {
        std::int64_t from, count;
        InputRing::Read expected;
    } cases[] = {
        {159, 100, InputRing::Read::Done},        // all the ring holds, across its end
        {190, 30, InputRing::Read::Done},
        {158, 10, InputRing::Read::Overwritten},  // its first frame is gone
        {250, 10, InputRing::Read::NotYet},       // its last is not written yet
        {0, 101, InputRing::Read::Overwritten},   // longer than the ring
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "frames " << c.from << "+" << c.count);
        const std::vector<Frame> got = readFrames(ring, c.from, c.count, &r);
        ASSERT_EQ(r, c.expected);
        for (std::int64_t i = 0; r == InputRing::Read::Done && i < c.count; ++i)
            ASSERT_EQ(got[static_cast<std::size_t>(i)], c.from + i);
    }
}

TEST(InputRing, LostFramesKeepTheirPlaceReadAsSilenceAndAreReportedWithTheirRange)
{
    InputRing ring(sizeof(Frame), 1000);
    writeFrames(ring, 100);
    ring.lose(20, true);
    writeFrames(ring, 50);
    ring.lose(5, false);
    writeFrames(ring, 50);
    ASSERT_EQ(ring.written(), 225);

    InputRing::Read r;
    std::vector<InputGap> gaps;
    std::vector<Frame> got = readFrames(ring, 90, 100, &r, &gaps);
    ASSERT_EQ(r, InputRing::Read::Done);
    EXPECT_EQ(gaps, (std::vector<InputGap>{{100, 20, true}, {170, 5, false}}));
    EXPECT_EQ(got[9], 99);
    EXPECT_EQ(got[10], 0);   // lost: silence
    EXPECT_EQ(got[29], 0);
    EXPECT_EQ(got[30], 120);  // the frame after the gap keeps its index

    readFrames(ring, 0, 100, &r, &gaps);
    ASSERT_EQ(r, InputRing::Read::Done);
    EXPECT_TRUE(gaps.empty());
    readFrames(ring, 175, 50, &r, &gaps);
    EXPECT_TRUE(gaps.empty());
}

// The writer runs on its thread as far ahead of the reader as the reader
// allows: for three blocks in four no further than the ring holds, so they
// must be read whole; for every fourth half a block further, and the
// reader waits until the writer is about to overwrite it, so the copy
// races the overwrite. Whatever a read calls whole must hold exactly its
// frames.
TEST(InputRing, ABlockReadWhileTheWriterRunsIsWholeOrReportedOverwritten)
{
    constexpr std::int64_t kCapacity = 4096, kBlock = 1000, kTotal = 8'000'000, kWrite = 97;
    InputRing ring(sizeof(Frame), kCapacity);
    std::atomic<std::int64_t> allowed{kCapacity};
    std::thread writer([&] {
        while (ring.written() < kTotal) {
            if (ring.written() + kWrite <= allowed.load())
                writeFrames(ring, kWrite);
            else
                std::this_thread::yield();
        }
    });

    std::int64_t safe = 0, safeWhole = 0, torn = 0;
    std::vector<Frame> got(kBlock);
    for (std::int64_t next = 0, block = 0; next + kBlock <= kTotal; next += kBlock, ++block) {
        const bool racing = block % 4 == 3;
        allowed = next + kCapacity + (racing ? kBlock / 2 : 0);
        const std::int64_t until = racing ? std::min(next + kCapacity - kWrite, kTotal) : next + kBlock;
        while (ring.written() < until)
            std::this_thread::yield();
        const auto r = ring.read(next, kBlock, reinterpret_cast<std::uint8_t*>(got.data()));
        ASSERT_NE(r, InputRing::Read::NotYet);
        safe += !racing;
        if (r == InputRing::Read::Done) {
            safeWhole += !racing;
            for (std::int64_t i = 0; i < kBlock; ++i)
                torn += got[static_cast<std::size_t>(i)] != next + i;
        }
    }
    allowed = kTotal + kCapacity;
    writer.join();
    EXPECT_EQ(torn, 0);
    EXPECT_EQ(safeWhole, safe);
}

} // namespace
} // namespace korvanta

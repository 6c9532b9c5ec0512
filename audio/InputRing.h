#pragma once
// The frames an input stream has captured, kept in bounded memory and
// addressed by their index since the stream started (its frame clock).
//
// One writer, the device thread, appends what the device delivers and
// reports what the device lost; one reader, the GUI thread, copies out any
// range it asks for. Frames pass without a lock and neither side waits for
// the other, so a slow reader never holds up the device: the writer overwrites the
// oldest frames, and a reader that comes too late learns so instead of
// getting a block spliced from two passes of the ring.
//
// Frames are kept as the device delivers them (raw bytes, `frameBytes`
// each): what a block needs converted (channel flip, polarity, DC offset)
// is done per block by its reader, as before.
//
// Lost frames keep their place on the clock. A gap advances the write
// index without data (its frames read as silence) and is recorded with its
// range, exact where the device said how much it lost, an estimate
// otherwise, so that a reader of consecutive frames sees the gap instead of
// a silent splice.

#include <atomic>
#include <cstdint>
#include <mutex>
#include <vector>

namespace korvanta {

// A range of lost frames on the stream's clock: [first, first + frames).
struct InputGap {
    std::int64_t first = 0;
    std::int64_t frames = 0;
    bool exact = true;  // false: the device knew that it lost, not how much

    bool operator==(const InputGap&) const = default;
};

class InputRing {
public:
    enum class Read { Done, NotYet, Overwritten };

    InputRing(int frameBytes, std::int64_t capacityFrames);

    int frameBytes() const { return frameBytes_; }
    std::int64_t capacity() const { return capacity_; }

    // --- the writer (device thread) ---------------------------------------
    // Appends `frames` frames.
    void write(const std::uint8_t* data, std::int64_t frames);
    // The device lost `frames` frames here; they keep their place on the
    // clock and read as silence.
    void lose(std::int64_t frames, bool exact);

    // --- the reader (any one thread) --------------------------------------
    // Frames written so far, lost ones included: the next frame's index.
    std::int64_t written() const { return written_.load(std::memory_order_acquire); }
    // The oldest frame still held.
    std::int64_t oldest() const;
    // Copies frames [from, from + frames) to dst (frames * frameBytes()
    // bytes). NotYet: not all of them are written yet, nothing is copied.
    // Overwritten: some were overwritten before or while they were copied
    // (or the range is longer than the ring); dst holds nothing usable. Done: dst holds them, and `gaps` (when
    // given) the lost ranges that overlap them, in order.
    Read read(std::int64_t from, std::int64_t frames, std::uint8_t* dst,
              std::vector<InputGap>* gaps = nullptr) const;

private:
    void copyIn(std::int64_t at, const std::uint8_t* data, std::int64_t frames);

    const int frameBytes_;
    const std::int64_t capacity_;
    std::vector<std::uint8_t> data_;
    // Frames [0, written_) are complete. Before the writer overwrites a
    // frame it raises reserved_ past it, so a reader that finds reserved_
    // still below its range's end plus capacity after copying knows the
    // copy is whole.
    std::atomic<std::int64_t> written_{0};
    std::atomic<std::int64_t> reserved_{0};

    // Gaps are rare; a short lock keeps their list simple. Old ones are
    // dropped once the ring no longer holds their frames.
    mutable std::mutex gapsMutex_;
    std::vector<InputGap> gaps_;
};

} // namespace korvanta

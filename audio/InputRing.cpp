#include "audio/InputRing.h"

#include <algorithm>
#include <cstring>

namespace korvanta {

InputRing::InputRing(int frameBytes, std::int64_t capacityFrames)
    : frameBytes_(std::max(1, frameBytes)), capacity_(std::max<std::int64_t>(1, capacityFrames)),
      data_(static_cast<std::size_t>(capacity_ * frameBytes_))
{
}

void InputRing::copyIn(std::int64_t at, const std::uint8_t* data, std::int64_t frames)
{
    const std::int64_t start = at % capacity_;
    const std::int64_t first = std::min(frames, capacity_ - start);
    std::uint8_t* base = data_.data();
    const auto bytes = [this](std::int64_t n) { return static_cast<std::size_t>(n * frameBytes_); };
    if (data) {
        std::memcpy(base + bytes(start), data, bytes(first));
        std::memcpy(base, data + bytes(first), bytes(frames - first));
    } else {
        std::memset(base + bytes(start), 0, bytes(first));
        std::memset(base, 0, bytes(frames - first));
    }
}

void InputRing::write(const std::uint8_t* data, std::int64_t frames)
{
    // In pieces no longer than the ring, each announced before it lands.
    while (frames > 0) {
        const std::int64_t n = std::min(frames, capacity_);
        const std::int64_t at = written_.load(std::memory_order_relaxed);
        reserved_.store(at + n, std::memory_order_relaxed);
        std::atomic_thread_fence(std::memory_order_release);
        copyIn(at, data, n);
        written_.store(at + n, std::memory_order_release);
        if (data)
            data += n * frameBytes_;
        frames -= n;
    }
}

void InputRing::lose(std::int64_t frames, bool exact)
{
    if (frames <= 0)
        return;
    const std::int64_t at = written_.load(std::memory_order_relaxed);
    {
        std::lock_guard lock(gapsMutex_);
        const std::int64_t held = at + frames - capacity_;
        std::erase_if(gaps_, [held](const InputGap& g) { return g.first + g.frames <= held; });
        gaps_.push_back({at, frames, exact});
    }
    write(nullptr, frames);
}

std::int64_t InputRing::oldest() const
{
    return std::max<std::int64_t>(0, reserved_.load(std::memory_order_acquire) - capacity_);
}

InputRing::Read InputRing::read(std::int64_t from, std::int64_t frames, std::uint8_t* dst,
                                std::vector<InputGap>* gaps) const
{
    if (frames <= 0)
        return Read::Done;
    if (from < 0 || frames > capacity_)
        return Read::Overwritten;
    if (from + frames > written_.load(std::memory_order_acquire))
        return Read::NotYet;
    if (from < oldest())
        return Read::Overwritten;

    const std::int64_t start = from % capacity_;
    const std::int64_t first = std::min(frames, capacity_ - start);
    const std::uint8_t* base = data_.data();
    const auto bytes = [this](std::int64_t n) { return static_cast<std::size_t>(n * frameBytes_); };
    std::memcpy(dst, base + bytes(start), bytes(first));
    std::memcpy(dst + bytes(first), base, bytes(frames - first));

    // Whatever the writer announced by now may have landed in the copy.
    std::atomic_thread_fence(std::memory_order_acquire);
    if (from < reserved_.load(std::memory_order_relaxed) - capacity_)
        return Read::Overwritten;

    if (gaps) {
        gaps->clear();
        std::lock_guard lock(gapsMutex_);
        for (const InputGap& g : gaps_)
            if (g.first < from + frames && g.first + g.frames > from)
                gaps->push_back(g);
    }
    return Read::Done;
}

} // namespace korvanta

#pragma once

#include <atomic>
#include <cstdint>
#include <cstring>

// Tank work that the message thread hands to the audio thread, done at the start of the next
// block so that a tank is never touched by two threads at once: the crossfade of a program change
// into a freshly prepared tank, or the clearing of the running tank's loop. One lock-free word; a
// newer request replaces an older one not yet taken, except that a request without tank work
// keeps the older request's work. Any number of posting threads (they are serialised anyway), one
// taking thread.
class TankRequestMailbox
{
public:
    enum class Work : std::uint32_t
    {
        none = 0,
        crossfade = 1, // prepare the idle tank afresh, make it active, linear crossfade from fromGain
        clear = 2,     // clear the active tank's loop filters, and its loop too if it runs loud
    };

    struct Request
    {
        Work work = Work::none;
        float fromGain = 1.0f;
        bool programLoaded = false; // forget the held geometry; the next geometry change copies a tank
    };

    void post (const Request& request) noexcept
    {
        auto old = word.load (std::memory_order_relaxed);
        for (;;)
        {
            Request merged = request;
            Request pending;
            if (decode (old, pending))
            {
                if (merged.work == Work::none)
                {
                    merged.work = pending.work;
                    merged.fromGain = pending.fromGain;
                }
                merged.programLoaded = merged.programLoaded || pending.programLoaded;
            }
            if (word.compare_exchange_weak (old, encode (merged), std::memory_order_acq_rel, std::memory_order_relaxed))
                return;
        }
    }

    // Takes the pending request, if any (audio thread).
    bool take (Request& out) noexcept { return decode (word.exchange (0, std::memory_order_acq_rel), out); }

    void discard() noexcept { word.store (0, std::memory_order_release); }

private:
    static constexpr std::uint64_t kPresent = 1u << 31;
    static constexpr std::uint64_t kProgramLoaded = 1u << 2;
    static constexpr std::uint64_t kWorkMask = 3u;

    static std::uint64_t encode (const Request& r) noexcept
    {
        std::uint32_t gainBits = 0;
        std::memcpy (&gainBits, &r.fromGain, sizeof (gainBits));
        return ((std::uint64_t) gainBits << 32) | kPresent | (r.programLoaded ? kProgramLoaded : 0u)
               | (std::uint64_t) r.work;
    }

    static bool decode (std::uint64_t w, Request& r) noexcept
    {
        if ((w & kPresent) == 0)
            return false;
        const auto gainBits = (std::uint32_t) (w >> 32);
        std::memcpy (&r.fromGain, &gainBits, sizeof (gainBits));
        r.work = (Work) (w & kWorkMask);
        r.programLoaded = (w & kProgramLoaded) != 0;
        return true;
    }

    std::atomic<std::uint64_t> word { 0 };
};

#pragma once
// tbb::parallel_for as ThreadSanitizer sees it. oneTBB hands work to its threads and back inside
// its own library, which is not built with the sanitizer, so the sanitizer would take every write
// of a piece read after the loop for a race (and report each one before its suppression drops it,
// which made a test of a frame run for many minutes). Under ThreadSanitizer the loop says so
// itself: its pieces start after the call, and the call returns after them. Pieces stay unordered
// among themselves, so races between them are still found.

#include <tbb/parallel_for.h>

#if defined(__SANITIZE_THREAD__)
#define QUORIN_THREAD_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(thread_sanitizer)
#define QUORIN_THREAD_SANITIZER 1
#endif
#endif

#ifdef QUORIN_THREAD_SANITIZER
#include <sanitizer/tsan_interface.h>
#endif

namespace platform::threads {

namespace detail {

// The two hand-offs of one loop; nothing without ThreadSanitizer.
class LoopHandOffs {
public:
#ifdef QUORIN_THREAD_SANITIZER
    LoopHandOffs() { __tsan_release(&m_start); }
    ~LoopHandOffs() { __tsan_acquire(&m_done); }
    void pieceStarts() { __tsan_acquire(&m_start); }
    void pieceEnds() { __tsan_release(&m_done); }

private:
    char m_start = 0;
    char m_done = 0;
#else
    void pieceStarts() { }
    void pieceEnds() { }
#endif
};

} // namespace detail

// tbb::parallel_for(range, body).
template<typename Range, typename Body> void parallelFor(const Range& range, const Body& body)
{
    detail::LoopHandOffs handOffs;
    tbb::parallel_for(range, [&](const Range& piece) {
        handOffs.pieceStarts();
        body(piece);
        handOffs.pieceEnds();
    });
}

// tbb::parallel_for(first, last, body): body(i) for every i in [first, last).
template<typename Index, typename Body> void parallelFor(Index first, Index last, const Body& body)
{
    detail::LoopHandOffs handOffs;
    tbb::parallel_for(first, last, [&](Index i) {
        handOffs.pieceStarts();
        body(i);
        handOffs.pieceEnds();
    });
}

} // namespace platform::threads

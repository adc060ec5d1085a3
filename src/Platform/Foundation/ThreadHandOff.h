#pragma once

// Work handed to another thread through Qt, marked for ThreadSanitizer. Qt is not built with it,
// so it cannot see the locks in Qt's thread pool and event queue that order what the poster
// wrote before the hand-off before what the receiving thread reads, and would take every such
// read for a race. The poster calls `sent` once it has written everything the work carries, the
// receiver calls `received` before it reads any of it, both with the queue's token. Without
// ThreadSanitizer both do nothing.
#if defined(__SANITIZE_THREAD__)
#define MQ_THREAD_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(thread_sanitizer)
#define MQ_THREAD_SANITIZER 1
#endif
#endif

#ifdef MQ_THREAD_SANITIZER
#include <sanitizer/tsan_interface.h>
#endif

namespace ThreadHandOff {

#ifdef MQ_THREAD_SANITIZER
constexpr bool isMarked = true;
inline void sent(void* queue) {
    __tsan_release(queue);
}
inline void received(void* queue) {
    __tsan_acquire(queue);
}
#else
constexpr bool isMarked = false;
inline void sent(void*) {}
inline void received(void*) {}
#endif

} // namespace ThreadHandOff

#pragma once

#include <QtGlobal>

// What AddressSanitizer, when the tests are built with it, does to the memory a process holds.
// Freed blocks wait in its quarantine, so that a use after free is caught, before they are handed
// out again: resident memory grows until the quarantine is full, however little the program keeps.
class AddressSanitizer {
public:
    static constexpr bool isActive();
    // What the program itself holds on the heap, the quarantine left out; -1 without ASan.
    static qint64 heapInUseKiB();
    // The most the quarantine holds as ASAN_OPTIONS sizes it, its shared part and a cache for
    // each of `threads` threads; 0 without ASan.
    static qint64 quarantineKiB(int threads);
};

#if defined(__SANITIZE_ADDRESS__)
#define MQ_ADDRESS_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define MQ_ADDRESS_SANITIZER 1
#endif
#endif

constexpr bool AddressSanitizer::isActive() {
#ifdef MQ_ADDRESS_SANITIZER
    return true;
#else
    return false;
#endif
}

#include "ProcessMemory.h"

#if __has_include(<malloc.h>)
#include <malloc.h> // defines __GLIBC__ on glibc
#endif

namespace {
// The main thread's arena and one that the workers share.
constexpr int arenaCount = 2;
} // namespace

void ProcessMemory::limitArenas() {
#if defined(__GLIBC__)
    mallopt(M_ARENA_MAX, arenaCount);
#endif
}

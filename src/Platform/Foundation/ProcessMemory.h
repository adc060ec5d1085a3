#pragma once

// Allocator settings for a process that stays resident and mostly idle.
class ProcessMemory {
public:
    // Call before any thread starts. By default glibc gives each busy thread an arena of its
    // own, and the memory a worker frees stays in its arena: with two, the picker keeps about
    // 4 MB less once its background work is done.
    static void limitArenas();
};

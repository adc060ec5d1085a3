#include "AddressSanitizer.h"

#include <QByteArray>
#include <QList>

#include <cstddef>

#ifdef MQ_ADDRESS_SANITIZER
// From the sanitizers' allocator interface, which GCC does not ship a header for.
extern "C" std::size_t __sanitizer_get_current_allocated_bytes();
#endif

namespace {

// One flag of ASAN_OPTIONS, whose flags are separated by colons, commas or white space.
qint64 optionValue(const QByteArray& name, qint64 fallback) {
    QByteArray options = qgetenv("ASAN_OPTIONS");
    for (const char separator : {',', ' ', '\t', '\n'})
        options.replace(separator, ':');
    qint64 value = fallback;
    for (const QByteArray& option : options.split(':')) {
        if (option.startsWith(name + '='))
            value = option.mid(name.size() + 1).toLongLong();
    }
    // A negative size means the sanitizer's own default.
    return value < 0 ? fallback : value;
}

} // namespace

qint64 AddressSanitizer::heapInUseKiB() {
#ifdef MQ_ADDRESS_SANITIZER
    return static_cast<qint64>(__sanitizer_get_current_allocated_bytes() / 1024);
#else
    return -1;
#endif
}

qint64 AddressSanitizer::quarantineKiB(int threads) {
    if (!isActive())
        return 0;
    // The defaults of 64-bit Linux.
    constexpr qint64 sharedMiB = 256;
    constexpr qint64 perThreadKiB = 1024;
    return optionValue("quarantine_size_mb", sharedMiB) * 1024 +
           threads * optionValue("thread_local_quarantine_size_kb", perThreadKiB);
}

#pragma once

#include "Platform/Foundation/Log.h"

#include <QByteArray>
#include <QString>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

// A property that does not hold is a finding, reported and minimised like a crash.
#define MQ_FUZZ_CHECK(condition)                                                                   \
    do {                                                                                           \
        if (!(condition)) {                                                                        \
            std::fprintf(stderr, "%s:%d: check failed: %s\n", __FILE__, __LINE__, #condition);     \
            std::abort();                                                                          \
        }                                                                                          \
    } while (false)

namespace FuzzSupport {

// The input itself, not a copy: AddressSanitizer then sees any read past its last byte.
inline QByteArray bytesOf(const uint8_t* data, size_t size) {
    return QByteArray::fromRawData(reinterpret_cast<const char*>(data),
                                   static_cast<qsizetype>(size));
}

// Log lines would flood the output at thousands of inputs a second.
inline void silenceLog() {
    Log::setSink([](const QString&) {});
}

} // namespace FuzzSupport

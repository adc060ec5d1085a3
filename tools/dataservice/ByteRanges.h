#pragma once

#include <cstddef>
#include <optional>
#include <string_view>
#include <vector>

// What a Range header asks of a representation of `size` bytes. Ranges are clamped to the
// representation, overlapping and adjacent ones merged; several parts left after that are
// answered with the whole representation (which HTTP allows), so that no answer is ever larger
// than the representation itself.
class ByteRanges {
public:
    enum class Answer { Whole, Part, Unsatisfiable };
    struct Selection {
        Answer answer = Answer::Whole;
        size_t offset = 0;
        size_t length = 0;
    };

    // A header that is absent or malformed, or of another unit than bytes, asks for the whole.
    static Selection select(std::string_view rangeHeader, size_t size);

private:
    struct Span {
        size_t begin;
        size_t end; // one past the last byte
    };

    // The satisfiable ranges, in the order given; nothing when the header is malformed.
    static std::optional<std::vector<Span>> parse(std::string_view rangeHeader, size_t size);
    // One "first-last", "first-" or "-suffix" range; malformed when false, empty when beyond.
    static bool parseRange(std::string_view rangeText, size_t size, std::optional<Span>& span);
    static std::vector<Span> merged(std::vector<Span> spans);
};

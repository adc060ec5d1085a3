#include "ByteRanges.h"

#include "HeaderList.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cstdint>

namespace {

constexpr std::string_view kUnit = "bytes=";

std::optional<uint64_t> parseNumber(std::string_view text) {
    uint64_t value = 0;
    const auto [rest, status] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (text.empty() || status != std::errc() || rest != text.data() + text.size()) {
        return std::nullopt;
    }
    return value;
}

bool startsWithUnit(std::string_view header) {
    return header.size() >= kUnit.size() &&
           std::equal(kUnit.begin(), kUnit.end(), header.begin(), [](char expected, char c) {
               return expected == std::tolower(static_cast<unsigned char>(c));
           });
}

} // namespace

ByteRanges::Selection ByteRanges::select(std::string_view rangeHeader, size_t size) {
    const auto spans = parse(rangeHeader, size);
    if (!spans) {
        return {};
    }
    const std::vector<Span> parts = merged(*spans);
    if (parts.empty()) {
        return {Answer::Unsatisfiable};
    }
    if (parts.size() > 1) {
        return {};
    }
    return {Answer::Part, parts.front().begin, parts.front().end - parts.front().begin};
}

std::optional<std::vector<ByteRanges::Span>> ByteRanges::parse(std::string_view rangeHeader,
                                                               size_t size) {
    if (!startsWithUnit(rangeHeader)) {
        return std::nullopt;
    }
    const std::vector<std::string_view> rangeTexts =
        HeaderList::elements(rangeHeader.substr(kUnit.size()));
    if (rangeTexts.empty()) {
        return std::nullopt;
    }
    std::vector<Span> spans;
    for (const std::string_view rangeText : rangeTexts) {
        std::optional<Span> span;
        if (!parseRange(rangeText, size, span)) {
            return std::nullopt;
        }
        if (span) {
            spans.push_back(*span);
        }
    }
    return spans;
}

bool ByteRanges::parseRange(std::string_view rangeText, size_t size, std::optional<Span>& span) {
    const size_t dash = rangeText.find('-');
    if (dash == std::string_view::npos) {
        return false;
    }
    const std::string_view firstText = rangeText.substr(0, dash);
    const std::string_view lastText = rangeText.substr(dash + 1);
    if (firstText.empty()) {
        const auto suffix = parseNumber(lastText);
        if (suffix && *suffix > 0 && size > 0) {
            span = Span{size - std::min<uint64_t>(*suffix, size), size};
        }
        return suffix.has_value();
    }
    const auto first = parseNumber(firstText);
    const auto last =
        lastText.empty() ? std::optional<uint64_t>(UINT64_MAX) : parseNumber(lastText);
    if (!first || !last || *first > *last) {
        return false;
    }
    if (*first < size) {
        span = Span{static_cast<size_t>(*first),
                    static_cast<size_t>(std::min<uint64_t>(*last, size - 1)) + 1};
    }
    return true;
}

std::vector<ByteRanges::Span> ByteRanges::merged(std::vector<Span> spans) {
    std::sort(spans.begin(), spans.end(),
              [](const Span& a, const Span& b) { return a.begin < b.begin; });
    std::vector<Span> result;
    for (const Span& span : spans) {
        if (!result.empty() && span.begin <= result.back().end) {
            result.back().end = std::max(result.back().end, span.end);
        } else {
            result.push_back(span);
        }
    }
    return result;
}

#include "HeaderList.h"

std::vector<std::string_view> HeaderList::elements(std::string_view header) {
    std::vector<std::string_view> result;
    while (!header.empty()) {
        const size_t comma = header.find(',');
        const std::string_view element = trimmed(header.substr(0, comma));
        if (!element.empty()) {
            result.push_back(element);
        }
        header.remove_prefix(comma == std::string_view::npos ? header.size() : comma + 1);
    }
    return result;
}

std::string_view HeaderList::trimmed(std::string_view text) {
    const auto isBlank = [](char c) { return c == ' ' || c == '\t'; };
    while (!text.empty() && isBlank(text.front())) {
        text.remove_prefix(1);
    }
    while (!text.empty() && isBlank(text.back())) {
        text.remove_suffix(1);
    }
    return text;
}

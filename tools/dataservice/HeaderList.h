#pragma once

#include <string_view>
#include <vector>

// Splits comma-separated header values ("gzip, br;q=0", "\"a\", W/\"b\"") into their elements.
class HeaderList {
public:
    // The non-empty elements, each without surrounding blanks; views into `header`.
    static std::vector<std::string_view> elements(std::string_view header);
    static std::string_view trimmed(std::string_view text);
};

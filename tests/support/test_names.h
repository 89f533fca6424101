// Names for parameterised cases. CTest lists every case by its name, so a name must not depend
// on where the build put the case table (raw parameter bytes hold pointers): it is formed from
// the case's own description, letters and digits kept and every other run of characters one
// underscore, as GoogleTest allows nothing else in a name.
#pragma once

#include <cctype>
#include <cstddef>
#include <string>

namespace testnames {

// "add -3+0 >> 1" becomes add_minus3_0_1: a minus sign in front of a number (not a hyphen or a
// subtraction, which follow a letter or a digit) is kept as a word.
inline std::string fromText(const std::string& text) {
    std::string name;
    bool gap = false;
    for (size_t i = 0; i < text.size(); ++i) {
        const auto c = static_cast<unsigned char>(text[i]);
        const bool minus = c == '-' && i + 1 < text.size() && std::isdigit(static_cast<unsigned char>(text[i + 1])) &&
                           (i == 0 || !std::isalnum(static_cast<unsigned char>(text[i - 1])));
        if (std::isalnum(c) || minus) {
            if (gap && !name.empty()) name += '_';
            name += minus ? std::string("minus") : std::string(1, char(c));
            gap = false;
        } else {
            gap = true;
        }
    }
    return name.empty() ? std::string("unnamed") : name;
}

// The name of case `index` of a table whose cases describe themselves in `what`. Two
// descriptions may differ only in what is dropped; the later case then gets its number
// appended, so every name stays unique and the same from build to build.
template <typename Case, size_t N> std::string ofCase(const Case (&table)[N], size_t index) {
    const std::string name = fromText(table[index].what);
    for (size_t i = 0; i < index; ++i)
        if (fromText(table[i].what) == name) return name + "_" + std::to_string(index);
    return name;
}

}  // namespace testnames

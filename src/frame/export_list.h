// Row, ordinal and name of every export, read from exports.inc; usable at compile time.
#pragma once

#include <cstddef>
#include <string_view>

namespace kelvor {

struct ExportInfo {
    int row;
    int ordinal;
    std::string_view name;
};

inline constexpr ExportInfo kExportList[] = {
#define NUQI_EXPORT(row, ordinal, name, generic) {row, ordinal, #name},
#include "exports.inc"
#undef NUQI_EXPORT
};

// The dispatch row of an export, found by its name; an unknown name does not compile.
consteval size_t rowOf(std::string_view name) {
    for (const ExportInfo& e : kExportList)
        if (e.name == name) return static_cast<size_t>(e.row);
    throw "not an export";
}

}  // namespace kelvor

// Reads the export and import directories of a module the loader has mapped, so the tests see
// the DLL exactly as the loader resolved it.
#pragma once

#include <windows.h>

#include <cstdint>
#include <string>
#include <vector>

namespace peimage {

struct ExportDirectory {
    std::string moduleName;          // the name the DLL gives itself
    uint32_t ordinalBase = 0;
    uint32_t functionCount = 0;      // entries of the address table
    std::vector<std::string> names;  // in the table's (sorted) order
    std::vector<uint32_t> ordinals;  // ordinal of names[i]
};

struct ImportedDll {
    std::string name;
    std::vector<std::string> functions;  // by name; an import by ordinal shows as "#n"
};

ExportDirectory exportsOf(HMODULE module);
std::vector<ImportedDll> importsOf(HMODULE module);
// Count of DLLs named in the delay-load directory.
size_t delayImportCount(HMODULE module);

}  // namespace peimage

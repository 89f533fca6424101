/*
 * Walks the export, import and delay-import tables of a loaded module directly in its mapped
 * memory. A module handle is the address where the image begins, so adding a relative address from
 * the headers gives a usable pointer. Each public function starts from its data directory entry
 * and returns an empty result or 0 when that entry has no address. Names are copied into strings,
 * so results outlive the module.
 */
#include "pe_image.h"

namespace peimage {
namespace {

const unsigned char* base(HMODULE module) { return reinterpret_cast<const unsigned char*>(module); }

const IMAGE_DATA_DIRECTORY& directory(HMODULE module, int which) {
    const auto* dos = reinterpret_cast<const IMAGE_DOS_HEADER*>(base(module));
    const auto* nt = reinterpret_cast<const IMAGE_NT_HEADERS*>(base(module) + dos->e_lfanew);
    return nt->OptionalHeader.DataDirectory[which];
}

template <typename T> const T* at(HMODULE module, uint32_t rva) {
    return reinterpret_cast<const T*>(base(module) + rva);
}

}  // namespace

ExportDirectory exportsOf(HMODULE module) {
    ExportDirectory out;
    const IMAGE_DATA_DIRECTORY& d = directory(module, IMAGE_DIRECTORY_ENTRY_EXPORT);
    if (d.VirtualAddress == 0) return out;
    const auto* e = at<IMAGE_EXPORT_DIRECTORY>(module, d.VirtualAddress);
    out.moduleName = at<char>(module, e->Name);
    out.ordinalBase = e->Base;
    out.functionCount = e->NumberOfFunctions;
    const auto* names = at<DWORD>(module, e->AddressOfNames);
    const auto* indices = at<WORD>(module, e->AddressOfNameOrdinals);
    for (DWORD i = 0; i < e->NumberOfNames; ++i) {
        out.names.emplace_back(at<char>(module, names[i]));
        // Names are sorted apart from the address table, so the ordinal comes from the parallel
        // index array, not from i: base 1 and index 4 give ordinal 5.
        out.ordinals.push_back(e->Base + indices[i]);
    }
    return out;
}

std::vector<ImportedDll> importsOf(HMODULE module) {
    std::vector<ImportedDll> out;
    const IMAGE_DATA_DIRECTORY& d = directory(module, IMAGE_DIRECTORY_ENTRY_IMPORT);
    if (d.VirtualAddress == 0) return out;
    for (const auto* imp = at<IMAGE_IMPORT_DESCRIPTOR>(module, d.VirtualAddress); imp->Name != 0; ++imp) {
        ImportedDll dll;
        dll.name = at<char>(module, imp->Name);
        // The lookup table keeps the names after the loader has filled the address table.
        const uint32_t lookup = imp->OriginalFirstThunk != 0 ? imp->OriginalFirstThunk : imp->FirstThunk;
        for (const auto* t = at<IMAGE_THUNK_DATA>(module, lookup); t->u1.AddressOfData != 0; ++t) {
            // Test the ordinal flag first: with it set, the entry holds a number, not the address
            // of a name. Ordinal 12 is listed as "#12".
            if (IMAGE_SNAP_BY_ORDINAL(t->u1.Ordinal))
                dll.functions.push_back("#" + std::to_string(IMAGE_ORDINAL(t->u1.Ordinal)));
            else
                dll.functions.emplace_back(at<IMAGE_IMPORT_BY_NAME>(module, t->u1.AddressOfData)->Name);
        }
        out.push_back(dll);
    }
    return out;
}

size_t delayImportCount(HMODULE module) {
    const IMAGE_DATA_DIRECTORY& d = directory(module, IMAGE_DIRECTORY_ENTRY_DELAY_IMPORT);
    if (d.VirtualAddress == 0) return 0;
    size_t n = 0;
    // A descriptor without a DLL name ends the table.
    for (const auto* imp = at<IMAGE_DELAYLOAD_DESCRIPTOR>(module, d.VirtualAddress); imp->DllNameRVA != 0; ++imp) ++n;
    return n;
}

}  // namespace peimage

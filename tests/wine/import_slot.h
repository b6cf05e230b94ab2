// For the tests' hooks inside a program's process (dpi_hook.cpp,
// tick_hook.cpp): points one of the exe's own imports at a function of the
// hook's, so that the hook sees each call the program makes through it and
// passes it on. The program's code is not changed, only the slot in its
// import table that its calls go through.
#pragma once

#include <windows.h>

namespace palvex_driver {

// Points the main module's import of function from dll (by name, any case)
// at replacement; returns what the slot held, the function the loader bound
// it to, or nullptr when the exe imports no such function.
inline void* RedirectImport(const char* dll, const char* function, void* replacement) {
    auto* base = reinterpret_cast<BYTE*>(GetModuleHandleW(nullptr));
    const auto* dos = reinterpret_cast<const IMAGE_DOS_HEADER*>(base);
    const auto* nt = reinterpret_cast<const IMAGE_NT_HEADERS*>(base + dos->e_lfanew);
    const IMAGE_DATA_DIRECTORY& imports =
        nt->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_IMPORT];
    if (!imports.VirtualAddress) return nullptr;
    for (auto* imported =
             reinterpret_cast<const IMAGE_IMPORT_DESCRIPTOR*>(base + imports.VirtualAddress);
         imported->Name; ++imported) {
        if (lstrcmpiA(reinterpret_cast<const char*>(base + imported->Name), dll) != 0) continue;
        const DWORD namesAt =
            imported->OriginalFirstThunk ? imported->OriginalFirstThunk : imported->FirstThunk;
        auto* names = reinterpret_cast<const IMAGE_THUNK_DATA*>(base + namesAt);
        auto* slots = reinterpret_cast<IMAGE_THUNK_DATA*>(base + imported->FirstThunk);
        for (; names->u1.AddressOfData; ++names, ++slots) {
            if (IMAGE_SNAP_BY_ORDINAL(names->u1.Ordinal)) continue;
            const auto* byName =
                reinterpret_cast<const IMAGE_IMPORT_BY_NAME*>(base + names->u1.AddressOfData);
            if (lstrcmpA(reinterpret_cast<const char*>(byName->Name), function) != 0) continue;
            DWORD protection = 0;
            if (!VirtualProtect(&slots->u1.Function, sizeof slots->u1.Function, PAGE_READWRITE,
                                &protection)) {
                return nullptr;
            }
            void* const bound = reinterpret_cast<void*>(slots->u1.Function);
            slots->u1.Function = reinterpret_cast<ULONG_PTR>(replacement);
            VirtualProtect(&slots->u1.Function, sizeof slots->u1.Function, protection, &protection);
            return bound;
        }
    }
    return nullptr;
}

}  // namespace palvex_driver

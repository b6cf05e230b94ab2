// The resources of the built exe, read back through the Windows API: the
// version resource with its one string table, and the program icon.
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "resources/maker_texts.h"
#include "tests/wine/scenarios.h"

namespace palvex_driver {
namespace {

// One node of a version resource: wLength, wValueLength, wType, the key, then
// the value and the children, each starting on a 32-bit boundary.
struct VersionNode {
    std::wstring key;
    // These pointers look into the caller's buffer and own nothing, so a node is usable only while
    // that buffer lives.
    const BYTE* value = nullptr;
    const BYTE* children = nullptr;
    // One past the node's last byte as its own length gives it; padding before the next sibling is
    // not included.
    const BYTE* end = nullptr;
};

// Rounds up to a multiple of 4 counted from the start of the resource, not from the memory
// address. A key of 11 characters ends at 6 + 24 = 30 bytes into a node at offset 0, so its value
// starts at 32.
const BYTE* Aligned(const BYTE* base, const BYTE* at) {
    return base + ((at - base + 3) & ~3);
}

// Fills node from the bytes at at, and returns false as soon as a length or the key would run past
// limit or past the node itself. On false the node may be half filled and must not be used.
bool ReadNode(const BYTE* base, const BYTE* at, const BYTE* limit, VersionNode& node) {
    if (at + 6 > limit) return false;
    WORD header[3];
    std::memcpy(header, at, sizeof header);
    const WORD length = header[0], valueLength = header[1], type = header[2];
    // The lower bound also keeps Children moving: a length of 0 would leave it reading the same
    // node for ever.
    if (length < 6 || at + length > limit) return false;
    node.end = at + length;
    node.key.clear();
    // The key has no stored length, so it is read up to its terminating zero, which must lie
    // inside the node.
    const BYTE* p = at + 6;
    for (;; p += 2) {
        if (p + 2 > node.end) return false;
        wchar_t c;
        std::memcpy(&c, p, 2);
        if (c == 0) break;
        node.key += c;
    }
    node.value = Aligned(base, p + 2);
    // Text values (type 1) give their length in 16-bit characters, binary ones in bytes. The text
    // 1.00.0002 with its zero counts as 10 and takes 20 bytes.
    const size_t valueBytes = type == 1 ? valueLength * 2u : valueLength;
    // A node without children may end before the next boundary, so the start is held at the end
    // and Children then finds nothing.
    node.children = std::min(Aligned(base, node.value + valueBytes), node.end);
    return node.value <= node.end;
}

// Reads the nodes directly below parent, in their stored order. The first malformed one ends the
// walk, and those read before it are still returned.
std::vector<VersionNode> Children(const BYTE* base, const VersionNode& parent) {
    std::vector<VersionNode> children;
    for (const BYTE* at = parent.children; at + 6 <= parent.end;) {
        VersionNode child;
        if (!ReadNode(base, at, parent.end, child)) break;
        children.push_back(child);
        // The next sibling starts on a 32-bit boundary, while the length of this one stops at its
        // last used byte.
        at = Aligned(base, child.end);
    }
    return children;
}

// The text stops at the first zero or at the node's end, whichever comes first, so a value stored
// without a terminator is read whole and nothing beyond the node is touched.
std::wstring NodeText(const VersionNode& node) {
    std::wstring text;
    for (const BYTE* p = node.value; p + 2 <= node.end; p += 2) {
        wchar_t c;
        std::memcpy(&c, p, 2);
        if (c == 0) break;
        text += c;
    }
    return text;
}

// Each DWORD holds two parts, the more significant in its high word: 0x00010000 and 0x00000002
// give 1.0.0.2.
std::string VersionText(DWORD high, DWORD low) {
    return std::to_string(HIWORD(high)) + "." + std::to_string(LOWORD(high)) + "." +
           std::to_string(HIWORD(low)) + "." + std::to_string(LOWORD(low));
}

// Checks the resource by two routes, the API's queries and a walk over the raw nodes. A query
// answers only for a path that is asked for, so the walk is what finds unexpected tables and
// entries.
void CheckVersionResource(Report& report, const std::wstring& exe) {
    DWORD ignored = 0;
    const DWORD size = GetFileVersionInfoSizeW(exe.c_str(), &ignored);
    std::vector<BYTE> data(size);
    // A size of 0 means there is no version resource, and the test of size then skips the read
    // into an empty buffer.
    if (!report.Check(size && GetFileVersionInfoW(exe.c_str(), 0, size, data.data()),
                      "version resource present",
                      "GetFileVersionInfoW failed, error " + std::to_string(GetLastError()))) {
        return;
    }

    VS_FIXEDFILEINFO* fixed = nullptr;
    UINT fixedSize = 0;
    // The query returns a pointer into data, not a copy, so there is nothing to free and data must
    // outlive it.
    if (VerQueryValueW(data.data(), L"\\", reinterpret_cast<void**>(&fixed), &fixedSize) &&
        fixedSize >= sizeof(VS_FIXEDFILEINFO)) {
        const std::string file = VersionText(fixed->dwFileVersionMS, fixed->dwFileVersionLS);
        const std::string product =
            VersionText(fixed->dwProductVersionMS, fixed->dwProductVersionLS);
        report.Check(file == "1.0.0.2" && product == "1.0.0.2", "version numbers 1.0.0.2",
                     "file version " + file + ", product version " + product);
        report.Check(fixed->dwFileFlags == 0 && fixed->dwFileOS == VOS__WINDOWS32 &&
                         fixed->dwFileType == VFT_APP && fixed->dwFileSubtype == 0 &&
                         fixed->dwFileDateMS == 0 && fixed->dwFileDateLS == 0,
                     "flags 0, OS 4, type 1, subtype 0, date 0",
                     "flags " + Hex(fixed->dwFileFlags) + ", OS " + Hex(fixed->dwFileOS) +
                         ", type " + std::to_string(fixed->dwFileType) + ", subtype " +
                         std::to_string(fixed->dwFileSubtype) + ", date " +
                         Hex(fixed->dwFileDateMS) + ":" + Hex(fixed->dwFileDateLS));
    } else {
        report.Fail("version numbers 1.0.0.2", "no fixed file info");
    }

    WORD* translation = nullptr;
    UINT translationSize = 0;
    const bool hasTranslation =
        VerQueryValueW(data.data(), L"\\VarFileInfo\\Translation",
                       reinterpret_cast<void**>(&translation), &translationSize) != 0;
    std::string translations;
    // The value is an array of WORD pairs, language then code page, and its size is in bytes: 4
    // bytes are 2 words and give one pair. An odd word at the end is ignored. Every pair goes into
    // the text, so a second translation fails the comparison below.
    for (UINT i = 0; hasTranslation && i + 1 < translationSize / 2; i += 2) {
        translations += " " + Hex(translation[i]) + "/" + std::to_string(translation[i + 1]);
    }
    report.Check(translations == " 0x804/1200", "translation 0x0804/1200",
                 "translations:" + (translations.empty() ? std::string(" none") : translations));

    // The string tables, walked node by node, so that an extra entry shows.
    const BYTE* base = data.data();
    VersionNode root;
    std::map<std::wstring, std::map<std::wstring, std::wstring>> tables;
    if (ReadNode(base, base, base + data.size(), root)) {
        for (const VersionNode& info : Children(base, root)) {
            if (info.key != L"StringFileInfo") continue;
            for (const VersionNode& table : Children(base, info)) {
                // The entry is made even for a table with no strings, so an empty extra table
                // still counts in tables.size(). Tables with the same key are merged.
                auto& entries = tables[table.key];
                for (const VersionNode& entry : Children(base, table)) {
                    entries[entry.key] = NodeText(entry);
                }
            }
        }
    }
    std::string tableNames;
    for (const auto& [name, entries] : tables) tableNames += " " + Narrow(name);
    // The key is the translation in hexadecimal: language 0804, then code page 04B0, which is
    // 1200.
    const auto table = tables.find(L"080404B0");
    // Everything below reads through table, so a missing table has to end the check here.
    if (!report.Check(tables.size() == 1 && table != tables.end(), "one string table, 080404B0",
                      "string tables:" + (tableNames.empty() ? " none" : tableNames))) {
        return;
    }

    const std::map<std::wstring, std::wstring> expected = {
        {L"CompanyName", Widen(PALVEX_COMPANY_NAME)},
        {L"ProductName", Widen("PalvexCF窗口化")},
        {L"FileVersion", L"1.00.0002"},
        {L"ProductVersion", L"1.00.0002"},
        {L"InternalName", L"PalvexCF"},
        {L"OriginalFilename", L"PalvexCF.exe"},
    };
    std::string wrong;
    // Problems are gathered in one text instead of failing at the first, so a single run names
    // every wrong entry.
    for (const auto& [key, value] : expected) {
        const auto found = table->second.find(key);
        if (found == table->second.end()) {
            wrong += " " + Narrow(key) + " missing;";
        } else if (found->second != value) {
            wrong += " " + Narrow(key) + " is \"" + Narrow(found->second) + "\", expected \"" +
                     Narrow(value) + "\";";
        }
        // The same value through the documented query.
        wchar_t* queried = nullptr;
        UINT queriedSize = 0;
        const std::wstring path = L"\\StringFileInfo\\080404B0\\" + key;
        // The comparison comes after the query in the condition, so queried is read only once the
        // query has set it.
        if (!VerQueryValueW(data.data(), path.c_str(), reinterpret_cast<void**>(&queried),
                            &queriedSize) ||
            value != queried) {
            wrong += " VerQueryValueW(" + Narrow(path) + ") does not give it;";
        }
    }
    // The loop above sees only the expected keys; this one goes the other way and finds those that
    // should not be there.
    for (const auto& [key, value] : table->second) {
        if (!expected.count(key)) wrong += " extra entry " + Narrow(key) + ";";
    }
    report.Check(wrong.empty(), "the six version strings and no other", wrong);
}

BOOL CALLBACK CollectName(HMODULE, LPCWSTR, LPWSTR name, LONG_PTR parameter) {
    auto* names = reinterpret_cast<std::vector<std::wstring>*>(parameter);
    // A numbered resource passes its number in place of a string pointer, and reading that as text
    // would be an invalid access. Number 1 becomes #1; a real name is copied into the list.
    names->push_back(IS_INTRESOURCE(name)
                         ? L"#" + std::to_wstring(reinterpret_cast<std::uintptr_t>(name))
                         : std::wstring(name));
    // TRUE asks for the next item; FALSE would end the enumeration after the first.
    return TRUE;
}

BOOL CALLBACK CollectLanguage(HMODULE, LPCWSTR, LPCWSTR, WORD language, LONG_PTR parameter) {
    reinterpret_cast<std::vector<WORD>*>(parameter)->push_back(language);
    return TRUE;
}

// Lists the language numbers in decimal, separated by commas, such as 2052. A resource that does
// not exist gives none, because the callback is then not called.
std::string Languages(HMODULE module, LPCWSTR type, LPCWSTR name) {
    std::vector<WORD> languages;
    EnumResourceLanguagesW(module, type, name, CollectLanguage,
                           reinterpret_cast<LONG_PTR>(&languages));
    std::string text;
    for (WORD language : languages) text += (text.empty() ? "" : ",") + std::to_string(language);
    return text.empty() ? "none" : text;
}

BOOL CALLBACK CollectType(HMODULE, LPWSTR type, LONG_PTR parameter) {
    auto& types = *reinterpret_cast<std::string*>(parameter);
    types += (types.empty() ? "" : ",") +
             (IS_INTRESOURCE(type) ? std::to_string(reinterpret_cast<std::uintptr_t>(type))
                                   : Narrow(type));
    return TRUE;
}

// The icon (its images and group), the version resource and the manifest:
// the link's hand cursor is made at run time from the window's design.
void CheckResourceTypes(Report& report, HMODULE module) {
    std::string types;
    EnumResourceTypesW(module, CollectType, reinterpret_cast<LONG_PTR>(&types));
    // 3 is RT_ICON, 14 RT_GROUP_ICON, 16 RT_VERSION and 24 RT_MANIFEST. The whole list is compared
    // as one text, so a missing type, an extra one or another order fails.
    report.Check(types == "3,14,16,24", "resources: icon, icon group, version, manifest only",
                 "resource types " + types + ", expected 3,14,16,24");
}

#pragma pack(push, 2)
// One image's entry in a group icon resource. Packed to 2 bytes it is 14 bytes long as stored;
// default alignment would pad it to 16 and misplace every entry after the first. The id names the
// RT_ICON resource that holds the image.
struct GroupIconEntry {
    BYTE width, height, colours, reserved;
    WORD planes, bitCount;
    DWORD bytes;
    WORD id;
};
#pragma pack(pop)

void CheckIcon(Report& report, HMODULE module) {
    std::vector<std::wstring> groups;
    EnumResourceNamesW(module, RT_GROUP_ICON, CollectName, reinterpret_cast<LONG_PTR>(&groups));
    std::string names;
    for (const auto& name : groups) names += " " + Narrow(name);
    report.Check(groups.size() == 1 && groups.front() == L"#1", "one icon group, resource 1",
                 "icon groups:" + (names.empty() ? " none" : names));

    HRSRC group = FindResourceExW(module, RT_GROUP_ICON, MAKEINTRESOURCEW(1),
                                  MAKELANGID(LANG_NEUTRAL, SUBLANG_NEUTRAL));
    if (!report.Check(group != nullptr, "icon group 1 is language neutral",
                      "its languages: " + Languages(module, RT_GROUP_ICON, MAKEINTRESOURCEW(1)))) {
        return;
    }
    // The locked bytes belong to the loaded module and are not freed here, so this has to run
    // before RunResources calls FreeLibrary.
    const auto* directory = static_cast<const BYTE*>(LockResource(LoadResource(module, group)));
    const DWORD directorySize = SizeofResource(module, group);
    WORD count = 0;
    // The directory starts with three WORDs, and the third, at offset 4, is the number of images.
    if (directory && directorySize >= 6) std::memcpy(&count, directory + 4, 2);
    // A count that the resource is too short for is taken as 0, so the loop stays inside it. Two
    // images need 6 + 2 * 14 = 34 bytes.
    if (directorySize < 6 + count * sizeof(GroupIconEntry)) count = 0;

    std::map<int, std::string> images;  // size in pixels -> what is wrong with it ("" = right)
    std::string extra;
    for (WORD i = 0; i < count; ++i) {
        GroupIconEntry entry;
        std::memcpy(&entry, directory + 6 + i * sizeof entry, sizeof entry);
        const int size = entry.width;
        std::string problem;
        // Other sizes are only listed, their image is not looked up. The format writes a width of
        // 256 as 0, so such an image appears as 0x0.
        if (entry.width != entry.height || (size != 16 && size != 32)) {
            extra += " " + std::to_string(entry.width) + "x" + std::to_string(entry.height);
            continue;
        }
        if (entry.bitCount != 24)
            problem += " group says " + std::to_string(entry.bitCount) + " bpp;";
        HRSRC image = FindResourceW(module, MAKEINTRESOURCEW(entry.id), RT_ICON);
        const auto* header =
            image ? static_cast<const BITMAPINFOHEADER*>(LockResource(LoadResource(module, image)))
                  : nullptr;
        if (!header) {
            problem += " image " + std::to_string(entry.id) + " missing;";
        } else {
            // 24-bit colour rows, then a 1-bit mask, each row padded to 32 bits.
            const DWORD expectedBytes = sizeof(BITMAPINFOHEADER) +
                                        ((size * 24 + 31) / 32 * 4 + (size + 31) / 32 * 4) * size;
            // The header's height covers the colour rows and the mask together, so it is twice the
            // icon's. For 32 pixels a row takes 96 + 4 bytes, which makes 40 + 100 * 32 = 3240
            // bytes; for 16 pixels it is 40 + 52 * 16 = 872. The resource may be larger.
            if (header->biWidth != size || header->biHeight != 2 * size ||
                header->biBitCount != 24 || SizeofResource(module, image) < expectedBytes) {
                problem += " image is " + std::to_string(header->biWidth) + "x" +
                           std::to_string(header->biHeight) + " at " +
                           std::to_string(header->biBitCount) + " bpp in " +
                           std::to_string(SizeofResource(module, image)) + " bytes;";
            }
        }
        // A second image of the same size replaces the first one's result; the test for exactly
        // two images below is what catches the duplicate.
        images[size] = problem;
    }
    std::string wrong = extra.empty() ? "" : " other sizes:" + extra + ";";
    for (int size : {32, 16}) {
        const auto found = images.find(size);
        if (found == images.end()) {
            wrong += " no " + std::to_string(size) + "x" + std::to_string(size) + " image;";
        } else if (!found->second.empty()) {
            wrong += " " + std::to_string(size) + "x" + std::to_string(size) + ":" + found->second;
        }
    }
    report.Check(wrong.empty() && count == 2, "icon: 32x32 and 16x16 at 24 bpp with a mask",
                 std::to_string(count) + " images;" + wrong);
}

}  // namespace

// Goes from the file to its contents: each early return guards steps that need what was just
// checked. The version check reads the exe by path, while the icon and type checks need the loaded
// module.
void RunResources(Context& context) {
    Report& report = context.report;
    if (!report.Check(GetFileAttributesW(context.exePath.c_str()) != INVALID_FILE_ATTRIBUTES,
                      "PalvexCF.exe exists", Narrow(context.exePath) + " not found")) {
        return;
    }
    CheckVersionResource(report, context.exePath);

    // As a data file the exe is mapped for its resources only, and none of its code runs.
    HMODULE module = LoadLibraryExW(context.exePath.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
    if (!report.Check(module != nullptr, "exe loads as a data file",
                      "LoadLibraryExW failed, error " + std::to_string(GetLastError()))) {
        return;
    }
    const std::string versionLanguages = Languages(module, RT_VERSION, MAKEINTRESOURCEW(1));
    // 2052 is 0x0804, the language that the translation names. A copy in a further language would
    // lengthen the list and fail.
    report.Check(versionLanguages == "2052", "version resource 1 in language 2052",
                 "its languages: " + versionLanguages);
    CheckIcon(report, module);
    CheckResourceTypes(report, module);
    FreeLibrary(module);
}

}  // namespace palvex_driver

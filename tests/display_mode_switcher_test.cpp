// The display-mode switcher: the whole list enumerated from index 0, the last
// mode handed to the change with only its size flagged, and the one record
// carried from each call to the next.
#include "display/display_mode_switcher.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <type_traits>
#include <vector>

#include "tests/fake/fake_platform.h"

namespace palvex {
namespace {

using fake::FakePlatform;
using fake::Op;
namespace Logged = fake::Logged;

// Callers' values can only be read, never written back.
static_assert(std::is_same_v<decltype(&Module1::SetDisplayResolution),
                             void (Module1::*)(PlatformOperations&, std::int32_t, std::int32_t)>);

// The sum of the Windows flags DM_PELSWIDTH (0x00080000) and DM_PELSHEIGHT (0x00100000), the two
// bits that FakePlatform tests before it takes a size.
constexpr std::int32_t kSizeOnly = 0x00180000;
// The highest mode number asked for, however long the list is: the cases with 32768 and 40000
// modes both end here.
constexpr std::int32_t kLastIndex = 32767;

// A mode whose every field differs from the next one's, so that a record taken
// from the wrong index or rebuilt field by field shows.
DEVMODEA Mode(int index) {
    // Zeroed first, so that the bytes after the terminators written by snprintf are fixed too.
    // SameRecord compares them like all the others.
    DEVMODEA m{};
    std::snprintf(m.dmDeviceName, sizeof m.dmDeviceName, "\\\\.\\DISPLAY1 #%d", index);
    std::snprintf(m.dmFormName, sizeof m.dmFormName, "form %d", index);
    m.dmSpecVersion = 0x0401;
    // Long lists pass the 16-bit range, and the cast makes that narrowing explicit. Index 32767,
    // the highest one compared, still fits.
    m.dmDriverVersion = static_cast<std::int16_t>(index);
    m.dmSize = 124;
    m.dmDriverExtra = 0;
    m.dmFields = 0x005C0000;  // depth, width, height, frequency
    m.dmOrientation = static_cast<std::int16_t>(index + 1);
    m.dmLogPixels = 96;
    // Both depths fit in 16 bits, so these modes come through the switcher unchanged.
    // ColourDepthCarriesOnlyItsLow16Bits sets larger values itself.
    m.dmBitsPerPel = index % 2 == 0 ? 32 : 16;
    m.dmPelsWidth = 640 + index;
    m.dmPelsHeight = 480 + index;
    m.dmDisplayFlags = index % 3;
    m.dmDisplayFrequency = 60 + index % 100;
    return m;
}

// The position in the vector is the mode number, because the fake answers number n with
// displayModes[n].
std::vector<DEVMODEA> Modes(int count) {
    std::vector<DEVMODEA> modes;
    for (int i = 0; i < count; ++i) modes.push_back(Mode(i));
    return modes;
}

// Builds the expected record from a copy of a listed one. Sized(Mode(2), 1024, 768) has the flags
// 0x00180000 and the new size, but keeps the depth 32 and the frequency 62 of Mode(2).
DEVMODEA Sized(DEVMODEA m, std::int32_t width, std::int32_t height) {
    m.dmFields = kSizeOnly;
    m.dmPelsWidth = width;
    m.dmPelsHeight = height;
    return m;
}

::testing::AssertionResult SameRecord(const DEVMODEA& actual, const DEVMODEA& expected) {
    // Comparing raw bytes covers the whole record, also the fields that no test names. Reading an
    // object through unsigned char is allowed by the aliasing rules.
    const auto* a = reinterpret_cast<const unsigned char*>(&actual);
    const auto* e = reinterpret_cast<const unsigned char*>(&expected);
    for (std::size_t i = 0; i < sizeof(DEVMODEA); ++i) {
        if (a[i] != e[i]) {
            return ::testing::AssertionFailure()
                   << "first difference at offset 0x" << std::hex << i << ": 0x" << int{a[i]}
                   << " instead of 0x" << int{e[i]} << std::dec << " (width " << actual.dmPelsWidth
                   << " height " << actual.dmPelsHeight << " fields 0x" << std::hex
                   << actual.dmFields << ")";
        }
    }
    return ::testing::AssertionSuccess();
}

// Holds only the enumerations that reached the fake's list. A call with an injected failure throws
// before it is recorded there, so the failure test reads the log instead.
std::vector<std::uint32_t> Indexes(const FakePlatform& p) {
    std::vector<std::uint32_t> indexes;
    for (const fake::EnumCall& call : p.enumCalls) indexes.push_back(call.modeNumber);
    return indexes;
}

// Both ends are included: Range(0, 0) is one index, and Range(0, 3) is the four calls made for
// three modes.
std::vector<std::uint32_t> Range(std::uint32_t first, std::uint32_t last) {
    std::vector<std::uint32_t> r;
    for (std::uint32_t i = first; i <= last; ++i) r.push_back(i);
    return r;
}

// Each test, and each case of a table, has a Module1 of its own: its record
// starts from zero, as the program's does.
class Switcher : public ::testing::Test {
protected:
    FakePlatform platform;
    Module1 module1;
};

TEST_F(Switcher, EnumeratesFromZeroAndHandsTheLastModeOverWithOnlyTheSizeFlagged) {
    struct Case {
        int modes;
        std::uint32_t lastIndex;  // the last index asked for
        DEVMODEA handedOver;
    };
    // With three modes, numbers 0 to 2 are answered and number 3 is refused, which ends the loop.
    // With 32768 modes the last number asked for is itself a listed mode, so the loop ends without
    // a refusal.
    const Case cases[] = {
        {0, 0, Sized(DEVMODEA{}, 1024, 768)},  // first use: all zero but the size
        {3, 3, Sized(Mode(2), 1024, 768)},
        {kLastIndex + 1, kLastIndex, Sized(Mode(kLastIndex), 1024, 768)},  // the index runs out
        {40000, kLastIndex, Sized(Mode(kLastIndex), 1024, 768)},
    };
    for (const Case& c : cases) {
        Module1 m;
        FakePlatform p;
        p.displayModes = Modes(c.modes);
        m.SetDisplayResolution(p, 1024, 768);

        ASSERT_EQ(Indexes(p), Range(0, c.lastIndex)) << c.modes << " modes";
        // One enumeration for each number from 0 to lastIndex, then one change: for three modes 4
        // + 1 = 5 lines.
        ASSERT_EQ(p.log.size(), c.lastIndex + 2) << c.modes << " modes";
        EXPECT_EQ(p.log.front(), Logged::EnumDisplaySettingsA(nullptr, 0));
        EXPECT_EQ(p.log.back(), Logged::ChangeDisplaySettingsA(1024, 768, 0))
            << c.modes << " modes";
        EXPECT_TRUE(SameRecord(p.enumCalls.front().recordIn, DEVMODEA{})) << c.modes;
        ASSERT_EQ(p.displayChanges.size(), 1u);
        EXPECT_EQ(p.displayChanges[0].dmFields, kSizeOnly);
        EXPECT_TRUE(SameRecord(p.displayChanges[0], c.handedOver)) << c.modes << " modes";
        // The switcher's own record must equal the one handed over, since the next call starts
        // from it.
        EXPECT_TRUE(SameRecord(m.DisplayMode(), c.handedOver)) << c.modes << " modes";
    }
}

TEST_F(Switcher, PassesAnySizeThroughUnchecked) {
    struct Case {
        std::int32_t width, height;
    };
    // The lowest 32-bit value is written as a subtraction because 2147483648 does not fit in an
    // int literal.
    const Case cases[] = {{800, 600}, {0, 0}, {-1, 2147483647}, {-2147483647 - 1, 3}, {7, -600}};
    platform.displayModes = Modes(2);
    for (const Case& c : cases) {
        // Emptied for each case so that entry 0 belongs to it. The shared module1 does no harm
        // here: enumeration replaces the carried record with Mode(1) before the size is set.
        platform.displayChanges.clear();
        module1.SetDisplayResolution(platform, c.width, c.height);
        ASSERT_EQ(platform.displayChanges.size(), 1u);
        EXPECT_TRUE(SameRecord(platform.displayChanges[0], Sized(Mode(1), c.width, c.height)))
            << c.width << " x " << c.height;
    }
}

TEST_F(Switcher, EachCallStartsFromTheRecordThePreviousOneHandedOver) {
    platform.displayModes = Modes(3);
    module1.SetDisplayResolution(platform, 1024, 768);
    module1.SetDisplayResolution(platform, 800, 600);

    ASSERT_EQ(Indexes(platform), (std::vector<std::uint32_t>{0, 1, 2, 3, 0, 1, 2, 3}));
    ASSERT_EQ(platform.displayChanges.size(), 2u);
    // Entry 4 is the first enumeration of the second call, after the four numbers 0 to 3 of the
    // first.
    EXPECT_TRUE(SameRecord(platform.enumCalls[4].recordIn, platform.displayChanges[0]));
    EXPECT_TRUE(SameRecord(platform.displayChanges[1], Sized(Mode(2), 800, 600)));

    // With nothing listed, nothing overwrites what the last change was given.
    platform.displayModes.clear();
    // Number 0 is refused at once, so the record still holds Mode(2) from the second call, and
    // only the size is new.
    module1.SetDisplayResolution(platform, 640, 480);
    ASSERT_EQ(platform.displayChanges.size(), 3u);
    EXPECT_TRUE(SameRecord(platform.displayChanges[2], Sized(Mode(2), 640, 480)));
}

TEST_F(Switcher, ColourDepthCarriesOnlyItsLow16Bits) {
    struct Case {
        std::uint32_t listed, carried;
    };
    // The upper half is dropped and the lower half is not sign-extended: 0x00010020 becomes 0x20,
    // and 0x12348000 becomes 0x8000, not 0xFFFF8000.
    const Case cases[] = {
        {32, 32},
        {0x00010020, 0x20},
        {0xFFFF0010, 0x10},
        {0x0000FFFF, 0xFFFF},
        {0x12348000, 0x8000},
    };
    for (const Case& c : cases) {
        Module1 m;
        FakePlatform p;
        DEVMODEA mode = Mode(0);
        mode.dmBitsPerPel = static_cast<std::int32_t>(c.listed);
        p.displayModes = {mode};
        m.SetDisplayResolution(p, 800, 600);
        // The second call makes the carried depth visible: its first enumeration, entry 2,
        // receives the record before the listed mode overwrites it.
        m.SetDisplayResolution(p, 800, 600);

        ASSERT_EQ(Indexes(p), (std::vector<std::uint32_t>{0, 1, 0, 1})) << std::hex << c.listed;
        ASSERT_EQ(p.displayChanges.size(), 2u);
        DEVMODEA carried = Sized(mode, 800, 600);
        carried.dmBitsPerPel = static_cast<std::int32_t>(c.carried);
        EXPECT_TRUE(SameRecord(p.displayChanges[0], carried)) << std::hex << c.listed;
        EXPECT_TRUE(SameRecord(p.enumCalls[2].recordIn, carried)) << std::hex << c.listed;
    }
}

// A failing enumeration call leaves the record and the held answer as they
// were: the loop goes on after a listed mode and stops where nothing was held.
TEST_F(Switcher, FailingCallIsSkippedAlone) {
    struct Case {
        const char* name;
        Op op;
        // Counted from 1, so the nth enumeration is the one for mode number nth - 1.
        int nth;
        std::vector<std::string> enumerations;
        DEVMODEA handedOver;
    };
    // The enumerations of mode numbers 0 to last, the one numbered `failed` failing.
    const auto enumerations = [](std::uint32_t last, std::uint32_t failed) {
        std::vector<std::string> calls;
        for (std::uint32_t n = 0; n <= last; ++n) {
            const std::string call = Logged::EnumDisplaySettingsA(nullptr, n);
            calls.push_back(n == failed ? Logged::Failed(call) : call);
        }
        return calls;
    };
    // No mode number in these cases reaches this value, so no line is marked as failed.
    constexpr std::uint32_t kNone = ~0u;
    // When number 1 fails, the answer held from number 0 keeps the loop going to 2 and 3. When
    // number 3 fails, the answer held from number 2 leads to one more call, number 4, which is
    // refused. When number 0 fails there is no held answer, and the zero record goes to the
    // change.
    const Case cases[] = {
        {"first enumeration", Op::EnumDisplaySettingsA, 1, enumerations(0, 0),
         Sized(DEVMODEA{}, 800, 600)},
        {"middle enumeration", Op::EnumDisplaySettingsA, 2, enumerations(3, 1),
         Sized(Mode(2), 800, 600)},
        {"last listed mode", Op::EnumDisplaySettingsA, 3, enumerations(3, 2),
         Sized(Mode(1), 800, 600)},
        {"past the last mode", Op::EnumDisplaySettingsA, 4, enumerations(4, 3),
         Sized(Mode(2), 800, 600)},
        {"change", Op::ChangeDisplaySettingsA, 1, enumerations(3, kNone), Sized(Mode(2), 800, 600)},
    };
    for (const Case& c : cases) {
        Module1 m;
        FakePlatform p;
        p.displayModes = Modes(3);
        p.FailOnCall(c.op, c.nth);
        m.SetDisplayResolution(p, 800, 600);

        EXPECT_EQ(p.CallsTo(Op::EnumDisplaySettingsA), c.enumerations) << c.name;
        EXPECT_EQ(p.CountOf(Op::ChangeDisplaySettingsA), 1) << c.name;
        // Read from the module, not from displayChanges: a change that fails in Enter is not added
        // to that list.
        EXPECT_TRUE(SameRecord(m.DisplayMode(), c.handedOver)) << c.name;
        const bool changed = c.op != Op::ChangeDisplaySettingsA;
        // The injected failure comes before the fake takes the new size, so the width stays at
        // 1024.
        EXPECT_EQ(p.displayWidth, changed ? 800 : 1024) << c.name;
    }
}

}  // namespace
}  // namespace palvex

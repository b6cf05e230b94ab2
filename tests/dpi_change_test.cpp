// What a DPI change does to the window in each of its states, and the DPI it
// is created at.
#include "platform/form/dpi_change.h"

#include <gtest/gtest.h>

namespace palvex {
namespace {

TEST(DpiChange, KeepsTheClientsTwipsAndMovesOnlyANormalWindow) {
    // Wine's suggestion at 144 dpi for the window of 401 x 265 at 96 (its
    // frame 16 x 39), which would give a client of 586 x 358; the window needs
    // 594 x 378 for 578 x 339 with its 16 x 39 frame.
    const PixelRect suggested{200, 100, 802, 498};
    const PixelRect icon{-32000, -32000, -31840, -31972};  // what a minimized one is offered
    const PixelRect restore{311, 251, 712, 516};
    struct Case {
        const char* name;
        ShownAs shown;
        PixelRect offered;
        PixelRect normal;
        bool moveNow;
    };
    const Case cases[] = {
        {"normal: the suggested corner, its own size",
         ShownAs::Normal,
         suggested,
         {200, 100, 794, 478},
         true},
        {"minimized: the restore place, not the icon",
         ShownAs::Minimized,
         icon,
         {311, 251, 905, 629},
         false},
        {"maximized: the restore place",
         ShownAs::Maximized,
         suggested,
         {311, 251, 905, 629},
         false},
    };
    for (const Case& c : cases) {
        const DpiChangePlan plan = PlanDpiChange(c.shown, c.offered, restore, 594, 378);
        EXPECT_EQ(plan.normal, c.normal) << c.name;
        EXPECT_EQ(plan.moveNow, c.moveNow) << c.name;
    }
}

TEST(DpiChange, CreatedAtItsMonitorsDpiWhereTheSystemSaysIt) {
    EXPECT_EQ(DpiAtCreation(144, 96), 144);  // the scaling changed since sign-in
    EXPECT_EQ(DpiAtCreation(96, 96), 96);
    EXPECT_EQ(DpiAtCreation(0, 120), 120);  // no GetDpiForWindow, or it failed
}

}  // namespace
}  // namespace palvex

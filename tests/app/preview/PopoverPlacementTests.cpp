// Where the clip-info popover stands: centred over its card, above it when the screen has room.

#include <gtest/gtest.h>

#include "app/preview/PopoverPlacement.hpp"

namespace {

TEST(PopoverPlacement, AboveTheCardWhenThereIsRoomElseBelowAndInsideTheScreen)
{
    const QRect screen(0, 0, 1440, 900);
    const QSize popover(300, 400);
    const struct {
        const char* name;
        QRect card;
        QPoint at;
    } cases[] = {{"room above", {400, 500, 190, 122}, {345, 100}},
                 {"no room above: below", {400, 100, 190, 122}, {345, 222}},
                 {"room on neither side: above all the same", {400, 380, 190, 122}, {345, -20}},
                 {"at the screen's left edge", {0, 600, 190, 122}, {0, 200}},
                 {"at its right edge", {1300, 600, 140, 122}, {1140, 200}}};
    for (const auto& c : cases)
        EXPECT_EQ(popover_placement::place(c.card, popover, screen), c.at) << c.name;
}

} // namespace

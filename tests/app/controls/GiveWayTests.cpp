// A row's views give way in their order when the row is too narrow, and stay whole otherwise.

#include <gtest/gtest.h>

#include "app/controls/GiveWay.hpp"

namespace {

using give_way::Item;

TEST(GiveWay, ViewsGiveWayInTheirOrderUntilTheRowFits)
{
    // A title that goes first, two switches that stay, then two that go third and second.
    const std::vector<Item> items{{42, 0}, {22, -1}, {22, -1}, {28, 2}, {28, 1}, {28, -1}, {30, -1}};
    const int spacing = 10;
    const int all = give_way::width(items, std::vector<bool>(items.size(), false), spacing);
    EXPECT_EQ(all, 200 + 6 * spacing);
    const struct {
        int available;
        std::vector<bool> gone;
    } cases[] = {{all, {false, false, false, false, false, false, false}},
                 {all - 1, {true, false, false, false, false, false, false}},
                 {all - 52, {true, false, false, false, false, false, false}},
                 {all - 53, {true, false, false, false, true, false, false}},
                 {all - 91, {true, false, false, true, true, false, false}},
                 {10, {true, false, false, true, true, false, false}}};
    for (const auto& c : cases)
        EXPECT_EQ(give_way::hidden(items, c.available, spacing), c.gone) << c.available;
}

} // namespace

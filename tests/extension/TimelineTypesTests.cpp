/*
 * Checks the order and limits of the accepted drag types: thirteen versions, where position n
 * holds version 20 - n, and then the type without one.
 */
#include <gtest/gtest.h>

#include "extension/TimelineTypes.hpp"

TEST(TimelineTypes, NewestVersionFirstThenDownToEightThenTheUnversionedType)
{
    QStringList types = extension::TimelineTypes();
    ASSERT_EQ(types.size(), 14);
    EXPECT_EQ(types.front(), "com.apple.finalcutpro.xml.v1-20");
    EXPECT_EQ(types.at(9), "com.apple.finalcutpro.xml.v1-11");
    EXPECT_EQ(types.at(12), "com.apple.finalcutpro.xml.v1-8");
    EXPECT_EQ(types.back(), "com.apple.finalcutpro.xml");
    EXPECT_FALSE(types.contains("com.apple.finalcutpro.xml.v1-7"));
    // removeDuplicates() returns how many entries it removed, so 0 means all differ.
    EXPECT_EQ(types.removeDuplicates(), 0);
}

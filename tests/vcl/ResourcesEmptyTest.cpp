#include "vcl/Resources.h"

#include <gtest/gtest.h>

TEST(Resources, NothingEmbeddedFindsNothing) {
    EXPECT_TRUE(Resources::Find("quarters.jpg").empty());
    EXPECT_TRUE(Resources::Find("").empty());
}

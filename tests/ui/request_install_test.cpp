/*
 * Pins the paced payload sizes to 1 through 52428800 bytes (50 * 1024 * 1024), both ends included.
 */
#include "ui/request_install.h"

#include <gtest/gtest.h>

namespace {

TEST(PayloadPresent, PacedUpTo50MiB) {
  EXPECT_FALSE(IsPacedPayloadSize(0));
  EXPECT_TRUE(IsPacedPayloadSize(1));
  EXPECT_TRUE(IsPacedPayloadSize(52428800));
  EXPECT_FALSE(IsPacedPayloadSize(52428801));
  EXPECT_FALSE(PayloadResourcePresent()) << "this program carries no payload";
}

}  // namespace

// Runs with the welcome picture as its only picture resource.
#include <gtest/gtest.h>

#include "render/drawing.h"
#include "tests/render/offscreen_frame.h"

namespace {

TEST(Pictures, WithoutSlidePicturesBothSlidesShowTheWelcomePicture) {
  OffscreenFrame frame;
  ASSERT_TRUE(OpenOffscreen(420, 400, 1, &frame));
  ASSERT_NE(WelcomeImage, nullptr);
  EXPECT_EQ(LoadPngResource(103), nullptr);
  EXPECT_EQ(LoadPngResource(104), nullptr);
  EXPECT_EQ(SlideImages[0], WelcomeImage);
  EXPECT_EQ(SlideImages[1], WelcomeImage);
  // The shared picture is one object, let go once when the target's objects go.
  ID2D1Bitmap* const shared = WelcomeImage;
  shared->AddRef();
  CloseOffscreen(&frame);
  EXPECT_EQ(WelcomeImage, nullptr);
  EXPECT_EQ(SlideImages[0], nullptr);
  EXPECT_EQ(SlideImages[1], nullptr);
  EXPECT_EQ(shared->Release(), 0u);
}

}  // namespace

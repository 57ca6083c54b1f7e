// Built-in pictures: shared while held, given back once nothing holds them.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "platform/image.h"
#include "platform/log.h"
#include "platform/resources.h"
#include "tests/support/temp_dir.h"

using namespace platform;

namespace {

// Checks sharing by comparing pointers and release by watching a weak pointer. The log is emptied
// before the first load, so the count at the end covers this test alone.
TEST(PictureCache, HeldPicturesAreSharedAndReleasedOnesAreGivenBack) {
  testsupport::TempDir dir;
  dir.Write("Art/dot.svg",
            "<svg xmlns='http://www.w3.org/2000/svg' width='10' height='10'>"
            "<circle cx='5' cy='5' r='4' fill='#f80'/></svg>");
  Resources::SetRoots({dir.path().string()});
  Log::SetEcho(false);
  Log::ClearRecent();

  std::shared_ptr<Sprite> first = LoadSpriteResource("Art/dot", 64);
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first->image->width, 64);
  EXPECT_EQ(LoadSpriteResource("Art/dot", 64), first) << "a held picture is not decoded twice";
  // The smaller sprite is a temporary that dies with this statement, while the 64-pixel one stays
  // held by first.
  EXPECT_NE(LoadSpriteResource("Art/dot", 32), first) << "another size is another picture";

  // Watches the pixels rather than the sprite, so a cache that dropped the sprite but held on to
  // its image data would still be caught.
  std::weak_ptr<const ImageData> pixels = first->image;
  first.reset();
  EXPECT_TRUE(pixels.expired()) << "the cache kept a picture nothing holds";
  std::shared_ptr<Sprite> again = LoadSpriteResource("Art/dot", 64);
  ASSERT_NE(again, nullptr) << "a released picture can be asked for again";
  EXPECT_EQ(again->image->width, 64);

  // A missing picture says so once, however often it is asked for.
  EXPECT_EQ(LoadSpriteResource("Art/none", 64), nullptr);
  EXPECT_EQ(LoadSpriteResource("Art/none", 64), nullptr);
  int said = 0;
  // Each comparison adds 0 or 1, so the sum is the number of entries with this text.
  for (const LogEntry& entry : Log::Recent()) said += entry.text.find("No picture at \"Art/none\"") != std::string::npos;
  EXPECT_EQ(said, 1);
  // The roots and the echo switch are static state that outlives the test, so both are set again
  // for whatever runs next in the process.
  Resources::SetRoots({});
  Log::SetEcho(true);
}

}  // namespace

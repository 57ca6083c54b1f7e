// Rounded corners are tessellated for the size they appear on screen.
#include <gtest/gtest.h>

#include <cmath>

#include "platform/sdl/sdl_painter.h"

namespace {

using platform::sdl::ArcSegments;
using platform::sdl::kArcTolerancePixels;

// Largest gap between a quarter circle and its chords.
double Sagitta(double radius, int segments) { return radius * (1 - std::cos(M_PI / 4 / segments)); }

TEST(PainterArcs, ChordsStayWithinAQuarterPixelAtEverySize) {
  int previous = 0;
  for (float r : {0.1f, 1.f, 4.f, 12.f, 55.f, 115.f, 470.f, 940.f, 2000.f}) {
    SCOPED_TRACE(r);
    const int n = ArcSegments(r);
    EXPECT_GE(n, 1);
    EXPECT_GE(n, previous) << "a larger corner never gets fewer chords";
    if (r > kArcTolerancePixels) EXPECT_LE(Sagitta(r, n), kArcTolerancePixels + 1e-6);
    // And not needlessly many: one chord fewer would be visible.
    if (n > 1) EXPECT_GT(Sagitta(r, n - 1), kArcTolerancePixels);
    previous = n;
  }
  // The landing screen's 470-unit hills at 4K (2x) need far more than the
  // fixed ten chords they used to get.
  EXPECT_GT(ArcSegments(940.f), 30);
}

}  // namespace

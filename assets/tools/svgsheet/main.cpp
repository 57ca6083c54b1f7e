// mm_svgsheet OUT.png COLUMNS CELL PICTURE...
// Draws each picture with the game's own decoder (platform::LoadImageFile,
// the SVG rasteriser the game uses) into a grid of CELL-pixel squares, so a
// person can check that the art looks in the game as it does elsewhere. A
// picture the decoder cannot read becomes a red square and the tool fails.
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/image.h"
#include "png_file.h"

int main(int argc, char** argv) {
  if (argc < 5) {
    std::fprintf(stderr, "usage: mm_svgsheet OUT.png COLUMNS CELL PICTURE...\n");
    return 2;
  }
  const std::string out = argv[1];
  const int cols = std::atoi(argv[2]);
  const int cell = std::atoi(argv[3]);
  if (cols < 1 || cell < 8 || cell > 4096) {
    std::fprintf(stderr, "mm_svgsheet: bad COLUMNS or CELL\n");
    return 2;
  }
  const int pad = 6;
  const int count = argc - 4;
  const int rows = (count + cols - 1) / cols;
  const int width = cols * (cell + pad) + pad, height = rows * (cell + pad) + pad;
  std::vector<uint8_t> rgb(static_cast<size_t>(width) * height * 3);
  for (size_t i = 0; i < rgb.size(); i += 3) {
    rgb[i] = 0xf4;
    rgb[i + 1] = 0xef;
    rgb[i + 2] = 0xe6;
  }
  int failures = 0;
  for (int k = 0; k < count; ++k) {
    const int x0 = pad + (k % cols) * (cell + pad), y0 = pad + (k / cols) * (cell + pad);
    auto img = platform::LoadImageFile(argv[4 + k], cell);
    if (!img) {
      std::fprintf(stderr, "mm_svgsheet: cannot decode %s\n", argv[4 + k]);
      ++failures;
      for (int y = 0; y < cell; ++y)
        for (int x = 0; x < cell; ++x) {
          uint8_t* p = &rgb[(static_cast<size_t>(y0 + y) * width + x0 + x) * 3];
          p[0] = 0xff, p[1] = 0x6b, p[2] = 0x6b;
        }
      continue;
    }
    const int ox = x0 + (cell - img->width) / 2, oy = y0 + (cell - img->height) / 2;
    for (int y = 0; y < img->height && y < cell; ++y)
      for (int x = 0; x < img->width && x < cell; ++x) {
        const uint8_t* s = &img->rgba[(static_cast<size_t>(y) * img->width + x) * 4];
        uint8_t* d = &rgb[(static_cast<size_t>(oy + y) * width + ox + x) * 3];
        const int a = s[3];
        for (int c = 0; c < 3; ++c) d[c] = static_cast<uint8_t>((s[c] * a + d[c] * (255 - a)) / 255);
      }
  }
  if (!mmsheet::WritePng(out, width, height, rgb)) {
    std::fprintf(stderr, "mm_svgsheet: cannot write %s\n", out.c_str());
    return 1;
  }
  return failures ? 1 : 0;
}

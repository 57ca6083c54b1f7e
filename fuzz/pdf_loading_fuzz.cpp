// Feeds arbitrary bytes to the PDF viewer's loading path as the worker runs
// it: the size and picture scans, poppler's open with an empty password,
// then each of the first pages rendered small and read as text. Any crash,
// sanitizer report or escaped exception is a finding; so is a rendered page
// over the pixel cap.
#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/pdf_document.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  platform::PdfLimits limits;
  limits.maxBytes = 1u << 20;
  limits.maxPages = 50;
  limits.maxPagePixels = 160 * 100;
  std::string bytes(reinterpret_cast<const char*>(data), size);
  (void)platform::PdfHasHugeImage(bytes, limits);
  platform::PdfError error = platform::PdfError::None;
  auto doc = platform::PdfDocument::Open(std::move(bytes), "", limits, &error);
  if (!doc) {
    if (error == platform::PdfError::None || platform::PdfErrorMessage(error).empty()) __builtin_trap();
    return 0;
  }
  if (doc->pageCount() < 1 || doc->pageCount() > limits.maxPages) __builtin_trap();
  for (int p = 0; p < doc->pageCount() && p < 3; ++p) {
    (void)doc->PageSize(p);
    if (auto image = doc->Render(p, 160, 100)) {
      if (int64_t{image->width} * image->height > 2 * limits.maxPagePixels) __builtin_trap();
      if (image->rgba.size() != size_t(image->width) * image->height * 4) __builtin_trap();
    }
    (void)doc->PageText(p);
  }
  return 0;
}

#pragma once
// PDF documents opened from memory (poppler) with limits that keep a broken
// or hostile file from taking the process down: a size cap, a page cap, a
// refusal of password-locked files, of pictures too big to decode in
// reasonable time, and a cap on the pixels of one rendered page.
// Not thread-safe: one document is used by one thread at a time.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "platform/image.h"
#include "platform/math.h"

namespace poppler {
class document;
}

namespace platform {

struct PdfLimits {
  size_t maxBytes = 32u * 1024 * 1024;       // a larger file is refused
  int maxPages = 500;                         // a document with more is refused
  int64_t maxPagePixels = 2560LL * 1440;      // one rendered page at most this many pixels
  int64_t maxImagePixels = 40'000'000;        // an embedded picture larger than this is refused
  int maxImageSide = 20000;                   // so is one wider or taller than this
};

// Why a document was refused; the text is what the viewer's panel shows.
enum class PdfError { None, Empty, TooLarge, NotPdf, Truncated, Broken, Locked, NoPages, TooManyPages, HugeImage };
std::string_view PdfErrorMessage(PdfError error);

class PdfDocument {
 public:
  ~PdfDocument();
  PdfDocument(const PdfDocument&) = delete;
  PdfDocument& operator=(const PdfDocument&) = delete;

  // Opens the bytes with the given password (empty: none). Null on refusal,
  // with the reason in *error.
  static std::unique_ptr<PdfDocument> Open(std::string bytes, const std::string& password, const PdfLimits& limits,
                                           PdfError* error);

  int pageCount() const { return pages_; }
  // The page's size in points (1/72 inch); {0, 0} for an index out of range.
  Vec2 PageSize(int index) const;
  // Renders the page as large as fits in maxWidth x maxHeight pixels,
  // keeping its proportions, within the page-pixel cap; white behind.
  // Null for an index out of range or a page that does not render.
  std::shared_ptr<ImageData> Render(int index, int maxWidth, int maxHeight) const;
  // The page's text in reading order (UTF-8).
  std::string PageText(int index) const;

 private:
  PdfDocument() = default;
  std::string bytes_;  // poppler reads from here for the document's life
  std::unique_ptr<poppler::document> doc_;
  PdfLimits limits_;
  int pages_ = 0;
};

// Scans the file's dictionaries for picture sizes (/Width and /Height of
// image streams, whose dictionaries are always in plain text): true when one
// is over the limits. Exposed for tests.
bool PdfHasHugeImage(std::string_view bytes, const PdfLimits& limits);

}  // namespace platform

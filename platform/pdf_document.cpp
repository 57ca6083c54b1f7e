#include "platform/pdf_document.h"

#include <poppler-document.h>
#include <poppler-global.h>
#include <poppler-image.h>
#include <poppler-page-renderer.h>
#include <poppler-page.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <mutex>

namespace platform {
namespace {

// Poppler writes its complaints about broken files to stderr; a hostile
// file would flood it. They carry nothing the refusal does not say.
void QuietPoppler() {
  static std::once_flag once;
  std::call_once(once, [] { poppler::set_debug_error_function([](const std::string&, void*) {}, nullptr); });
}

bool IsDelimiter(char c) {
  return std::isspace(static_cast<unsigned char>(c)) || c == '/' || c == '<' || c == '>' || c == '[' || c == ']' ||
         c == '(' || c == ')' || c == '%';
}

// The number written after the key that ends at `at`, or -1 when none (an
// indirect reference reads as its object number, which is harmless).
int64_t NumberAfter(std::string_view bytes, size_t at) {
  while (at < bytes.size() && std::isspace(static_cast<unsigned char>(bytes[at]))) ++at;
  int64_t value = 0;
  size_t digits = 0;
  while (at < bytes.size() && std::isdigit(static_cast<unsigned char>(bytes[at]))) {
    if (value < (int64_t{1} << 40)) value = value * 10 + (bytes[at] - '0');
    ++at;
    ++digits;
  }
  return digits ? value : -1;
}

// Every value of the key (a whole name: "/Width" and not "/Widths") within
// [from, to) of the bytes, the largest.
int64_t LargestValueNear(std::string_view bytes, std::string_view key, size_t from, size_t to) {
  int64_t best = -1;
  for (size_t at = bytes.find(key, from); at != std::string_view::npos && at < to; at = bytes.find(key, at + 1)) {
    const size_t end = at + key.size();
    if (end < bytes.size() && !IsDelimiter(bytes[end])) continue;
    best = std::max(best, NumberAfter(bytes, end));
  }
  return best;
}

}  // namespace

std::string_view PdfErrorMessage(PdfError error) {
  switch (error) {
    case PdfError::None: return "";
    case PdfError::Empty: return "This book is empty.";
    case PdfError::TooLarge: return "This book is too big to open.";
    case PdfError::NotPdf: return "This is not a book we can open.";
    case PdfError::Truncated: return "This book did not arrive whole. Please try again.";
    case PdfError::Broken: return "This book is damaged and cannot be opened.";
    case PdfError::Locked: return "This book is locked with a password.";
    case PdfError::NoPages: return "This book has no pages.";
    case PdfError::TooManyPages: return "This book has too many pages to open.";
    case PdfError::HugeImage: return "This book has a picture too big to show.";
  }
  return "This book cannot be opened.";
}

bool PdfHasHugeImage(std::string_view bytes, const PdfLimits& limits) {
  constexpr std::string_view kWidth = "/Width";
  constexpr size_t kNear = 512;  // a dictionary's keys sit close together
  for (size_t at = bytes.find(kWidth); at != std::string_view::npos; at = bytes.find(kWidth, at + 1)) {
    const size_t end = at + kWidth.size();
    if (end < bytes.size() && !IsDelimiter(bytes[end])) continue;
    const int64_t width = NumberAfter(bytes, end);
    if (width < 0) continue;
    const size_t from = at > kNear ? at - kNear : 0;
    const int64_t height = std::max<int64_t>(LargestValueNear(bytes, "/Height", from, at + kNear), 1);
    if (width > limits.maxImageSide || height > limits.maxImageSide) return true;
    if (width * height > limits.maxImagePixels) return true;
  }
  // A picture's height alone can be over the limit too.
  return LargestValueNear(bytes, "/Height", 0, bytes.size()) > limits.maxImageSide;
}

PdfDocument::~PdfDocument() = default;

std::unique_ptr<PdfDocument> PdfDocument::Open(std::string bytes, const std::string& password,
                                               const PdfLimits& limits, PdfError* error) {
  QuietPoppler();
  auto refuse = [error](PdfError why) {
    if (error) *error = why;
    return nullptr;
  };
  if (bytes.empty()) return refuse(PdfError::Empty);
  if (bytes.size() > limits.maxBytes) return refuse(PdfError::TooLarge);
  const std::string_view view(bytes);
  if (view.substr(0, 1024).find("%PDF-") == std::string_view::npos) return refuse(PdfError::NotPdf);
  // A whole file ends in its end-of-file marker (after the last update).
  // Poppler would open a cut one by guessing at what is missing.
  if (view.substr(view.size() > 1024 ? view.size() - 1024 : 0).find("%%EOF") == std::string_view::npos)
    return refuse(PdfError::Truncated);
  if (PdfHasHugeImage(view, limits)) return refuse(PdfError::HugeImage);
  // A page tree that claims more pages than the cap is refused before
  // poppler walks it (page tree nodes sit in plain text unless packed into
  // object streams; then the page count below catches it).
  if (LargestValueNear(view, "/Count", 0, view.size()) > limits.maxPages) return refuse(PdfError::TooManyPages);
  if (bytes.size() > static_cast<size_t>(INT32_MAX)) return refuse(PdfError::TooLarge);

  std::unique_ptr<PdfDocument> doc(new PdfDocument());
  doc->bytes_ = std::move(bytes);
  doc->limits_ = limits;
  doc->doc_.reset(poppler::document::load_from_raw_data(doc->bytes_.data(), static_cast<int>(doc->bytes_.size()),
                                                         password, password));
  if (!doc->doc_) return refuse(PdfError::Broken);
  if (doc->doc_->is_locked()) return refuse(PdfError::Locked);
  doc->pages_ = doc->doc_->pages();
  if (doc->pages_ <= 0) return refuse(PdfError::NoPages);
  if (doc->pages_ > limits.maxPages) return refuse(PdfError::TooManyPages);
  if (error) *error = PdfError::None;
  return doc;
}

Vec2 PdfDocument::PageSize(int index) const {
  if (index < 0 || index >= pages_) return {};
  std::unique_ptr<poppler::page> page(doc_->create_page(index));
  if (!page) return {};
  const poppler::rectf box = page->page_rect();
  Vec2 size{static_cast<float>(box.width()), static_cast<float>(box.height())};
  const auto turn = page->orientation();
  if (turn == poppler::page::landscape || turn == poppler::page::seascape) std::swap(size.x, size.y);
  if (!std::isfinite(size.x) || !std::isfinite(size.y) || size.x <= 0 || size.y <= 0) return {};
  return size;
}

std::shared_ptr<ImageData> PdfDocument::Render(int index, int maxWidth, int maxHeight) const {
  if (index < 0 || index >= pages_ || maxWidth <= 0 || maxHeight <= 0) return nullptr;
  const Vec2 points = PageSize(index);
  if (points.x <= 0) return nullptr;
  double scale = std::min(maxWidth / double(points.x), maxHeight / double(points.y));
  const double pixels = points.x * scale * points.y * scale;
  if (pixels > double(limits_.maxPagePixels)) scale *= std::sqrt(double(limits_.maxPagePixels) / pixels);
  if (!(scale > 0) || !std::isfinite(scale)) return nullptr;
  std::unique_ptr<poppler::page> page(doc_->create_page(index));
  if (!page) return nullptr;

  poppler::page_renderer renderer;
  renderer.set_render_hint(poppler::page_renderer::antialiasing);
  renderer.set_render_hint(poppler::page_renderer::text_antialiasing);
  renderer.set_image_format(poppler::image::format_argb32);
  const double dpi = 72.0 * scale;
  const poppler::image picture = renderer.render_page(page.get(), dpi, dpi);
  if (!picture.is_valid() || picture.width() <= 0 || picture.height() <= 0) return nullptr;
  if (int64_t{picture.width()} * picture.height() > limits_.maxPagePixels * 2) return nullptr;

  auto out = std::make_shared<ImageData>();
  out->width = picture.width();
  out->height = picture.height();
  out->rgba.resize(size_t(out->width) * out->height * 4);
  const char* rows = picture.const_data();
  for (int y = 0; y < out->height; ++y) {
    // argb32 is a native-endian 32-bit word: B, G, R, A in memory here.
    const auto* in = reinterpret_cast<const uint8_t*>(rows + size_t(y) * picture.bytes_per_row());
    uint8_t* to = out->rgba.data() + size_t(y) * out->width * 4;
    for (int x = 0; x < out->width; ++x, in += 4, to += 4) {
      to[0] = in[2];
      to[1] = in[1];
      to[2] = in[0];
      to[3] = in[3];
    }
  }
  return out;
}

std::string PdfDocument::PageText(int index) const {
  if (index < 0 || index >= pages_) return {};
  std::unique_ptr<poppler::page> page(doc_->create_page(index));
  if (!page) return {};
  const poppler::byte_array utf8 = page->text().to_utf8();
  return std::string(utf8.begin(), utf8.end());
}

}  // namespace platform

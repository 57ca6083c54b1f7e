#include "rewards/books/book_viewer.h"

#include "platform/ui.h"
#include "platform/url.h"
#include "shell/config.h"
#include "shell/widgets.h"

namespace Marblemoor {

using namespace platform;
namespace UI = Lumora::UI;

std::string BooksLocation() {
  std::string host = UI::Config::Get("booksHost").value_or("");
  if (host.empty()) host = UI::Config::Get("api").value_or("");
  while (!host.empty() && host.back() == '/') host.pop_back();
  return host + kBooksPath;
}

std::string BookAddress(const std::string& name) {
  return BooksLocation() + PercentEncodePathSegment(name) + ".pdf";
}

BookViewerParts BuildBookViewerPanel(Object* parent, std::function<void()> onClose) {
  BookViewerParts parts;
  Object* panel = UI::MakeFill(parent, "BookViewer");
  parts.bookViewer = panel;
  panel->AddComponent<BookViewer>();
  UI::AddPanel(panel, Color::Rgb(40, 40, 60, 0.75f));  // the backdrop takes every touch

  Object* sheet = UI::MakeBox(panel, "BookSheet", {0.5f, 0.5f}, {0, 0}, {1840, 1040});
  // A soft blue desk under the book's cream pages, so the page stands out.
  auto* desk = UI::AddPanel(sheet, Color::Rgb(205, 232, 250), 36);
  desk->outlineWidth = 6;
  desk->outline = UI::Palette::Blue;

  Object* viewer = UI::MakeFill(sheet, "PdfViewer");
  RectTransform::Of(*viewer)->Stretch(20);
  parts.pdfViewer = viewer->AddComponent<PdfViewer>();

  Button* close = UI::MakeButton(sheet, "CloseBook", "X", {1, 1}, {-70, -70}, {110, 110}, UI::Palette::Red, 64);
  if (auto* disc = close->object().GetComponent<Panel>()) disc->cornerRadius = 55;
  close->AddListener([onClose = std::move(onClose)] {
    if (onClose) onClose();
  });
  panel->SetActive(false);
  return parts;
}

void ShowBookViewer(Object* bookViewer, PdfViewer* pdfViewer, bool active, const std::string& name) {
  if (bookViewer) bookViewer->SetActive(active);
  if (!pdfViewer) return;
  pdfViewer->object().SetActive(true);
  pdfViewer->SetEnabled(true);
  pdfViewer->Load(BookAddress(name), "", 0);
}

void CloseBookViewer(Object* bookViewer) {
  if (bookViewer) bookViewer->SetActive(false);
}

}  // namespace Marblemoor

/*
 * Builds the book sheet on a panel on demand and passes load and close requests to the PdfViewer
 * inside it. The sheet is found again by its name on the panel, so no pointer is cached here.
 * InstallBookViewer must run before the store uses the seam, as it sets the functions called
 * there.
 */
#include "rewards/books/book_viewer.h"

#include "platform/ui.h"
#include "rewards/store/book_viewer_seam.h"
#include "shell/widgets.h"

namespace Marblemoor {

using namespace platform;
namespace UI = Lumora::UI;

namespace {
// Below the top bar (140 units), clear of the close button in the corner.
constexpr float kBarHeight = 140;
// AttachBookViewer centres the sheet in the space beneath the bar, so the extra 40 leaves 20 units
// free above and below.
constexpr Vec2 kSheetSize{1700, kCanvasHeight - kBarHeight - 40};
}  // namespace

PdfViewer* FindBookViewer(const Object& panel) {
  Object* sheet = panel.FindChild("BookSheet");
  return sheet ? sheet->GetComponentInChildren<PdfViewer>(true) : nullptr;
}

PdfViewer* AttachBookViewer(Object& panel) {
  if (PdfViewer* existing = FindBookViewer(panel)) return existing;
  Object* sheet = UI::MakeBox(&panel, "BookSheet", {0.5f, 0}, {0, (kCanvasHeight - kBarHeight) / 2}, kSheetSize);
  sheet->AddComponent<BookViewer>();
  // A soft blue desk under the book's cream pages, so the page stands out.
  auto* desk = UI::AddPanel(sheet, Color::Rgb(205, 232, 250), 36);
  desk->outlineWidth = 6;
  desk->outline = UI::Palette::Blue;
  Object* viewer = UI::MakeFill(sheet, "PdfViewer");
  RectTransform::Of(*viewer)->Stretch(16);
  // The sheet already counts as a child here, so a count of 1 means there is no backdrop to stay
  // above.
  sheet->SetSiblingIndex(panel.childCount() > 1 ? 1 : 0);
  return viewer->AddComponent<PdfViewer>();
}

void LoadBook(Object& panel, const std::string& url, const std::string& password, int page) {
  PdfViewer* viewer = AttachBookViewer(panel);
  viewer->object().SetActive(true);
  viewer->SetEnabled(true);
  viewer->Load(url, password, page);
}

void CloseBook(Object& panel) {
  if (PdfViewer* viewer = FindBookViewer(panel)) viewer->Close();
}

void InstallBookViewer() {
  BookViewerSeam::attach = [](Object& panel) { AttachBookViewer(panel); };
  BookViewerSeam::load = LoadBook;
  BookViewerSeam::close = CloseBook;
}

}  // namespace Marblemoor

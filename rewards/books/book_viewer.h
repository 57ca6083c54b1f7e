#pragma once
// The picture-book viewer on the store's book panel: a sheet with the PDF
// viewer of the runtime, put under the panel's own close button. The store
// reaches it through BookViewerSeam (rewards/store/book_viewer_seam.h),
// which InstallBookViewer fills.
#include "platform/engine.h"
#include "platform/pdf_viewer.h"

namespace Marblemoor {

// Marks the viewer's sheet on the panel; no behaviour of its own.
class BookViewer : public platform::ComponentOf<BookViewer> {};

// Adds the sheet ("BookSheet", carrying BookViewer) with its PdfViewer to
// the panel, just above the panel's backdrop (its first child), so the
// panel's close button stays on top. Returns the viewer; a panel that has
// one already keeps it.
platform::PdfViewer* AttachBookViewer(platform::Object& panel);
// The panel's viewer, or null.
platform::PdfViewer* FindBookViewer(const platform::Object& panel);
// Switches the viewer on and loads the document (attaching one first).
void LoadBook(platform::Object& panel, const std::string& url, const std::string& password, int page);
// Lets the document and its pages go.
void CloseBook(platform::Object& panel);

// Fills BookViewerSeam with the three operations above.
void InstallBookViewer();

}  // namespace Marblemoor

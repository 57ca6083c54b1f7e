#pragma once
// The picture-book viewer: a panel over the store with a PDF viewer and a
// close button. Books are PDF files under the books location; a book's
// address is the books location + its name + ".pdf".
#include <functional>
#include <string>

#include "platform/engine.h"
#include "platform/pdf_viewer.h"

namespace Marblemoor {

// Marks the viewer panel; no behaviour of its own.
class BookViewer : public platform::ComponentOf<BookViewer> {};

inline constexpr const char* kBooksPath = "/mmpdfs/books/";

// The setting "booksHost" (the service root "api" when it is not set)
// followed by "/mmpdfs/books/".
std::string BooksLocation();
// The books location + name + ".pdf". The name is percent-encoded as one
// path segment, so an odd name cannot lead out of the books folder.
std::string BookAddress(const std::string& name);

// The viewer panel's parts, as the store's controller holds them.
struct BookViewerParts {
  platform::Object* bookViewer = nullptr;  // the panel, carrying BookViewer
  platform::PdfViewer* pdfViewer = nullptr;
};

// Builds the panel under parent (a full-screen UI object), hidden: a
// backdrop that takes every touch, a sheet with the PDF viewer, and a close
// button ("CloseBook") that runs onClose.
BookViewerParts BuildBookViewerPanel(platform::Object* parent, std::function<void()> onClose);

// Shows or hides the panel per active, switches the PDF viewer on and
// loads the book's address with an empty password at page 0.
void ShowBookViewer(platform::Object* bookViewer, platform::PdfViewer* pdfViewer, bool active,
                    const std::string& name);
// Hides the panel (the viewer drops its document when hidden).
void CloseBookViewer(platform::Object* bookViewer);

}  // namespace Marblemoor

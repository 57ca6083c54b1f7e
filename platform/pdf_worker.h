#pragma once
// A thread of its own for one PDF document: opening and rendering run there,
// and the frame loop picks finished results up with Take(), so no frame ever
// waits for poppler. The thread starts with the first job; destroying the
// worker asks it to stop and never waits for it (a page being rendered
// finishes on its own and is dropped).
#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/image.h"
#include "platform/pdf_document.h"

namespace platform {

struct PdfWorkResult {
  enum class Kind { Opened, Rendered } kind = Kind::Opened;
  uint64_t generation = 0;  // the Open() it belongs to
  PdfError error = PdfError::None;  // Opened: why it was refused
  int pageCount = 0;                // Opened
  int page = -1;                    // Rendered
  std::shared_ptr<ImageData> image; // Rendered: null when the page did not render
};

class PdfWorker {
 public:
  explicit PdfWorker(PdfLimits limits = {});
  ~PdfWorker();
  PdfWorker(const PdfWorker&) = delete;
  PdfWorker& operator=(const PdfWorker&) = delete;

  // Opens a new document in place of the current one; queued renders and
  // results of the old one are dropped. Returns the new generation.
  uint64_t Open(std::string bytes, std::string password);
  // Renders a page of the current document to fit maxWidth x maxHeight
  // pixels; urgent jobs go before the others (the page a child waits for
  // before its neighbours).
  void Render(int page, int maxWidth, int maxHeight, bool urgent);
  // Drops the document, the queue and the results.
  void Clear();
  // Results finished since the last call, oldest first (main thread).
  std::vector<PdfWorkResult> Take();
  // Blocks until no job is queued or running, at most `bound`; true when
  // idle. For tests and benchmarks, never for the frame loop.
  bool WaitIdle(std::chrono::milliseconds bound);

 private:
  struct Shared;
  std::shared_ptr<Shared> shared_;
};

}  // namespace platform

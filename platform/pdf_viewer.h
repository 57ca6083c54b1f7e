#pragma once
// A UI component that shows a PDF document from a web address: it downloads
// the file through the engine's Http (the answer arrives on a later frame),
// opens and renders pages on a PdfWorker thread, and shows finished pages
// as pictures. A tap on the right half of the page or a swipe to the left
// turns to the next page, the left half or a swipe to the right goes back;
// the arrow buttons do the same. A failed download or a document that is
// refused shows a message in place of the page. Hiding the viewer drops
// the download and the document.
//
// The component builds its parts under its object on creation: "Page"
// (Image), "Message" (Text), "PageNumber" (Text), "Previous" and "Next"
// (buttons).
#include <chrono>
#include <cstdint>
#include <map>
#include <memory>
#include <string>

#include "platform/engine.h"
#include "platform/input.h"
#include "platform/pdf_document.h"
#include "platform/pdf_worker.h"
#include "platform/ui.h"

namespace platform {

class PdfViewer : public ComponentOf<PdfViewer> {
 public:
  enum class State { Empty, Downloading, Opening, Showing, Failed };

  PdfLimits limits;
  float swipeDistance = 120;  // canvas units of horizontal travel that make a swipe
  float tapSlop = 30;         // travel under this is a tap
  int keepPages = 3;          // rendered pages kept (the one shown and its neighbours)

  static constexpr const char* kDownloadFailed = "This book could not be downloaded. Please try again later.";
  static constexpr const char* kLoading = "Opening the book...";
  static constexpr const char* kPageFailed = "This page cannot be shown.";

  PdfViewer() = default;
  PdfViewer(const PdfViewer& other);  // settings only

  // Downloads the document at url and shows page pageIndex (clamped to the
  // document) once it has rendered. Replaces whatever was shown.
  void Load(const std::string& url, const std::string& password, int pageIndex);
  // Drops the download, the document and the pages.
  void Close();
  void NextPage() { GoToPage(page_ + 1); }
  void PreviousPage() { GoToPage(page_ - 1); }
  void GoToPage(int index);

  State state() const { return state_; }
  const std::string& url() const { return url_; }
  int pageIndex() const { return page_; }
  int pageCount() const { return pageCount_; }
  // The page on screen has rendered (false while its picture is on its way).
  bool pageShown() const { return state_ == State::Showing && shownPage_ == page_; }
  // The text on the panel: a failure, "Opening the book...", or empty.
  std::string message() const;
  Image* pageImage() const { return pageImage_; }
  // Rendered pages held (the one shown and its neighbours at most).
  size_t pagesKept() const { return pages_.size(); }
  // Blocks until the worker has nothing to do, at most `bound` (tests and
  // benchmarks only). The results are picked up by the next frame.
  bool WaitForWorker(std::chrono::milliseconds bound) { return worker_ ? worker_->WaitIdle(bound) : true; }

  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;
  void OnDestroy() override;
  void Update() override;

 private:
  void Build();
  void StartDownload();
  void Downloaded(long status, const std::string& body, const std::string& error);
  void Fail(std::string message);
  void Take();
  void RequestPages();
  void ShowCurrent();
  void Pointer(const InputEvent& e);
  void Refresh();
  Vec2 RenderSize() const;

  State state_ = State::Empty;
  std::string url_, password_;
  int page_ = 0;
  int pageCount_ = 0;
  int shownPage_ = -1;
  std::string failure_;
  uint64_t download_ = 0;
  uint64_t generation_ = 0;
  bool loadPending_ = false;
  std::unique_ptr<PdfWorker> worker_;
  std::map<int, std::shared_ptr<const Sprite>> pages_;
  std::map<int, bool> asked_;  // pages requested from the worker (true: done, even if it failed)
  Image* pageImage_ = nullptr;
  Text* message_ = nullptr;
  Text* pageNumber_ = nullptr;
  Object* previous_ = nullptr;
  Object* next_ = nullptr;
  int listener_ = 0;
  bool down_ = false;
  Vec2 downAt_{};
};

}  // namespace platform

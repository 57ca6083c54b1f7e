/*
 * Carries a document from a web address to pictures on a canvas, with state_ deciding which steps
 * may run. Load notes the request, StartDownload fetches it, Downloaded hands the bytes to the
 * worker, and Take, called from Update, picks up the opened document and then its rendered pages.
 * generation_ ties worker results to the current document; pages_ holds finished pictures and
 * asked_ the requests behind them. Page turns go through GoToPage, and Refresh brings the text and
 * arrows in line with the state.
 */
#include "platform/pdf_viewer.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "platform/http.h"
#include "platform/log.h"
#include "platform/ui_system.h"

namespace platform {
namespace {

const Color kInk = Color::Rgb(51, 51, 77);
const Color kArrow = Color::Rgb(60, 130, 220);

// side is the horizontal anchor and also picks the inset: 0 puts the disc 80 units in from the
// left edge, 1 the same from the right. The corner radius is half of 130, which makes the square a
// circle.
Object* Arrow(Engine& e, Object* parent, const std::string& name, const std::string& label, float side) {
  Object* o = CreateUIObject(e, name, parent);
  auto* rect = RectTransform::Of(*o);
  rect->Place({side, 0.5f}, {side < 0.5f ? 80.f : -80.f, 0}, {130, 130});
  auto* disc = o->AddComponent<Panel>();
  disc->color = kArrow;
  disc->cornerRadius = 65;
  disc->outlineWidth = 5;
  disc->outline = Color::Rgb(255, 255, 255);
  o->AddComponent<Button>();
  Object* mark = CreateUIObject(e, "Label", o);
  RectTransform::Of(*mark)->Stretch();
  RectTransform::Of(*mark)->anchoredPosition = {0, 6};
  auto* text = mark->AddComponent<Text>();
  text->text = label;
  text->fontSize = 96;
  text->color = Color::Rgb(255, 255, 255);
  return o;
}

}  // namespace

// The worker, part pointers and listener id keep their defaults, so a copy shares none of them and
// gets its own in Awake and OnEnable.
PdfViewer::PdfViewer(const PdfViewer& other)
    : ComponentOf<PdfViewer>(other),
      limits(other.limits),
      swipeDistance(other.swipeDistance),
      tapSlop(other.tapSlop),
      keepPages(other.keepPages) {}

void PdfViewer::Awake() {
  if (!worker_) worker_ = std::make_unique<PdfWorker>(limits);
  Build();
}

void PdfViewer::Build() {
  Engine& e = engine();
  Object* page = CreateUIObject(e, "Page", &object());
  auto* pageRect = RectTransform::Of(*page);
  pageRect->Stretch();
  pageRect->anchorMin = {0, 0};
  pageRect->anchorMax = {1, 1};
  pageRect->sizeDelta = {-340, -110};   // room for the arrows and the page number
  pageRect->anchoredPosition = {0, 35};
  pageImage_ = page->AddComponent<Image>();
  pageImage_->preserveAspect = true;
  pageImage_->color = Color::Rgb(255, 255, 255, 0);  // invisible until a page arrives

  Object* message = CreateUIObject(e, "Message", &object());
  RectTransform::Of(*message)->Stretch(120);
  message_ = message->AddComponent<Text>();
  message_->fontSize = 56;
  message_->color = kInk;

  Object* number = CreateUIObject(e, "PageNumber", &object());
  auto* numberRect = RectTransform::Of(*number);
  numberRect->anchorMin = {0, 0};
  numberRect->anchorMax = {1, 0};
  numberRect->pivot = {0.5f, 0};
  numberRect->anchoredPosition = {0, 0};
  numberRect->sizeDelta = {0, 70};
  pageNumber_ = number->AddComponent<Text>();
  pageNumber_->fontSize = 44;
  pageNumber_->color = kInk;

  previous_ = Arrow(e, &object(), "Previous", "<", 0);
  next_ = Arrow(e, &object(), "Next", ">", 1);
  previous_->GetComponent<Button>()->AddListener([ref = SelfRef()] {
    if (auto* v = ref.get()) v->PreviousPage();
  });
  next_->GetComponent<Button>()->AddListener([ref = SelfRef()] {
    if (auto* v = ref.get()) v->NextPage();
  });
  Refresh();
}

void PdfViewer::OnEnable() {
  if (auto* ui = engine().GetSystem<UISystem>())
    listener_ = ui->AddPointerListener([ref = SelfRef()](const InputEvent& e) {
      if (auto* v = ref.get()) v->Pointer(e);
    });
  if (loadPending_) StartDownload();
}

void PdfViewer::OnDisable() {
  if (auto* ui = engine().GetSystem<UISystem>(); ui && listener_) ui->RemovePointerListener(listener_);
  listener_ = 0;
  down_ = false;
  // A hidden viewer keeps no document in memory; showing it loads again.
  const bool wasLoading = loadPending_;
  // Close resets loadPending_, hence the copy taken before it: a Load still waiting for the viewer
  // to be shown is not lost.
  Close();
  loadPending_ = wasLoading;
}

void PdfViewer::OnDestroy() { worker_.reset(); }

// Close comes first because it resets the state and loadPending_. The page gets only its lower
// bound here; the upper one waits until Take knows the page count.
void PdfViewer::Load(const std::string& url, const std::string& password, int pageIndex) {
  Close();
  url_ = url;
  password_ = password;
  page_ = std::max(0, pageIndex);
  loadPending_ = true;
  // Otherwise loadPending_ stays set and OnEnable starts the download.
  if (pageImage_ && IsActiveAndEnabled()) StartDownload();
  Refresh();
}

void PdfViewer::Close() {
  if (download_) {
    if (Http* http = engine().http()) http->Cancel(download_);
    download_ = 0;
  }
  if (worker_) worker_->Clear();
  // The worker numbers documents from 1, so 0 means no document and makes Take return at once.
  generation_ = 0;
  loadPending_ = false;
  pages_.clear();
  asked_.clear();
  pageCount_ = 0;
  shownPage_ = -1;
  failure_.clear();
  state_ = State::Empty;
  if (pageImage_) {
    pageImage_->sprite = nullptr;
    pageImage_->color = pageImage_->color.WithAlpha(0);
  }
  Refresh();
}

void PdfViewer::StartDownload() {
  loadPending_ = false;
  Http* http = engine().http();
  if (!http) {
    Fail(kDownloadFailed);
    return;
  }
  state_ = State::Downloading;
  HttpRequest request;
  request.url = url_;
  request.headers.push_back({"Accept", "application/pdf"});
  download_ = http->Send(std::move(request), [ref = SelfRef(), this](const HttpResponse& r) {
    // The answer may come after the viewer is gone, so ref is tested before members are touched
    // through this.
    if (!ref.get()) return;
    download_ = 0;
    Downloaded(r.status, r.body, r.error);
  });
  Refresh();
}

void PdfViewer::Downloaded(long status, const std::string& body, const std::string& error) {
  if (state_ != State::Downloading) return;
  if (status != 200) {
    Log::Warning("Book download failed: " + url_ + " -> " +
                 (status ? "status " + std::to_string(status) : (error.empty() ? "no answer" : error)));
    Fail(kDownloadFailed);
    return;
  }
  if (body.size() > limits.maxBytes) {
    Fail(std::string(PdfErrorMessage(PdfError::TooLarge)));
    return;
  }
  state_ = State::Opening;
  generation_ = worker_->Open(body, password_);
  Refresh();
}

// generation_ stays as it was, but Clear moves the worker on to a new number, so no late result
// can match.
void PdfViewer::Fail(std::string message) {
  state_ = State::Failed;
  failure_ = std::move(message);
  pages_.clear();
  asked_.clear();
  if (worker_) worker_->Clear();
  if (pageImage_) {
    pageImage_->sprite = nullptr;
    pageImage_->color = pageImage_->color.WithAlpha(0);
  }
  Refresh();
}

void PdfViewer::Update() { Take(); }

void PdfViewer::Take() {
  if (!worker_ || !generation_) return;
  for (PdfWorkResult& r : worker_->Take()) {
    if (r.generation != generation_) continue;
    if (r.kind == PdfWorkResult::Kind::Opened) {
      if (state_ != State::Opening) continue;
      if (r.error != PdfError::None) {
        Log::Warning("Book refused: " + url_ + " -> " + std::string(PdfErrorMessage(r.error)));
        Fail(std::string(PdfErrorMessage(r.error)));
        return;
      }
      pageCount_ = r.pageCount;
      // A successful open has at least one page, so the clamp range is valid: index 9 in a 4-page
      // document becomes 3.
      page_ = std::clamp(page_, 0, pageCount_ - 1);
      state_ = State::Showing;
      RequestPages();
    } else if (state_ == State::Showing) {
      // Set even when the image is null: done without a picture is how ShowCurrent and message
      // recognise a page that failed.
      asked_[r.page] = true;
      if (r.image) {
        auto sprite = std::make_shared<Sprite>();
        sprite->rect = {0, 0, float(r.image->width), float(r.image->height)};
        sprite->name = url_ + "#" + std::to_string(r.page + 1);
        sprite->image = std::move(r.image);
        pages_[r.page] = std::move(sprite);
      }
      if (r.page == page_) ShowCurrent();
    }
  }
  Refresh();
}

// Canvas units serve as pixels. The floor of 64 covers a rectangle without size, for which
// PdfDocument::Render would return null.
Vec2 PdfViewer::RenderSize() const {
  const Rect r = RectTransform::Of(pageImage_->object())->CanvasRect();
  return {std::max(64.f, std::round(r.w)), std::max(64.f, std::round(r.h))};
}

// Half of keepPages, rounded down, is kept on each side: 3 gives 1, 5 gives 2. A setting of 1
// still keeps both neighbours.
void PdfViewer::RequestPages() {
  // Pages far from the one shown go, so memory stays at a few pages.
  const int keepAround = std::max(1, keepPages / 2);
  for (auto it = pages_.begin(); it != pages_.end();)
    it = std::abs(it->first - page_) > keepAround ? pages_.erase(it) : std::next(it);
  // Pending entries stay whatever their distance; erasing one would let a return to that page
  // queue the same render twice.
  for (auto it = asked_.begin(); it != asked_.end();)
    it = (it->second && std::abs(it->first - page_) > keepAround) ? asked_.erase(it) : std::next(it);
  const Vec2 size = RenderSize();
  auto ask = [&](int index, bool urgent) {
    if (index < 0 || index >= pageCount_ || asked_.count(index)) return;
    asked_[index] = false;
    worker_->Render(index, int(size.x), int(size.y), urgent);
  };
  // The current page goes ahead of neighbours still waiting in the queue from earlier turns.
  ask(page_, true);
  for (int d = 1; d <= keepAround; ++d) {
    ask(page_ + d, false);
    ask(page_ - d, false);
  }
}

// With neither a picture nor a finished request nothing changes: the former page stays on screen,
// and shownPage_ keeps its number, so pageShown reports false.
void PdfViewer::ShowCurrent() {
  auto it = pages_.find(page_);
  if (it != pages_.end()) {
    pageImage_->sprite = it->second;
    pageImage_->color = pageImage_->color.WithAlpha(1);
    shownPage_ = page_;
  } else if (asked_.count(page_) && asked_[page_]) {
    pageImage_->sprite = nullptr;  // rendered, and failed
    pageImage_->color = pageImage_->color.WithAlpha(0);
    shownPage_ = -1;
  }
}

void PdfViewer::GoToPage(int index) {
  if (state_ != State::Showing || pageCount_ <= 0) return;
  index = std::clamp(index, 0, pageCount_ - 1);
  if (index == page_) return;
  page_ = index;
  // Trims and asks around page_, so the new index has to be stored first.
  RequestPages();
  ShowCurrent();
  Refresh();
}

std::string PdfViewer::message() const {
  switch (state_) {
    case State::Failed: return failure_;
    case State::Downloading:
    case State::Opening: return kLoading;
    case State::Showing:
      if (asked_.count(page_) && asked_.at(page_) && !pages_.count(page_)) return kPageFailed;
      // While a turned-to page renders, the former one is still visible, so the loading text
      // appears only when no page is shown.
      return shownPage_ < 0 ? kLoading : "";
    case State::Empty: return "";
  }
  return "";
}

void PdfViewer::Refresh() {
  // Load and Close can run before Build has made the parts. Build calls this after the last of
  // them, so one pointer stands for all.
  if (!message_) return;
  message_->text = message();
  const bool showing = state_ == State::Showing && pageCount_ > 0;
  pageNumber_->text = showing ? std::to_string(page_ + 1) + " / " + std::to_string(pageCount_) : "";
  previous_->SetActive(showing && page_ > 0);
  next_->SetActive(showing && page_ < pageCount_ - 1);
}

// A press counts when it begins inside the viewer. With the default settings, a travel of (-150,
// 40) is a swipe to the next page; (-150, 200) is mostly vertical and (50, 0) lies between tap and
// swipe, so neither turns a page.
void PdfViewer::Pointer(const InputEvent& e) {
  if (state_ != State::Showing || !pageImage_) return;
  auto* ui = engine().GetSystem<UISystem>();
  const Rect area = RectTransform::Of(object())->CanvasRect();
  switch (e.kind) {
    case InputEvent::Kind::PointerDown:
      down_ = area.Contains(e.position);
      downAt_ = e.position;
      break;
    case InputEvent::Kind::PointerUp: {
      if (!down_) break;
      down_ = false;
      const float dx = e.position.x - downAt_.x, dy = e.position.y - downAt_.y;
      if (std::abs(dx) >= swipeDistance && std::abs(dx) > std::abs(dy)) {
        if (ui) ui->CancelPress();  // a swipe that ends on an arrow is no press of it
        dx < 0 ? NextPage() : PreviousPage();
      } else if (std::hypot(dx, dy) < tapSlop && ui && ui->HitTest(e.position) == &pageImage_->object()) {
        // The hit test keeps taps on the arrows out, as their buttons already turn the page. The
        // centre line itself counts as forward.
        const Rect page = RectTransform::Of(pageImage_->object())->CanvasRect();
        e.position.x >= page.Center().x ? NextPage() : PreviousPage();
      }
      break;
    }
    default: break;
  }
}

}  // namespace platform

// The book viewer against the reference service on loopback (started by the
// benchmark, serving the build's game content):
// - BM_OpenBookToFirstPage: Load() of the 12-page book of world 25 until its
//   first page is rendered and on the viewer's image (target: under 300 ms);
// - BM_PageTurn: a page turn until the new page is on the image, once the
//   neighbours were rendered ahead (the usual case) and while turning as
//   fast as the worker renders (target: under 50 ms);
// - BM_HostileBookFrames: the longest frame while hostile files are loaded
//   and refused (target: no frame over 50 ms).
// Frames step back to back; while a request is out a frame waits at most
// 1 ms on the transport, while the worker works at most 1 ms on it.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <string>

#include "platform/engine.h"
#include "platform/http.h"
#include "platform/log.h"
#include "platform/pdf_viewer.h"
#include "platform/ui_system.h"
#include "tests/support/pdf_samples.h"
#include "tests/support/reference_service.h"
#include "tests/support/staged_server.h"

namespace {

using Clock = std::chrono::steady_clock;
using platform::PdfViewer;

testsupport::ReferenceService& Service() {
  static testsupport::ReferenceService* service = [] {
    auto* s = new testsupport::ReferenceService();
    if (!s->Start()) std::fprintf(stderr, "bench_books: the service did not start: %s\n", s->error().c_str());
    return s;
  }();
  return *service;
}

struct Viewer {
  Viewer() {
    platform::Log::SetEcho(false);
    engine = std::make_unique<platform::Engine>(platform::EngineOptions{"", true, 1});
    engine->AddSystem(std::make_unique<platform::UISystem>(*engine));
    engine->SetHttp(platform::MakeCurlHttp());
    engine->RegisterScene("Bench", [](platform::Scene&) {});
    engine->LoadSceneNow("Bench");
    platform::Object* canvas = platform::CreateUIObject(*engine, "Canvas", nullptr);
    canvas->AddComponent<platform::Canvas>();
    platform::RectTransform::Of(*canvas)->Stretch();
    platform::Object* o = platform::CreateUIObject(*engine, "Viewer", canvas);
    // The viewer's place on the book panel: the sheet less its margins.
    platform::RectTransform::Of(*o)->Place({0.5f, 0.5f}, {0, 0}, {1800, 1000});
    viewer = o->AddComponent<PdfViewer>();
    engine->Step(1.0 / 60);
  }
  // One frame; returns its length in ms (the waits outside it).
  double Frame() {
    const auto start = Clock::now();
    engine->Step(1.0 / 60);
    const double ms = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
    if (engine->http()->InFlight() > 0) engine->http()->WaitForActivity(1);
    else viewer->WaitForWorker(std::chrono::milliseconds(1));
    longest = std::max(longest, ms);
    return ms;
  }
  bool Settled() const {
    return viewer->state() == PdfViewer::State::Failed || viewer->pageShown();
  }
  void StepUntilSettled() {
    const auto deadline = Clock::now() + std::chrono::seconds(10);
    while (!Settled() && Clock::now() < deadline) Frame();
  }
  std::unique_ptr<platform::Engine> engine;
  PdfViewer* viewer = nullptr;
  double longest = 0;
};

std::string BookUrl() { return Service().root() + "/mmpdfs/books/world25.pdf"; }

void BM_OpenBookToFirstPage(benchmark::State& state) {
  const std::string url = BookUrl();  // the service starts outside the timing
  // A fresh viewer each time: a new engine, transport connection and worker
  // thread; the first open of the process also starts poppler.
  double first = -1, longest = 0;
  for (auto _ : state) {
    state.PauseTiming();
    auto v = std::make_unique<Viewer>();
    state.ResumeTiming();
    const auto start = Clock::now();
    v->viewer->Load(url, "", 0);
    v->StepUntilSettled();
    if (first < 0) first = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
    if (!v->viewer->pageShown() || v->viewer->pageCount() != 12) state.SkipWithError("the book did not open");
    state.PauseTiming();
    longest = std::max(longest, v->longest);
    v.reset();
    state.ResumeTiming();
  }
  state.counters["first_open_ms"] = first;
  state.counters["longest_frame_ms"] = longest;
}
BENCHMARK(BM_OpenBookToFirstPage)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_PageTurn(benchmark::State& state) {
  const bool ahead = state.range(0) == 1;
  Viewer v;
  v.viewer->Load(BookUrl(), "", 0);
  v.StepUntilSettled();
  int direction = 1;
  for (auto _ : state) {
    if (v.viewer->pageIndex() + direction < 0 || v.viewer->pageIndex() + direction >= v.viewer->pageCount())
      direction = -direction;
    v.viewer->GoToPage(v.viewer->pageIndex() + direction);
    v.StepUntilSettled();
    if (!v.viewer->pageShown()) state.SkipWithError("the page did not show");
    if (ahead) {
      state.PauseTiming();
      v.viewer->WaitForWorker(std::chrono::seconds(5));  // the child reads; the neighbours render
      v.Frame();
      state.ResumeTiming();
    }
  }
  state.counters["longest_frame_ms"] = v.longest;
  state.SetLabel(ahead ? "neighbours rendered ahead" : "turning as fast as pages render");
}
BENCHMARK(BM_PageTurn)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_HostileBookFrames(benchmark::State& state) {
  testsupport::StagedServer server;
  const std::string files[] = {testsupport::PdfClaimingPages(5'000'000), testsupport::PdfWithImage(200'000, 200'000),
                               testsupport::EncryptedPdf("secret", "owner"), testsupport::SimplePdf(3).substr(0, 400),
                               std::string(8u << 20, 'x')};
  for (size_t i = 0; i < std::size(files); ++i) {
    server.On("/bad" + std::to_string(i) + ".pdf", [bytes = files[i]](testsupport::Connection& c, const testsupport::ReceivedRequest&) {
      c.Answer(200, "OK", "application/pdf", bytes);
    });
  }
  Viewer v;
  for (auto _ : state) {
    for (size_t i = 0; i < std::size(files); ++i) {
      v.viewer->Load(server.Url("/bad" + std::to_string(i) + ".pdf"), "", 0);
      v.StepUntilSettled();
      if (v.viewer->state() != PdfViewer::State::Failed) state.SkipWithError("a hostile file was not refused");
    }
  }
  state.counters["longest_frame_ms"] = v.longest;
}
BENCHMARK(BM_HostileBookFrames)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

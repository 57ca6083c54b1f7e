/*
 * Keeps one PDF document on a background thread, so that opening and rendering do not hold up the
 * caller. Open, Render and Clear queue jobs, the thread runs them one at a time, and Take collects
 * the results they leave. Open and Clear each raise the generation number, and a job whose number
 * is no longer current leaves no result.
 */
#include "platform/pdf_worker.h"

#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

namespace platform {

// Owned jointly by the PdfWorker and its thread. The mutex guards the queue, results, flags and
// generation; limits are set before the thread starts and are read without it.
struct PdfWorker::Shared : std::enable_shared_from_this<PdfWorker::Shared> {
  std::mutex mutex;
  std::condition_variable wake;  // a job came, or stop
  std::condition_variable idle;  // the queue ran empty
  std::deque<std::function<void(Shared&)>> jobs;
  std::vector<PdfWorkResult> results;
  bool running = false;  // a job is being done
  bool started = false;
  bool stop = false;
  uint64_t generation = 0;
  PdfLimits limits;
  // Touched by the worker thread only.
  std::unique_ptr<PdfDocument> document;
  uint64_t documentGeneration = 0;

  void Loop() {
    std::unique_lock lock(mutex);
    for (;;) {
      wake.wait(lock, [this] { return stop || !jobs.empty(); });
      if (stop) return;
      auto job = std::move(jobs.front());
      jobs.pop_front();
      // Set before the lock is released, or WaitIdle could see an empty queue and report idle
      // during the job.
      running = true;
      lock.unlock();
      job(*this);
      lock.lock();
      running = false;
      if (jobs.empty()) idle.notify_all();
    }
  }

  // The caller must hold the mutex. The first job starts the thread, so an unused worker costs
  // none.
  void Push(std::function<void(Shared&)> job, bool front) {
    if (front) jobs.push_front(std::move(job));
    else jobs.push_back(std::move(job));
    if (!started) {
      started = true;
      // The thread keeps the state alive for as long as it runs.
      std::thread([self = shared_from_this()]() { self->Loop(); }).detach();
    }
    wake.notify_one();
  }
};

PdfWorker::PdfWorker(PdfLimits limits) : shared_(std::make_shared<Shared>()) { shared_->limits = limits; }

// Does not wait for the thread: a job under way finishes, then Loop sees stop and returns, and the
// state goes with its last owner.
PdfWorker::~PdfWorker() {
  {
    std::lock_guard lock(shared_->mutex);
    shared_->stop = true;
    shared_->jobs.clear();
  }
  shared_->wake.notify_all();
  shared_->idle.notify_all();
}

uint64_t PdfWorker::Open(std::string bytes, std::string password) {
  std::lock_guard lock(shared_->mutex);
  const uint64_t generation = ++shared_->generation;
  shared_->jobs.clear();
  shared_->results.clear();
  auto job = [generation, bytes = std::move(bytes), password = std::move(password)](Shared& s) mutable {
    s.document.reset();  // the old one goes first: at most one in memory
    PdfError error = PdfError::None;
    std::unique_ptr<PdfDocument> doc = PdfDocument::Open(std::move(bytes), password, s.limits, &error);
    PdfWorkResult result;
    result.kind = PdfWorkResult::Kind::Opened;
    result.generation = generation;
    result.error = error;
    result.pageCount = doc ? doc->pageCount() : 0;
    s.document = std::move(doc);
    s.documentGeneration = generation;
    std::lock_guard lock(s.mutex);
    // Open or Clear may have run while this job was opening the file.
    if (s.generation == generation) s.results.push_back(std::move(result));
  };
  shared_->Push(std::move(job), false);
  return generation;
}

// An urgent job goes ahead even of a queued Open, where it finds no document of its generation and
// ends without a result. Urgent calls therefore belong after the Opened result.
void PdfWorker::Render(int page, int maxWidth, int maxHeight, bool urgent) {
  std::lock_guard lock(shared_->mutex);
  const uint64_t generation = shared_->generation;
  auto job = [generation, page, maxWidth, maxHeight](Shared& s) {
    {
      std::lock_guard lock(s.mutex);
      if (s.generation != generation) return;  // a newer document was asked for
    }
    if (!s.document || s.documentGeneration != generation) return;
    PdfWorkResult result;
    result.kind = PdfWorkResult::Kind::Rendered;
    result.generation = generation;
    result.page = page;
    // A null image is still reported, so the caller learns that the page failed.
    result.image = s.document->Render(page, maxWidth, maxHeight);
    std::lock_guard lock(s.mutex);
    if (s.generation == generation) s.results.push_back(std::move(result));
  };
  shared_->Push(std::move(job), urgent);
}

void PdfWorker::Clear() {
  std::lock_guard lock(shared_->mutex);
  const uint64_t generation = ++shared_->generation;
  shared_->jobs.clear();
  shared_->results.clear();
  // Without a thread no document was ever opened, so there is nothing to free.
  if (!shared_->started) return;
  shared_->Push([generation](Shared& s) {
    if (s.documentGeneration < generation) s.document.reset();
  }, false);
}

std::vector<PdfWorkResult> PdfWorker::Take() {
  std::lock_guard lock(shared_->mutex);
  std::vector<PdfWorkResult> out;
  out.swap(shared_->results);
  return out;
}

bool PdfWorker::WaitIdle(std::chrono::milliseconds bound) {
  std::unique_lock lock(shared_->mutex);
  // An empty queue is not enough, since the last job may still be running. False means the time
  // ran out first.
  return shared_->idle.wait_for(lock, bound, [this] { return shared_->jobs.empty() && !shared_->running; });
}

}  // namespace platform

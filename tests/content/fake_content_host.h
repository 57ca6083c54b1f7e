#pragma once
// An in-process content host behind the engine's Http interface: answers
// are scripted per path and delivered by the next Poll(), so tests run on
// the virtual clock alone. "/health" answers like the service, so the
// network check reports the network as verified.
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/engine.h"
#include "platform/http.h"

namespace contenttest {

class FakeContentHost final : public platform::Http {
 public:
  struct Request {
    uint64_t id;
    std::string url;
    std::string path;  // as sent, without the query
    double time;       // the engine's clock when it was sent
  };
  // The answer to the attempt-th request of a path (1 for the first), or
  // nothing to leave it unanswered.
  using Handler = std::function<std::optional<platform::HttpResponse>(const Request&, int attempt)>;

  FakeContentHost() {
    Serve("/health", R"({"version": "3.0.0"})");
  }

  static platform::HttpResponse Answer(long status, std::string body, std::string error = {}) {
    platform::HttpResponse r;
    r.status = status;
    r.body = std::move(body);
    r.error = std::move(error);
    return r;
  }

  void On(const std::string& path, Handler handler) { handlers_[path] = std::move(handler); }
  void Serve(const std::string& path, std::string body, long status = 200) {
    On(path, [status, body = std::move(body)](const Request&, int) { return Answer(status, body); });
  }
  // Fails the first `failures` requests with 500, then serves the body.
  void Flaky(const std::string& path, int failures, std::string body) {
    On(path, [failures, body = std::move(body)](const Request&, int attempt) {
      return attempt <= failures ? Answer(500, R"({"message": "busy"})") : Answer(200, body);
    });
  }
  void Hold(const std::string& path) {
    On(path, [](const Request&, int) { return std::optional<platform::HttpResponse>(); });
  }

  uint64_t Send(platform::HttpRequest request, platform::HttpCallback done) override {
    Request r{nextId_++, request.url, PathOf(request.url), Now()};
    requests_.push_back(r);
    const int attempt = static_cast<int>(RequestsFor(r.path).size());
    std::optional<platform::HttpResponse> answer;
    if (auto it = handlers_.find(r.path); it != handlers_.end()) {
      answer = it->second(r, attempt);
    } else {
      answer = Answer(404, R"({"message": "no such route"})");
    }
    if (answer) {
      queued_.push_back({r.id, std::move(*answer), std::move(done)});
    } else {
      held_.emplace(r.id, std::move(done));
    }
    return r.id;
  }
  void Poll() override {
    auto due = std::move(queued_);
    queued_.clear();
    for (auto& q : due) q.done(q.response);
  }
  size_t InFlight() const override { return queued_.size() + held_.size(); }
  void Cancel(uint64_t id) override {
    cancelled_.push_back(id);
    held_.erase(id);
    std::erase_if(queued_, [id](const Queued& q) { return q.id == id; });
  }

  std::vector<Request> RequestsFor(const std::string& path) const {
    std::vector<Request> out;
    for (const auto& r : requests_)
      if (r.path == path) out.push_back(r);
    return out;
  }
  // Requests other than the network check's.
  std::vector<Request> ContentRequests() const {
    std::vector<Request> out;
    for (const auto& r : requests_)
      if (r.path != "/health") out.push_back(r);
    return out;
  }
  const std::vector<uint64_t>& cancelled() const { return cancelled_; }

  static std::string PathOf(const std::string& url) {
    const size_t scheme = url.find("://");
    const size_t start = url.find('/', scheme == std::string::npos ? 0 : scheme + 3);
    if (start == std::string::npos) return "/";
    return url.substr(start, url.find('?', start) - start);
  }

 private:
  struct Queued {
    uint64_t id;
    platform::HttpResponse response;
    platform::HttpCallback done;
  };
  static double Now() {
    platform::Engine* engine = platform::Engine::Current();
    return engine ? engine->time() : 0;
  }

  uint64_t nextId_ = 1;
  std::map<std::string, Handler> handlers_;
  std::vector<Request> requests_;
  std::vector<Queued> queued_;
  std::map<uint64_t, platform::HttpCallback> held_;
  std::vector<uint64_t> cancelled_;
};

}  // namespace contenttest

#pragma once
// An HTTP transport the test answers by hand: requests are recorded, and
// each answer the test gives is delivered by the next Poll(), in the order
// the test gave them. Send() never calls back.
#include <algorithm>
#include <cstdint>
#include <deque>
#include <map>
#include <optional>
#include <utility>
#include <vector>

#include "platform/http.h"

namespace svctest {

class ManualHttp final : public platform::Http {
 public:
  struct Sent {
    uint64_t id;
    platform::HttpRequest request;
  };

  uint64_t Send(platform::HttpRequest request, platform::HttpCallback done) override {
    const uint64_t id = nextId_++;
    sent_.push_back({id, request});
    open_.emplace(id, std::move(done));
    return id;
  }
  void Poll() override {
    ++polls_;
    auto due = std::move(finished_);
    finished_.clear();
    for (auto& [id, response] : due) {
      auto it = open_.find(id);
      if (it == open_.end()) continue;
      auto done = std::move(it->second);
      open_.erase(it);
      done(response);
    }
  }
  size_t InFlight() const override { return open_.size(); }
  void Cancel(uint64_t id) override {
    cancelled_.push_back(id);
    open_.erase(id);
  }

  // Queues the answer of request id for the next Poll().
  void Finish(uint64_t id, long status, std::string body, std::string error = {}) {
    platform::HttpResponse response;
    response.status = status;
    response.body = std::move(body);
    response.error = std::move(error);
    finished_.emplace_back(id, std::move(response));
  }

  const std::vector<Sent>& sent() const { return sent_; }
  const std::vector<uint64_t>& cancelled() const { return cancelled_; }
  long polls() const { return polls_; }

 private:
  uint64_t nextId_ = 1;
  std::vector<Sent> sent_;
  std::map<uint64_t, platform::HttpCallback> open_;
  std::vector<std::pair<uint64_t, platform::HttpResponse>> finished_;
  std::vector<uint64_t> cancelled_;
  long polls_ = 0;
};

}  // namespace svctest

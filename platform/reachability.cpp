/*
 * Drives the HTTP probe from the engine's frames. Input waits for, times out or starts a probe;
 * the callback made in Send passes the answer to Judge and the verdict to Conclude, which sets the
 * time of the next check. A probe is current only while inFlight_ holds its sequence number, so
 * changing that field is enough to have a late answer ignored.
 */
#include "platform/reachability.h"

#include <cctype>
#include <cmath>
#include <memory>
#include <nlohmann/json.hpp>

#include "platform/log.h"

namespace platform {

const char* ReachabilityStatusName(ReachabilityStatus status) {
  switch (status) {
    case ReachabilityStatus::Offline: return "Offline";
    case ReachabilityStatus::PendingVerification: return "PendingVerification";
    case ReachabilityStatus::Error: return "Error";
    case ReachabilityStatus::Mismatch: return "Mismatch";
    case ReachabilityStatus::NetVerified: return "NetVerified";
  }
  return "Unknown";
}

Reachability::Reachability(Engine& engine, ReachabilitySettings settings)
    : engine_(engine), settings_(std::move(settings)) {}

// The transport drops callbacks when it is destroyed, and the engine
// destroys its transport before its systems; the alive token covers any
// other order.
Reachability::~Reachability() { *alive_ = false; }

Reachability& Reachability::Install(Engine& engine, ReachabilitySettings settings) {
  if (Reachability* existing = Of(engine)) {
    // A probe sent to the old address must not deliver a verdict under the new settings. status_
    // is left alone, and due_ brings the next check forward to the coming Input.
    existing->DropInFlight();
    existing->settings_ = std::move(settings);
    existing->forced_ = false;
    existing->due_ = true;
    return *existing;
  }
  return *engine.AddSystem(std::make_unique<Reachability>(engine, std::move(settings)));
}

Reachability* Reachability::Of(const Engine& engine) { return engine.GetSystem<Reachability>(); }

Reachability* Reachability::Current() {
  Engine* e = Engine::Current();
  return e ? Of(*e) : nullptr;
}

void Reachability::forceReverification() {
  status_ = ReachabilityStatus::PendingVerification;
  reason_ = "check under way";
  // Only a forced probe that has already been sent is kept. If the forced check is still waiting
  // for Input, the steps below just set the same flags again.
  if (inFlight_ && forced_) return;
  DropInFlight();
  forced_ = true;
  due_ = true;
}

void Reachability::Input() {
  const double now = engine_.time();
  if (inFlight_) {
    // The old pointer is compared and never dereferenced, as the transport behind it may be gone.
    if (engine_.http() != sentVia_) {
      // The transport was replaced; its answer will never come.
      inFlight_ = 0;
      // Lets control fall through to Send in this same frame instead of waiting for nextCheck_.
      due_ = true;
    } else if (settings_.probeTimeout > 0 && now - sentAt_ >= settings_.probeTimeout) {
      DropInFlight();
      // The seconds are rounded for the text only: a limit of 2.5 reads as "3 s".
      Conclude(ReachabilityStatus::Offline, "no answer within " + std::to_string(std::lround(settings_.probeTimeout)) + " s");
      return;
    } else {
      return;
    }
  }
  if (due_ || now >= nextCheck_) Send();
}

void Reachability::Send() {
  // Cleared before the early returns, so a missing transport or an empty address is tried again
  // after unverifiedPeriod, not on every frame. checksStarted_ counts those attempts as well.
  due_ = false;
  ++checksStarted_;
  Http* http = engine_.http();
  if (!http) {
    Conclude(ReachabilityStatus::Offline, "no HTTP transport");
    return;
  }
  if (settings_.probeUrl.empty()) {
    Conclude(ReachabilityStatus::Error, "no probe address");
    return;
  }
  HttpRequest request;
  request.method = "GET";
  request.url = settings_.probeUrl;
  request.headers.emplace_back("Accept", "application/json");
  const uint64_t seq = ++seq_;
  // Set before the transport is called, so that even an answer delivered during the call would
  // match.
  inFlight_ = seq;
  sentAt_ = engine_.time();
  sentVia_ = http;
  std::weak_ptr<bool> alive = alive_;
  requestId_ = http->Send(std::move(request), [this, alive, seq](const HttpResponse& response) {
    auto token = alive.lock();
    // The token is tested first because inFlight_ belongs to the checker, which may already be
    // destroyed. If probe 4 was dropped and probe 5 is under way, the answer to 4 finds 5 and
    // stops here.
    if (!token || !*token || inFlight_ != seq) return;  // dropped or replaced
    inFlight_ = 0;
    std::string reason;
    ReachabilityStatus verdict = Judge(response, &reason);
    Conclude(verdict, std::move(reason));
  });
}

void Reachability::DropInFlight() {
  if (!inFlight_) return;
  // Zeroed before Cancel, so a callback run from inside it would be ignored. The id means
  // something only to the transport that issued it, hence the comparison with sentVia_.
  inFlight_ = 0;
  if (Http* http = engine_.http(); http && http == sentVia_) http->Cancel(requestId_);
}

void Reachability::Conclude(ReachabilityStatus verdict, std::string reason) {
  forced_ = false;
  inFlight_ = 0;
  // One line per change of verdict; a forced check that confirms the last
  // verdict says nothing.
  if (verdict != lastVerdict_)
    Log::Info(std::string("Network check: ") + ReachabilityStatusName(verdict) + " (" + reason + ")");
  // Kept apart from status_, which forceReverification() overwrites; comparing against status_
  // would log a line after each forced check.
  lastVerdict_ = verdict;
  status_ = verdict;
  reason_ = std::move(reason);
  const float period =
      verdict == ReachabilityStatus::NetVerified ? settings_.verifiedPeriod : settings_.unverifiedPeriod;
  // Counted from the verdict, not from the sending. With the default periods, a verdict at 30 s
  // leads to the next check at 35 s if NetVerified and at 32 s otherwise.
  nextCheck_ = engine_.time() + period;
}

// Reads digit groups up to the first character that is neither digit nor separating dot, then
// checks the rest as a suffix. "2.0.1-beta" gives three groups and stops at '-'; "3" fails with
// one group, and "1.2-" fails for its empty suffix.
bool Reachability::IsDottedVersion(const std::string& text) {
  size_t i = 0, groups = 0;
  const size_t n = text.size();
  while (i < n) {
    size_t start = i;
    while (i < n && std::isdigit(static_cast<unsigned char>(text[i]))) ++i;
    if (i == start) return false;  // an empty group: "", ".1", "1..2", "v1.2"
    ++groups;
    if (i == n || text[i] != '.') break;
    ++i;
    if (i == n) return false;  // a trailing dot
  }
  if (groups < 2) return false;
  if (i == n) return true;
  if (text[i] != '-' && text[i] != '+') return false;
  if (i + 1 == n) return false;
  for (size_t k = i + 1; k < n; ++k) {
    unsigned char c = static_cast<unsigned char>(text[k]);
    if (!std::isalnum(c) && c != '.' && c != '-' && c != '+') return false;
  }
  return true;
}

// Tests run from the transport outwards to the content, and the first that fails decides: status 0
// is Offline, 503 is Error, 404 is Mismatch. The body is parsed only for a 200.
ReachabilityStatus Reachability::Judge(const HttpResponse& response, std::string* reason) {
  auto say = [reason](std::string text) {
    if (reason) *reason = std::move(text);
  };
  if (response.status == 0) {
    say(response.error.empty() ? "no answer" : "no answer: " + response.error);
    return ReachabilityStatus::Offline;
  }
  const std::string code = "status " + std::to_string(response.status);
  if (response.status >= 500) {
    say(code + ", the service failed");
    return ReachabilityStatus::Error;
  }
  if (response.status != 200) {
    say(code + ", not the service's health answer");
    return ReachabilityStatus::Mismatch;
  }
  // The last argument turns parse exceptions off; malformed text comes back as a discarded value,
  // which the next test catches.
  auto body = nlohmann::json::parse(response.body, nullptr, false);
  if (body.is_discarded() || !body.is_object()) {
    say(code + ", the body is not a JSON object");
    return ReachabilityStatus::Mismatch;
  }
  auto version = body.find("version");
  if (version == body.end() || !version->is_string() || !IsDottedVersion(version->get<std::string>())) {
    say(code + ", the JSON has no dotted \"version\"");
    return ReachabilityStatus::Mismatch;
  }
  say(code + ", service version " + version->get<std::string>());
  return ReachabilityStatus::NetVerified;
}

}  // namespace platform

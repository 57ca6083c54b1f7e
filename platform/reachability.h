#pragma once
// The reachability checker: one per engine, for the whole run. It probes the
// service's health address over the engine's Http and keeps a verdict:
//
//   Offline             nothing answered (no transport, refused, reset, no
//                       answer within the probe time-out)
//   PendingVerification no verdict yet, or a forced check is under way
//   Error               the probe failed: a 5xx answer, or no probe address
//   Mismatch            something answered, but not the service (another
//                       server, a captive portal page, other JSON, non-200)
//   NetVerified         200 with a JSON object whose "version" is a dotted
//                       version text; the only status that counts as online
//
// It checks again on its own: verifiedPeriod seconds after a NetVerified
// verdict, unverifiedPeriod seconds after any other. Automatic checks keep
// the last verdict while they run; forceReverification() reports
// PendingVerification until its own check has a verdict. Checks start in
// the systems' input phase of a frame, so a verdict never arrives inside a
// call. See docs/runtime.md.
#include <cstdint>
#include <memory>
#include <string>

#include "platform/engine.h"
#include "platform/http.h"

namespace platform {

enum class ReachabilityStatus { Offline = 0, PendingVerification = 1, Error = 2, Mismatch = 3, NetVerified = 4 };

const char* ReachabilityStatusName(ReachabilityStatus status);

struct ReachabilitySettings {
  std::string probeUrl;          // the health address; empty: every check ends in Error
  float verifiedPeriod = 5;      // seconds from a NetVerified verdict to the next check
  float unverifiedPeriod = 2;    // seconds from any other verdict to the next check
  float probeTimeout = 10;       // seconds without an answer that count as Offline; 0: no limit
};

class Reachability : public System {
 public:
  Reachability(Engine& engine, ReachabilitySettings settings);
  ~Reachability() override;
  Reachability(const Reachability&) = delete;
  Reachability& operator=(const Reachability&) = delete;

  // The engine's checker: made on the first call; a later call replaces the
  // settings of the same checker and starts a fresh check (the verdict so
  // far stays until the new one arrives).
  static Reachability& Install(Engine& engine, ReachabilitySettings settings);
  // The engine's checker, or null before Install.
  static Reachability* Of(const Engine& engine);
  // The checker of the current engine, or null.
  static Reachability* Current();

  ReachabilityStatus status() const { return status_; }
  // Starts a new check on the next frame and reports PendingVerification
  // until it has a verdict. An automatic check in flight is dropped for the
  // new one; a forced check in flight is kept (calling again while waiting
  // does not restart it).
  void forceReverification();

  const ReachabilitySettings& settings() const { return settings_; }
  bool checking() const { return inFlight_ != 0; }
  uint64_t checksStarted() const { return checksStarted_; }
  // Why the last verdict was reached (for the log and diagnostics).
  const std::string& lastReason() const { return reason_; }

  // The verdict for one answer of the probe (status and body only).
  static ReachabilityStatus Judge(const HttpResponse& response, std::string* reason = nullptr);
  // "3.0.0", "1.2", "2.0.1-beta": digits, at least one dot between digit
  // groups, and an optional "-" or "+" suffix.
  static bool IsDottedVersion(const std::string& text);

  void Input() override;

 private:
  void Send();
  void Conclude(ReachabilityStatus verdict, std::string reason);
  void DropInFlight();

  Engine& engine_;
  ReachabilitySettings settings_;
  ReachabilityStatus status_ = ReachabilityStatus::PendingVerification;
  ReachabilityStatus lastVerdict_ = ReachabilityStatus::PendingVerification;
  std::string reason_ = "no check yet";
  double nextCheck_ = 0;       // clock time at which the next check is due
  double sentAt_ = 0;
  uint64_t inFlight_ = 0;      // sequence number of the probe in flight, 0: none
  uint64_t requestId_ = 0;     // the transport's id of that probe
  uint64_t seq_ = 0;
  uint64_t checksStarted_ = 0;
  bool forced_ = false;        // the probe in flight (or due) was forced
  bool due_ = true;            // a check is due at the next input phase regardless of time
  Http* sentVia_ = nullptr;    // the transport the probe in flight went through
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace platform

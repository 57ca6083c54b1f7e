#include "platform/crash.h"

#include <chrono>
#include <cstdio>
#include <nlohmann/json.hpp>
#include <regex>

#include "platform/http.h"

namespace platform {

std::string CrashEndpoint::StoreUrl() const { return scheme + "://" + host + "/api/" + projectId + "/store/"; }

bool ParseCrashEndpoint(const std::string& text, CrashEndpoint& out) {
  static const std::regex form(R"(^(https?)://([0-9a-fA-F]{32}):([0-9a-fA-F]{32})@([A-Za-z0-9.\-]+(:[0-9]+)?)/([0-9]+)$)");
  std::smatch m;
  if (!std::regex_match(text, m, form)) return false;
  out = {m[1], m[2], m[3], m[4], m[6]};
  return true;
}

namespace {
const char* LevelName(Severity s) {
  switch (s) {
    case Severity::Log: return "info";
    case Severity::Warning: return "warning";
    case Severity::Error: return "error";
    case Severity::Fatal: return "fatal";
  }
  return "info";
}

class HostedCrashClient : public CrashReporter {
 public:
  HostedCrashClient(CrashEndpoint ep, Http* http) : ep_(std::move(ep)), http_(http) {}
  void ReportMessage(const std::string& text, Severity s) override {
    nlohmann::json body{{"message", text}, {"level", LevelName(s)}};
    Post(body);
  }
  void ReportException(const std::string& text, const std::string& st) override {
    nlohmann::json body{{"level", "error"}, {"exception", {{"value", text}, {"stacktrace", st}}}};
    Post(body);
  }

 private:
  void Post(nlohmann::json body) {
    body["timestamp"] = std::chrono::duration_cast<std::chrono::seconds>(
                            std::chrono::system_clock::now().time_since_epoch())
                            .count();
    body["platform"] = "native";
    HttpRequest req;
    req.method = "POST";
    req.url = ep_.StoreUrl();
    req.headers = {{"Content-Type", "application/json"},
                   {"X-Report-Auth", "key=" + ep_.publicKey + ", secret=" + ep_.secretKey}};
    // Log text is whatever the program wrote: invalid UTF-8 is replaced,
    // never a reason to lose the report.
    req.body = body.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    http_->Send(std::move(req), [](const HttpResponse& r) {
      if (r.status < 200 || r.status >= 300) std::fprintf(stderr, "crash report not accepted (status %ld)\n", r.status);
    });
  }
  CrashEndpoint ep_;
  Http* http_;
};

class DroppingCrashClient : public CrashReporter {
 public:
  void ReportMessage(const std::string&, Severity) override {}
  void ReportException(const std::string&, const std::string&) override {}
};
}  // namespace

std::unique_ptr<CrashReporter> MakeHostedCrashClient(const std::string& endpoint, Http* http) {
  CrashEndpoint ep;
  if (endpoint.empty() || !http) return std::make_unique<DroppingCrashClient>();
  if (!ParseCrashEndpoint(endpoint, ep)) {
    std::fprintf(stderr, "crash reporting is off: the crash-report endpoint setting is not a valid project address\n");
    return std::make_unique<DroppingCrashClient>();
  }
  return std::make_unique<HostedCrashClient>(std::move(ep), http);
}

}  // namespace platform

#pragma once
// Crash reports to a hosted error service. The endpoint is a project
// address of the form scheme://PUBLICKEY:SECRETKEY@host/PROJECTID (keys of
// 32 hexadecimal digits, numeric project id). It is a secret: it is never
// logged, and the client's own diagnostics go to stderr, not to the log
// stream it forwards.
#include <memory>
#include <string>
#include <vector>

namespace platform {

class Http;

enum class Severity { Log, Warning, Error, Fatal };

class CrashReporter {
 public:
  virtual ~CrashReporter() = default;
  virtual void ReportMessage(const std::string& text, Severity severity) = 0;
  virtual void ReportException(const std::string& text, const std::string& stackTrace) = 0;
};

struct CrashEndpoint {
  std::string scheme, publicKey, secretKey, host, projectId;
  // The address reports are posted to (carries no key).
  std::string StoreUrl() const;
};

// Parses an endpoint; false when it is not of the documented form.
bool ParseCrashEndpoint(const std::string& text, CrashEndpoint& out);

// A client posting JSON reports through http; with an invalid endpoint or
// no transport it drops reports (and says so once on stderr).
std::unique_ptr<CrashReporter> MakeHostedCrashClient(const std::string& endpoint, Http* http);

// Keeps reports in memory (tests).
class RecordingCrashReporter : public CrashReporter {
 public:
  struct Report {
    bool exception;
    std::string text, stackTrace;
    Severity severity;
  };
  void ReportMessage(const std::string& text, Severity s) override { reports.push_back({false, text, "", s}); }
  void ReportException(const std::string& text, const std::string& st) override {
    reports.push_back({true, text, st, Severity::Error});
  }
  std::vector<Report> reports;
};

}  // namespace platform

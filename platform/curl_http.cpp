// libcurl multi backend of platform::Http. Transfers advance only inside
// Poll(), which never waits: curl_multi_perform does whatever socket work is
// ready and returns. Name lookups run on curl's resolver thread, so a slow
// DNS answer does not hold the frame either.
#include <curl/curl.h>

#include <algorithm>
#include <cstring>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "platform/http.h"
#include "platform/log.h"

namespace platform {
namespace {

void InitCurlOnce() {
  static std::once_flag once;
  std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

bool HasLineBreakOrNul(std::string_view text) {
  return text.find_first_of(std::string_view("\r\n\0", 3)) != std::string_view::npos;
}

bool EqualsIgnoreCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    char x = a[i], y = b[i];
    if (x >= 'A' && x <= 'Z') x = static_cast<char>(x - 'A' + 'a');
    if (y >= 'A' && y <= 'Z') y = static_cast<char>(y - 'A' + 'a');
    if (x != y) return false;
  }
  return true;
}

std::string_view Trim(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\r' ||
                           text.back() == '\n')) {
    text.remove_suffix(1);
  }
  return text;
}

struct Transfer {
  uint64_t id = 0;
  CURL* easy = nullptr;
  curl_slist* headerList = nullptr;
  std::string body;  // kept alive for CURLOPT_POSTFIELDS
  HttpCallback done;
  HttpResponse response;
  size_t maxAnswerBytes = 0;
  bool tooLarge = false;  // the body passed maxAnswerBytes; the transfer was stopped
  std::string address;    // scheme, host and path, for the log
  char errorBuffer[CURL_ERROR_SIZE] = {};

  ~Transfer() {
    if (easy) curl_easy_cleanup(easy);
    if (headerList) curl_slist_free_all(headerList);
  }
};

size_t OnBody(char* data, size_t size, size_t count, void* user) {
  auto* transfer = static_cast<Transfer*>(user);
  const size_t bytes = size * count;
  if (transfer->response.body.size() + bytes > transfer->maxAnswerBytes) {
    transfer->tooLarge = true;
    transfer->response.body.clear();
    transfer->response.body.shrink_to_fit();
    return CURL_WRITEFUNC_ERROR;
  }
  transfer->response.body.append(data, bytes);
  return bytes;
}

// The address without user info or query, as it may appear in the log.
std::string LoggableAddress(std::string_view url) {
  std::string out(url.substr(0, url.find_first_of("?#")));
  const size_t scheme = out.find("://");
  const size_t start = scheme == std::string::npos ? 0 : scheme + 3;
  const size_t end = out.find('/', start);
  const size_t at = out.rfind('@', end == std::string::npos ? out.size() : end);
  if (at != std::string::npos && at >= start) out.erase(start, at + 1 - start);
  return out;
}

size_t OnHeader(char* data, size_t size, size_t count, void* user) {
  auto* transfer = static_cast<Transfer*>(user);
  std::string_view line(data, size * count);
  if (line.starts_with("HTTP/")) {
    // A new status line: an interim (100) or redirected answer came before.
    transfer->response.headers.clear();
  } else if (auto colon = line.find(':'); colon != std::string_view::npos) {
    transfer->response.headers.emplace_back(std::string(Trim(line.substr(0, colon))),
                                            std::string(Trim(line.substr(colon + 1))));
  }
  return size * count;
}

class CurlHttp final : public Http {
 public:
  explicit CurlHttp(HttpTransferLimits limits) : limits_(limits) {
    InitCurlOnce();
    multi_ = curl_multi_init();
  }

  ~CurlHttp() override {
    for (auto& [id, transfer] : active_) curl_multi_remove_handle(multi_, transfer->easy);
    active_.clear();
    if (multi_) curl_multi_cleanup(multi_);
  }

  uint64_t Send(HttpRequest request, HttpCallback done) override {
    const uint64_t id = nextId_++;
    auto transfer = std::make_unique<Transfer>();
    transfer->id = id;
    transfer->done = std::move(done);
    transfer->maxAnswerBytes = limits_.maxAnswerBytes;
    std::string problem = Prepare(*transfer, request, limits_);
    if (problem.empty() && curl_multi_add_handle(multi_, transfer->easy) != CURLM_OK) {
      problem = "could not start the request";
    }
    if (!problem.empty()) {
      // Reported from the next Poll(), like every other answer.
      transfer->response = HttpResponse{};
      transfer->response.error = problem;
      ready_.push_back(std::move(transfer));
      return id;
    }
    active_.emplace(id, std::move(transfer));
    return id;
  }

  void Poll() override {
    if (polling_) return;  // a callback called Poll() again
    polling_ = true;
    struct Reset {
      bool& flag;
      ~Reset() { flag = false; }
    } reset{polling_};
    if (!active_.empty()) {
      int running = 0;
      curl_multi_perform(multi_, &running);
      int queued = 0;
      while (CURLMsg* message = curl_multi_info_read(multi_, &queued)) {
        if (message->msg != CURLMSG_DONE) continue;
        Transfer* raw = nullptr;
        curl_easy_getinfo(message->easy_handle, CURLINFO_PRIVATE, &raw);
        Finish(*raw, message->data.result);
        curl_multi_remove_handle(multi_, raw->easy);
        auto it = active_.find(raw->id);
        ready_.push_back(std::move(it->second));
        active_.erase(it);
      }
    }
    // Each transfer leaves the queue before its callback runs, so a callback
    // may send, cancel or throw; what a callback adds waits for the next Poll.
    for (size_t due = ready_.size(); due > 0 && !ready_.empty(); --due) {
      std::unique_ptr<Transfer> transfer = std::move(ready_.front());
      ready_.pop_front();
      if (!transfer->done) continue;
      HttpCallback done = std::move(transfer->done);
      HttpResponse response = std::move(transfer->response);
      transfer.reset();
      done(response);
    }
  }

  size_t InFlight() const override { return active_.size() + ready_.size(); }

  void WaitForActivity(int maxMilliseconds) override {
    if (active_.empty() || !ready_.empty() || maxMilliseconds <= 0) return;
    curl_multi_poll(multi_, nullptr, 0, maxMilliseconds, nullptr);
  }

  void Cancel(uint64_t id) override {
    if (auto it = active_.find(id); it != active_.end()) {
      curl_multi_remove_handle(multi_, it->second->easy);
      active_.erase(it);
      return;
    }
    std::erase_if(ready_, [id](const std::unique_ptr<Transfer>& t) { return t->id == id; });
  }

 private:
  // Configures the easy handle; returns a problem text when the request
  // cannot be sent at all.
  static std::string Prepare(Transfer& transfer, const HttpRequest& request, const HttpTransferLimits& limits) {
    const std::string& method = request.method;
    if (method != "GET" && method != "POST" && method != "PUT" && method != "DELETE") {
      return "unsupported HTTP method '" + method + "'";
    }
    if (HasLineBreakOrNul(request.url)) return "the URL holds a line break";
    bool hasContentType = false;
    for (const auto& [name, value] : request.headers) {
      if (name.empty() || name.find(':') != std::string::npos || HasLineBreakOrNul(name) ||
          HasLineBreakOrNul(value)) {
        return "invalid header name or value";
      }
      if (EqualsIgnoreCase(name, "Content-Type")) hasContentType = true;
    }

    transfer.easy = curl_easy_init();
    if (!transfer.easy) return "could not create the request";
    CURL* easy = transfer.easy;
    curl_easy_setopt(easy, CURLOPT_PRIVATE, &transfer);
    curl_easy_setopt(easy, CURLOPT_ERRORBUFFER, transfer.errorBuffer);
    curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(easy, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(easy, CURLOPT_MAXREDIRS, 10L);
    // A redirected POST stays a POST with its body (curl would turn it into
    // a GET after 301, 302 and 303); PUT and DELETE keep their verb anyway.
    curl_easy_setopt(easy, CURLOPT_POSTREDIR, static_cast<long>(CURL_REDIR_POST_ALL));
    // A server that accepts and then says nothing, or stops halfway, ends
    // the transfer instead of holding it for ever.
    curl_easy_setopt(easy, CURLOPT_CONNECTTIMEOUT, limits.stallSeconds);
    curl_easy_setopt(easy, CURLOPT_LOW_SPEED_LIMIT, 1L);
    curl_easy_setopt(easy, CURLOPT_LOW_SPEED_TIME, limits.stallSeconds);
    curl_easy_setopt(easy, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(limits.maxAnswerBytes));
    curl_easy_setopt(easy, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(easy, CURLOPT_SSL_VERIFYHOST, 2L);
    curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, OnBody);
    curl_easy_setopt(easy, CURLOPT_WRITEDATA, &transfer);
    curl_easy_setopt(easy, CURLOPT_HEADERFUNCTION, OnHeader);
    curl_easy_setopt(easy, CURLOPT_HEADERDATA, &transfer);
    if (curl_easy_setopt(easy, CURLOPT_URL, request.url.c_str()) != CURLE_OK) {
      return "invalid URL";
    }
    transfer.address = LoggableAddress(request.url);

    if (request.body) {
      transfer.body = *request.body;
      curl_easy_setopt(easy, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(transfer.body.size()));
      curl_easy_setopt(easy, CURLOPT_POSTFIELDS, transfer.body.data());
      if (method != "POST") curl_easy_setopt(easy, CURLOPT_CUSTOMREQUEST, method.c_str());
    } else if (method == "POST") {
      curl_easy_setopt(easy, CURLOPT_POSTFIELDSIZE_LARGE, curl_off_t{0});
      curl_easy_setopt(easy, CURLOPT_POSTFIELDS, "");
    } else if (method != "GET") {
      curl_easy_setopt(easy, CURLOPT_CUSTOMREQUEST, method.c_str());
    }

    curl_slist* list = nullptr;
    auto add = [&list](const std::string& line) {
      if (curl_slist* grown = curl_slist_append(list, line.c_str())) {
        list = grown;
        return true;
      }
      return false;
    };
    bool ok = true;
    for (const auto& [name, value] : request.headers) {
      // "Name;" is curl's way of sending a header with an empty value.
      ok = ok && add(value.empty() ? name + ";" : name + ": " + value);
    }
    // The body goes out as given: no form content type and no 100-continue
    // round trip unless the caller asked for them.
    if ((request.body || method == "POST") && !hasContentType) ok = ok && add("Content-Type:");
    ok = ok && add("Expect:");
    transfer.headerList = list;
    if (!ok) return "could not build the request headers";
    curl_easy_setopt(easy, CURLOPT_HTTPHEADER, list);
    return {};
  }

  static void Finish(Transfer& transfer, CURLcode result) {
    if (result == CURLE_OK) {
      long status = 0;
      curl_easy_getinfo(transfer.easy, CURLINFO_RESPONSE_CODE, &status);
      transfer.response.status = status;
      return;
    }
    // No complete answer: whatever arrived is dropped.
    if (transfer.tooLarge || result == CURLE_FILESIZE_EXCEEDED) {
      Log::Warning("The answer from " + transfer.address + " is larger than " +
                   std::to_string(transfer.maxAnswerBytes) + " bytes; it is dropped");
    }
    transfer.response.status = 0;
    transfer.response.body.clear();
    transfer.response.headers.clear();
    std::string error = curl_easy_strerror(result);
    if (transfer.errorBuffer[0] != '\0') error += ": " + std::string(transfer.errorBuffer);
    transfer.response.error = std::move(error);
  }

  HttpTransferLimits limits_;
  CURLM* multi_ = nullptr;
  uint64_t nextId_ = 1;
  std::unordered_map<uint64_t, std::unique_ptr<Transfer>> active_;
  std::deque<std::unique_ptr<Transfer>> ready_;  // finished, callback not yet run
  bool polling_ = false;
};

}  // namespace

std::unique_ptr<Http> MakeCurlHttp(HttpTransferLimits limits) { return std::make_unique<CurlHttp>(limits); }

}  // namespace platform

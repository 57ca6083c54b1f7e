#include "service/api.h"

#include <exception>
#include <utility>

#include "platform/engine.h"
#include "platform/http.h"
#include "platform/log.h"
#include "service/endpoint_url.h"
#include "service/response_body.h"

namespace Lumora::API {

struct API::Pending {
  std::string label;         // verb and address for log lines, without query or user info
  ResponseCallback callback;
  platform::RoutineRef routine;
  uint64_t transferId = 0;
  bool sent = false;         // handed to the HTTP transport
  bool arrived = false;
  bool delivered = false;
  HttpStatusCode status{};
  nlohmann::json body;
};

namespace {

// The address as it may appear in the log: user info and query left out.
std::string LoggableAddress(const std::string& url) {
  std::string out = url.substr(0, url.find_first_of("?#"));
  const size_t scheme = out.find("://");
  const size_t authorityStart = scheme == std::string::npos ? 0 : scheme + 3;
  const size_t authorityEnd = out.find('/', authorityStart);
  const size_t at = out.rfind('@', authorityEnd == std::string::npos ? out.size() : authorityEnd);
  if (at != std::string::npos && at >= authorityStart) out.erase(authorityStart, at + 1 - authorityStart);
  return out;
}

platform::Routine AnswerNotSent(ResponseCallback callback) {
  co_await platform::NextFrame{};
  try {
    callback(APIUtils::getStatusCode(0), nlohmann::json{{"msg", ""}});
  } catch (const std::exception& e) {
    platform::Log::Exception(std::string("Exception in the callback of a request not sent: ") + e.what(), "");
  } catch (...) {
    platform::Log::Exception("Exception in the callback of a request not sent", "");
  }
}

}  // namespace

void API::send(const std::string& endpoint, HttpMethod method, const HeaderMap& headers,
               ResponseCallback callback) {
  send(endpoint, method, headers, std::nullopt, std::move(callback));
}

void API::send(const std::string& endpoint, HttpMethod method, const HeaderMap& headers,
               const nlohmann::ordered_json& body) {
  send(endpoint, method, headers, std::optional<nlohmann::ordered_json>(body), nullptr);
}

void API::send(const std::string& endpoint, HttpMethod method, const HeaderMap& headers,
               std::optional<nlohmann::ordered_json> body, ResponseCallback callback) {
  API* api = getInstance();
  if (!api || !api->object().activeInHierarchy()) {
    platform::Log::Error("The service client is not loaded; request not sent: " +
                         std::string(HttpMethodName(method)) + " " + LoggableAddress(endpoint));
    // A service call still ends in its callback, as "no answer" on a later
    // frame, from a routine that belongs to no component.
    platform::Engine* engine = platform::Engine::Current();
    if (callback && engine) engine->scheduler().Start(nullptr, AnswerNotSent(std::move(callback)));
    return;
  }
  api->Begin(endpoint, method, headers, std::move(body), std::move(callback));
}

void API::Awake() {
  // A new service client starts a new run: endpoint groups compose their
  // URLs again from this run's configuration.
  if (Register()) EndpointUrl::RecomposeAll();
}

void API::Begin(const std::string& endpoint, HttpMethod method, const HeaderMap& headers,
                std::optional<nlohmann::ordered_json> body, ResponseCallback callback) {
  auto request = std::make_shared<Pending>();
  request->label = std::string(HttpMethodName(method)) + " " + LoggableAddress(endpoint);
  request->callback = std::move(callback);

  platform::HttpRequest http;
  http.method = std::string(HttpMethodName(method));
  http.url = endpoint;
  for (const auto& [name, value] : headers) http.headers.emplace_back(name, value);
  if (body) http.body = body->dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);

  pending_.push_back(request);
  request->routine = StartRoutine(Run(request));
  if (!request->routine.Running()) {  // cannot happen on an active object; keep the books straight
    std::erase(pending_, request);
    return;
  }
  if (platform::Http* transport = engine().http(); transport && !http.method.empty()) {
    std::weak_ptr<Pending> weak = request;
    platform::Ref<API> self = SelfRef();
    request->transferId = transport->Send(std::move(http), [weak, self](const platform::HttpResponse& r) {
      auto pending = weak.lock();
      if (API* api = self.get(); api && pending) api->Arrived(pending, r.status, r.body, r.error);
    });
    request->sent = true;
  } else {
    // Answered as "no answer", on the next frame like every other answer.
    platform::Log::Warning("No HTTP transport for the request " + request->label);
  }
}

platform::Routine API::Run(std::shared_ptr<Pending> request) {
  co_await platform::NextFrame{};
  if (!request->sent && !request->arrived) Arrived(request, 0, {}, "not sent");
  // The condition captures a plain pointer (the parameter keeps the request
  // alive): GCC 12 destroys a co_await temporary that holds a lambda with a
  // non-trivial capture twice.
  Pending* raw = request.get();
  co_await platform::WaitUntil{[raw] { return raw->arrived; }};
  DeliverArrived();
}

void API::Arrived(const std::shared_ptr<Pending>& request, int64_t status, const std::string& body,
                  const std::string& error) {
  if (request->arrived) return;
  request->arrived = true;
  request->status = APIUtils::getStatusCode(status);
  if (status == 0) {
    // No answer: whatever bytes came are not an answer.
    request->body = nlohmann::json{{"msg", ""}};
    platform::Log::Warning("No answer from the service for " + request->label +
                           (error.empty() ? std::string() : ": " + error));
  } else {
    ResponseBody read = ReadResponseBody(body);
    if (read.reading == BodyReading::Malformed)
      platform::Log::Warning("The answer to " + request->label +
                             " is not a JSON object or array; it is passed on as text");
    if (read.reading == BodyReading::TooDeep)
      platform::Log::Warning("The answer to " + request->label + " is nested deeper than " +
                             std::to_string(kMaxJsonDepth) + " levels; it is passed on as text");
    request->body = std::move(read.value);
  }
  arrived_.push_back(request);
}

// Runs the callbacks of every answer in, in the order the answers arrived.
// Whichever request routine wakes first delivers them all, so that the
// order does not depend on the order in which the routines were started.
void API::DeliverArrived() {
  if (delivering_) return;
  delivering_ = true;
  std::weak_ptr<platform::Lifetime> life = LifeToken();
  while (!arrived_.empty()) {
    std::shared_ptr<Pending> request = std::move(arrived_.front());
    arrived_.pop_front();
    std::erase(pending_, request);
    if (request->delivered || !request->routine.Running()) continue;
    request->delivered = true;
    ResponseCallback callback = std::move(request->callback);
    if (!callback) continue;
    try {
      callback(request->status, std::move(request->body));
    } catch (const std::exception& e) {
      platform::Log::Exception("Exception in the callback of " + request->label + ": " + e.what(), "");
    } catch (...) {
      platform::Log::Exception("Exception in the callback of " + request->label, "");
    }
    if (life.expired()) return;  // the callback took the service client away
  }
  delivering_ = false;
}

void API::OnDisable() {
  // Deactivation stops this object's routines; disabling the component alone
  // does not, and requests go on.
  const bool goingAway = destroyed() || object().destroyed();
  if (!goingAway && object().activeInHierarchy()) return;
  DropAll(goingAway ? "the service client was destroyed" : "the service client was deactivated");
}

void API::OnDestroy() { DropAll("the service client was destroyed"); }

void API::DropAll(const char* why) {
  if (pending_.empty()) return;
  platform::Http* transport = object().engine().http();
  for (auto& request : pending_)
    if (transport && request->sent && !request->arrived) transport->Cancel(request->transferId);
  platform::Log::Warning(std::to_string(pending_.size()) + " service request(s) dropped without an answer: " + why);
  pending_.clear();
  arrived_.clear();
}

}  // namespace Lumora::API

#pragma once
// The service client's transport: one singleton of the base scene through
// which every request to the backend service goes. Each request runs as a
// routine of the singleton (so it outlives the screen that asked) and ends
// in its callback on a later frame, with the status and the body as JSON.
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/routine.h"
#include "service/api_utils.h"
#include "service/http_method.h"
#include "service/http_status_code.h"
#include "shell/class_singleton.h"

namespace Lumora::API {

// The answer of a service operation. The status is 0 when no answer came at
// all; the value is always a JSON object or array: a body without "{" (or
// one that does not parse) arrives as {"msg": text}, no answer as {"msg": ""}.
using ResponseCallback = std::function<void(HttpStatusCode status, nlohmann::json body)>;

class API : public UI::ClassSingleton<API> {
 public:
  API() = default;
  API(const API& other) : UI::ClassSingleton<API>(other) {}  // requests are not copied

  // Set for the rest of the run when the game was entered from outside a
  // player sign-in; some endpoint groups then use alternative routes.
  static inline bool loggedInOutside = false;

  // A request without a body.
  static void send(const std::string& endpoint, HttpMethod method, const HeaderMap& headers,
                   ResponseCallback callback);
  // A request whose answer is ignored.
  static void send(const std::string& endpoint, HttpMethod method, const HeaderMap& headers,
                   const nlohmann::ordered_json& body);
  // The general form. The body's JSON text is sent as UTF-8 (an invalid byte
  // in a string becomes U+FFFD). The callback may be empty.
  static void send(const std::string& endpoint, HttpMethod method, const HeaderMap& headers,
                   std::optional<nlohmann::ordered_json> body, ResponseCallback callback);

  // Requests sent and not yet answered to their callbacks.
  size_t pendingCount() const { return pending_.size(); }

 protected:
  void Awake() override;
  void OnDisable() override;
  void OnDestroy() override;

 private:
  struct Pending;

  void Begin(const std::string& endpoint, HttpMethod method, const HeaderMap& headers,
             std::optional<nlohmann::ordered_json> body, ResponseCallback callback);
  platform::Routine Run(std::shared_ptr<Pending> request);
  void Arrived(const std::shared_ptr<Pending>& request, int64_t status, const std::string& body,
               const std::string& error);
  void DeliverArrived();
  void DropAll(const char* why);

  std::vector<std::shared_ptr<Pending>> pending_;  // sent, callback not yet run
  std::deque<std::shared_ptr<Pending>> arrived_;   // answered, in order of arrival
  bool delivering_ = false;
};

}  // namespace Lumora::API

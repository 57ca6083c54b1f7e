// The transport against the reference service, marblemoor-service, started
// for each test on an ephemeral loopback port with a fresh data folder.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "api_fixture.h"
#include "service/api.h"
#include "service/endpoint_url.h"
#include "tests/support/reference_service.h"

using namespace Lumora::API;
using nlohmann::json;
using platform::LogKind;
using svctest::Answer;

namespace {

class ApiServiceTest : public svctest::ApiFixture {
 protected:
  // A skip or a failed ASSERT in SetUp keeps the test body from running, so Boot is reached only
  // with a service that has started. gtest still calls TearDown in both cases.
  void SetUp() override {
    ApiFixture::SetUp();
    if (testsupport::ReferenceService::BinaryPath().empty()) GTEST_SKIP() << "marblemoor-service is not built";
    ASSERT_TRUE(service.Start()) << service.error();
    Boot(service.root(), platform::MakeCurlHttp());
  }
  // The service is stopped last, so it is still up while the base fixture takes its own state
  // down. This also runs after a skip, when Start was never called.
  void TearDown() override {
    ApiFixture::TearDown();
    service.Stop();
  }
  // Turns the callback API into a plain call: it sends, then steps the engine until the callback
  // has stored an answer. When none comes in time the check fails without ending the test, and a
  // default-constructed Answer is returned so that indexing an empty vector is avoided.
  Answer Fetch(const std::string& url, HttpMethod method, const HeaderMap& headers,
               std::optional<nlohmann::ordered_json> body = std::nullopt) {
    std::vector<Answer> answers;
    API::send(url, method, headers, std::move(body), Into(answers));
    EXPECT_TRUE(StepUntil([&] { return !answers.empty(); })) << "no answer from " << url;
    return answers.empty() ? Answer{} : answers[0];
  }

  testsupport::ReferenceService service;
};

TEST_F(ApiServiceTest, HealthAnswersWithTheServiceVersion) {
  EndpointUrl health("/health");
  HeaderMap headers;
  APIUtils::addJsonHeader(headers);
  Answer answer = Fetch(health.get(), HttpMethod::GET, headers);
  EXPECT_EQ(answer.status, HttpStatusCode::OK);
  EXPECT_EQ(answer.body, (json{{"version", "3.0.0"}}));
  EXPECT_EQ(health.get(), service.root() + "/health");
}

TEST_F(ApiServiceTest, AnUnknownRouteIsAJsonNotFoundWithAMessage) {
  Answer answer = Fetch(service.root() + "/no/such/route", HttpMethod::GET, {});
  EXPECT_EQ(answer.status, HttpStatusCode::NotFound);
  ASSERT_TRUE(answer.body.is_object());
  EXPECT_TRUE(answer.body.contains("message"));
  EXPECT_FALSE(answer.body.contains("msg"));
}

TEST_F(ApiServiceTest, EveryVerbGetsAnAnswerAndAMissingTokenStillSends) {
  HeaderMap headers;
  APIUtils::addJsonHeader(headers);
  APIUtils::addAuthHeader(headers);  // no token stored
  // With no token stored, addAuthHeader logs one error and leaves the map without an Authorization
  // entry. The loop below then sends with that same map.
  EXPECT_EQ(LogCount("NULL Token 1", LogKind::Error), 1);
  EXPECT_EQ(headers.count("Authorization"), 0u);
  for (HttpMethod method : {HttpMethod::GET, HttpMethod::POST, HttpMethod::PUT, HttpMethod::DELETE}) {
    std::optional<nlohmann::ordered_json> body;
    // Only POST and PUT carry a body; GET and DELETE go out with an empty optional.
    if (method == HttpMethod::POST || method == HttpMethod::PUT) body = nlohmann::ordered_json{{"k", "v"}};
    Answer answer = Fetch(service.root() + "/no/such/route", method, headers, body);
    // The bound accepts whichever error code a verb gets, but not 0, the status of a request that
    // had no answer.
    EXPECT_GE(StatusNumber(answer.status), 400) << HttpMethodName(method);
    EXPECT_TRUE(answer.body.is_object()) << HttpMethodName(method);
  }
}

TEST_F(ApiServiceTest, ManyConcurrentRequestsAllComeBack) {
  EndpointUrl health("/health");
  int ok = 0, answered = 0;
  for (int i = 0; i < 50; ++i)
    API::send(health, HttpMethod::GET, {}, [&](HttpStatusCode status, json body) {
      // Counted apart from ok, so a failed request still ends the wait and then shows up as ok
      // below 50 instead of as a timeout.
      ++answered;
      if (status == HttpStatusCode::OK && body.value("version", "") == "3.0.0") ++ok;
    });
  ASSERT_TRUE(StepUntil([&] { return answered == 50; }));
  EXPECT_EQ(ok, 50);
  // Having had its callback is not enough: a finished request must also have left the pending set.
  EXPECT_EQ(Api()->pendingCount(), 0u);
}

TEST_F(ApiServiceTest, AStoppedServiceMeansStatusZero) {
  // Copied before Stop, so the URL below does not depend on what root() returns for a stopped
  // service.
  const std::string root = service.root();
  service.Stop();
  Answer answer = Fetch(root + "/health", HttpMethod::GET, {});
  EXPECT_EQ(StatusNumber(answer.status), 0);
  EXPECT_EQ(answer.body, (json{{"msg", ""}}));
}

}  // namespace

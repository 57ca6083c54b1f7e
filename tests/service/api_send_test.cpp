// The transport's rules, over a transport the test answers by hand.
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "api_fixture.h"
#include "manual_http.h"
#include "service/api.h"

using namespace Lumora::API;
using nlohmann::json;
using nlohmann::ordered_json;
using platform::LogKind;
using svctest::Answer;

namespace {

// Drives API::send through a transport that records requests and hands back answers when the test
// says so. SetUp boots the base scene over it; a test then sends, ends requests with http->Finish
// and steps a frame, in which the transport is polled and the callbacks run in the order the
// answers arrived. The later tests take away the transport or the client itself: a request then
// still ends, with status 0, on a later frame and not inside send. Destroying or deactivating the
// client, by contrast, drops the callbacks of its pending requests.
class ApiSendTest : public svctest::ApiFixture {
 protected:
  // Boot hands the transport over to the engine, so the raw pointer is taken before the move; it
  // may be used only while the engine keeps that transport.
  void SetUp() override {
    ApiFixture::SetUp();
    auto manual = std::make_unique<svctest::ManualHttp>();
    http = manual.get();
    Boot(kRoot, std::move(manual));
  }
  // Needs at least one request sent: back() on an empty list is undefined.
  uint64_t LastId() const { return http->sent().back().id; }
  const platform::HttpRequest& LastRequest() const { return http->sent().back().request; }

  static constexpr const char* kRoot = "http://127.0.0.1:9";
  svctest::ManualHttp* http = nullptr;
};

TEST_F(ApiSendTest, EachFormSendsVerbAddressHeadersAndBodyAsGiven) {
  HeaderMap headers{{"Content-Type", "application/json"}, {"Authorization", "t"}};
  ordered_json body = {{"zeta", 1}, {"alpha", "\xC3\xA9l\xC3\xA8ve"}, {"list", {1, 2}}};

  API::send(kRoot + std::string("/world"), HttpMethod::GET, headers, [](HttpStatusCode, json) {});
  EXPECT_EQ(LastRequest().method, "GET");
  EXPECT_EQ(LastRequest().url, "http://127.0.0.1:9/world");
  // A request without a body has none at all, which the transport can tell from an empty one.
  EXPECT_FALSE(LastRequest().body.has_value());
  // The headers come out sorted by name, so Authorization is first although it was listed second.
  EXPECT_EQ(LastRequest().headers,
            (std::vector<std::pair<std::string, std::string>>{{"Authorization", "t"}, {"Content-Type", "application/json"}}));

  API::send(kRoot + std::string("/stageAttempt/1"), HttpMethod::PUT, headers, body);
  EXPECT_EQ(LastRequest().method, "PUT");
  ASSERT_TRUE(LastRequest().body.has_value());
  // Keys stay in the order written; text stays UTF-8 rather than \u escapes.
  EXPECT_EQ(*LastRequest().body, "{\"zeta\":1,\"alpha\":\"\xC3\xA9l\xC3\xA8ve\",\"list\":[1,2]}");

  API::send(kRoot + std::string("/user/authenticate"), HttpMethod::POST, {}, body, nullptr);
  EXPECT_EQ(LastRequest().method, "POST");
  EXPECT_TRUE(LastRequest().headers.empty());
  EXPECT_TRUE(LastRequest().body.has_value());

  API::send(kRoot + std::string("/x"), HttpMethod::DELETE, {}, std::nullopt, nullptr);
  EXPECT_EQ(LastRequest().method, "DELETE");
  EXPECT_FALSE(LastRequest().body.has_value());

  // A plain (unordered) JSON body is accepted too.
  API::send(kRoot + std::string("/usage"), HttpMethod::POST, {}, json{{"action", "LOGGED_IN"}}, nullptr);
  EXPECT_EQ(*LastRequest().body, R"({"action":"LOGGED_IN"})");
}

TEST_F(ApiSendTest, ABodyWithInvalidUtf8IsSentWithReplacementCharacters) {
  // The byte 0xFF cannot occur in UTF-8, and nlohmann's dump throws on such text by default. Here
  // it becomes U+FFFD, the three bytes EF BF BD, and the request still goes out.
  ordered_json body = {{"firstName", "Zo\xFF"}};
  API::send(kRoot + std::string("/user/register"), HttpMethod::POST, {}, body, nullptr);
  ASSERT_TRUE(LastRequest().body.has_value());
  EXPECT_EQ(*LastRequest().body, "{\"firstName\":\"Zo\xEF\xBF\xBD\"}");
}

TEST_F(ApiSendTest, TheCallbackNeverRunsInsideSendAndComesOnALaterFrame) {
  std::vector<Answer> answers;
  const uint64_t sentIn = engine->frameCount();
  API::send(kRoot + std::string("/health"), HttpMethod::GET, {}, Into(answers));
  http->Finish(LastId(), 200, R"({"version":"3.0.0"})");  // answered before the frame ends
  EXPECT_TRUE(answers.empty());
  Frame();
  ASSERT_EQ(answers.size(), 1u);
  EXPECT_GT(answers[0].frame, sentIn);
  EXPECT_EQ(answers[0].status, HttpStatusCode::OK);
  EXPECT_EQ(answers[0].body, (json{{"version", "3.0.0"}}));
  EXPECT_EQ(Api()->pendingCount(), 0u);
}

TEST_F(ApiSendTest, StatusNumbersAndBodiesReachTheCallbackByTheRules) {
  struct Case {
    long status;
    std::string body;
    json expected;
  };
  // A JSON object or a non-empty array is passed on as parsed; other text is wrapped as {"msg":
  // text}, and so is the empty array. The rule is the same for 200 and 500, while status 0 empties
  // the text. json::array is spelled out because a brace list with one element may be taken as
  // that element rather than as an array around it.
  const std::vector<Case> cases = {
      {204, "", {{"msg", ""}}},
      {200, "[]", {{"msg", "[]"}}},
      {200, R"([{"_id":"g1","roster":[]}])", json::array({{{"_id", "g1"}, {"roster", json::array()}}})},
      {418, "short and stout", {{"msg", "short and stout"}}},
      {502, "<html><body><h1>Bad Gateway</h1></body></html>", {{"msg", "<html><body><h1>Bad Gateway</h1></body></html>"}}},
      {500, R"({"message":"boom"})", {{"message", "boom"}}},
      {401, R"({"message":"token expired)", {{"msg", R"({"message":"token expired)"}}},
      {0, "half an ans", {{"msg", ""}}},  // no answer: whatever bytes came are dropped
  };
  std::vector<Answer> answers;
  for (const auto& c : cases) {
    API::send(kRoot + std::string("/case"), HttpMethod::GET, {}, Into(answers));
    http->Finish(LastId(), c.status, c.body);
  }
  // One frame delivers the eight answers; they were finished in table order, so answers[i] belongs
  // to cases[i].
  Frame();
  ASSERT_EQ(answers.size(), cases.size());
  for (size_t i = 0; i < cases.size(); ++i) {
    EXPECT_EQ(StatusNumber(answers[i].status), cases[i].status) << i;
    EXPECT_EQ(answers[i].body, cases[i].expected) << i;
  }
  // Several of the bodies go through as text, yet this warning is expected once over the whole
  // table.
  EXPECT_EQ(LogCount("The answer to GET http://127.0.0.1:9/case is not a JSON object or array; it is passed on as text",
                     LogKind::Warning),
            1);
  EXPECT_TRUE(LogMentions("No answer from the service for GET http://127.0.0.1:9/case"));
}

TEST_F(ApiSendTest, AnswersOfOneFrameRunInTheOrderTheyArrivedNotTheOrderSent) {
  std::vector<std::string> order;
  std::vector<uint64_t> ids;
  for (const char* name : {"a", "b", "c"}) {
    // A bare number is valid JSON but neither object nor array, so "3" arrives as {"msg":"3"} and
    // is read from there.
    API::send(kRoot + std::string("/") + name, HttpMethod::GET, {},
              [&order, name](HttpStatusCode, json body) { order.push_back(name + body["msg"].get<std::string>()); });
    ids.push_back(LastId());
  }
  // Finished as c, a, b, which is neither the sending order nor its reverse, so neither of those
  // could pass by chance.
  http->Finish(ids[2], 200, "3");
  http->Finish(ids[0], 200, "1");
  http->Finish(ids[1], 200, "2");
  const long pollsBefore = http->polls();
  Frame();
  EXPECT_EQ(http->polls(), pollsBefore + 1);  // all three in one frame
  EXPECT_EQ(order, (std::vector<std::string>{"c3", "a1", "b2"}));
}

TEST_F(ApiSendTest, AnswersOnDifferentFramesRunInArrivalOrderEachWithItsOwnBody) {
  std::vector<Answer> first, second;
  API::send(kRoot + std::string("/first"), HttpMethod::GET, {}, Into(first));
  const uint64_t a = LastId();
  API::send(kRoot + std::string("/second"), HttpMethod::GET, {}, Into(second));
  const uint64_t b = LastId();
  Frame();
  http->Finish(b, 200, R"({"who":"second"})");
  Frame();
  ASSERT_EQ(second.size(), 1u);
  EXPECT_TRUE(first.empty());
  http->Finish(a, 404, R"({"who":"first"})");
  Frame();
  ASSERT_EQ(first.size(), 1u);
  EXPECT_EQ(first[0].body["who"], "first");
  EXPECT_EQ(first[0].status, HttpStatusCode::NotFound);
  EXPECT_EQ(second[0].body["who"], "second");
  EXPECT_LT(second[0].frame, first[0].frame);
}

TEST_F(ApiSendTest, ManyRequestsInFlightEachGetTheirOwnAnswer) {
  // No answer carries -1, so a callback that did not run shows up. The requests share one address
  // and are answered last to first, so only the link from id to callback can sort them.
  std::vector<int> got(100, -1);
  std::vector<uint64_t> ids;
  for (int i = 0; i < 100; ++i) {
    API::send(kRoot + std::string("/n"), HttpMethod::GET, {},
              [&got, i](HttpStatusCode, json body) { got[i] = body["n"].get<int>(); });
    ids.push_back(LastId());
  }
  EXPECT_EQ(Api()->pendingCount(), 100u);
  for (int i = 99; i >= 0; --i) http->Finish(ids[i], 200, "{\"n\":" + std::to_string(i) + "}");
  Frame();
  for (int i = 0; i < 100; ++i) EXPECT_EQ(got[i], i);
  EXPECT_EQ(Api()->pendingCount(), 0u);
}

// A screen component that asks the service when it starts.
struct Asker : platform::ComponentOf<Asker> {
  // Has to be set before Start runs, since calling an empty std::function throws; the scene's
  // builder does so right after adding the component.
  std::function<void()> ask;
  void Start() override { ask(); }
};

TEST_F(ApiSendTest, AnAnswerStillArrivesAfterTheScreenThatAskedWasUnloaded) {
  std::vector<Answer> answers;
  engine->RegisterScene("WorldSelect", [this, &answers](platform::Scene& scene) {
    auto* asker = platform::Engine::Current()->CreateObjectIn(scene, "asker")->AddComponent<Asker>();
    // The callback writes to the test's own vector and holds nothing of the scene, so it can still
    // run once the asker is gone.
    asker->ask = [this, &answers] { API::send(kRoot + std::string("/world"), HttpMethod::GET, {}, Into(answers)); };
  });
  engine->LoadSceneNow("WorldSelect");
  Frame();
  ASSERT_EQ(http->sent().size(), 1u);
  engine->UnloadSceneAsync("WorldSelect");
  Frame();
  // The unload must be complete before the answer is given, or the test would prove nothing about
  // a screen that is gone.
  ASSERT_EQ(engine->sceneByName("WorldSelect"), nullptr);
  http->Finish(LastId(), 200, R"([{"_id":"w1"}])");
  Frame();
  ASSERT_EQ(answers.size(), 1u);
  EXPECT_EQ(answers[0].body, json::array({{{"_id", "w1"}}}));
}

TEST_F(ApiSendTest, ACallbackMaySendAgainAndThatAnswerComesOnALaterFrame) {
  std::vector<Answer> inner;
  uint64_t outerFrame = 0;
  API::send(kRoot + std::string("/user/authenticate"), HttpMethod::POST, {}, ordered_json::object(),
            [&](HttpStatusCode, json) {
              outerFrame = engine->frameCount();
              API::send(kRoot + std::string("/user"), HttpMethod::GET, {}, Into(inner));
              // The inner request is answered while the outer callback is still running, so its
              // answer is ready at once; it must still not be delivered in this frame.
              http->Finish(LastId(), 200, R"({"_id":"u"})");
            });
  http->Finish(LastId(), 200, R"({"token":"t"})");
  Frame();
  ASSERT_NE(outerFrame, 0u);
  EXPECT_TRUE(inner.empty());
  Frame();
  ASSERT_EQ(inner.size(), 1u);
  EXPECT_GT(inner[0].frame, outerFrame);
}

TEST_F(ApiSendTest, AThrowingCallbackIsLoggedAndLaterCallbacksStillRun) {
  std::vector<Answer> after;
  API::send(kRoot + std::string("/boom"), HttpMethod::GET, {},
            [](HttpStatusCode, json) { throw std::runtime_error("callback failed"); });
  const uint64_t a = LastId();
  API::send(kRoot + std::string("/fine"), HttpMethod::GET, {}, Into(after));
  // The throwing callback's answer is finished first, so it runs before the other one in the same
  // frame.
  http->Finish(a, 200, "{}");
  http->Finish(LastId(), 200, "{}");
  Frame();
  EXPECT_EQ(after.size(), 1u);
  EXPECT_TRUE(LogMentions("Exception in the callback of GET http://127.0.0.1:9/boom: callback failed"));
}

TEST_F(ApiSendTest, AnIgnoredAnswerCompletesQuietly) {
  API::send(kRoot + std::string("/stageAttempt/9"), HttpMethod::PUT, {}, ordered_json{{"time", 5}});
  http->Finish(LastId(), 500, "oops");
  Frame();
  EXPECT_EQ(Api()->pendingCount(), 0u);
  EXPECT_EQ(engine->scheduler().Count(), 0u);
}

TEST_F(ApiSendTest, DestroyingTheServiceClientCancelsItsRequestsAndDropsTheirCallbacks) {
  std::vector<Answer> answers;
  API::send(kRoot + std::string("/a"), HttpMethod::GET, {}, Into(answers));
  const uint64_t a = LastId();
  API::send(kRoot + std::string("/b"), HttpMethod::GET, {}, Into(answers));
  const uint64_t b = LastId();
  http->Finish(a, 200, "{}");  // answered, but not yet polled
  engine->Destroy(&Api()->object());
  // The answered request is cancelled along with the open one, because its answer had not been
  // polled and the client still held it.
  EXPECT_EQ(http->cancelled(), (std::vector<uint64_t>{a, b}));
  // Two frames, so that a callback put off to a later frame would show as well.
  Frame();
  Frame();
  EXPECT_TRUE(answers.empty());
  EXPECT_TRUE(LogMentions("2 service request(s) dropped without an answer: the service client was destroyed"));
  // With no service client, a request is refused at once with an error.
  API::send(kRoot + std::string("/c"), HttpMethod::GET, {}, Into(answers));
  EXPECT_EQ(http->sent().size(), 2u);
  EXPECT_TRUE(LogMentions("The service client is not loaded; request not sent: GET http://127.0.0.1:9/c"));
}

TEST_F(ApiSendTest, DeactivationDropsRequestsButDisablingTheComponentDoesNot) {
  std::vector<Answer> answers;
  API::send(kRoot + std::string("/kept"), HttpMethod::GET, {}, Into(answers));
  // Only the component is disabled here, and its answer is still delivered; further down the whole
  // object goes inactive, which cancels what is pending.
  Api()->SetEnabled(false);
  http->Finish(LastId(), 200, R"({"kept":true})");
  Frame();
  ASSERT_EQ(answers.size(), 1u);
  Api()->SetEnabled(true);

  API::send(kRoot + std::string("/dropped"), HttpMethod::GET, {}, Into(answers));
  const uint64_t dropped = LastId();
  Api()->object().SetActive(false);
  EXPECT_EQ(http->cancelled(), (std::vector<uint64_t>{dropped}));
  EXPECT_TRUE(LogMentions("1 service request(s) dropped without an answer: the service client was deactivated"));
  Api()->object().SetActive(true);
  API::send(kRoot + std::string("/again"), HttpMethod::GET, {}, Into(answers));
  http->Finish(LastId(), 200, R"({"again":true})");
  Frame();
  ASSERT_EQ(answers.size(), 2u);
  EXPECT_EQ(answers[1].body, (json{{"again", true}}));
}

TEST_F(ApiSendTest, ASecondServiceClientRemovesItselfAndTheFirstKeepsServing) {
  API* first = Api();
  platform::Object* dup = engine->CreateObjectIn(*engine->sceneByName("UI"), "API");
  // Taken before the client is added, because the duplicate destroys its whole object and dup then
  // dangles; the ref turns false instead.
  platform::Ref<platform::Object> dupRef = dup->SelfRef();
  dup->AddComponent<API>();
  Frame();
  EXPECT_EQ(Api(), first);
  EXPECT_FALSE(dupRef);
}

class ApiWithoutTransportTest : public svctest::ApiFixture {
 protected:
  void SetUp() override {
    ApiFixture::SetUp();
    // With no transport given, Boot leaves the engine without one while the service client is
    // loaded as usual.
    Boot("http://127.0.0.1:9", nullptr);
  }
};

TEST_F(ApiWithoutTransportTest, ARequestEndsAsNoAnswerOnTheNextFrame) {
  std::vector<Answer> answers;
  const uint64_t sentIn = engine->frameCount();
  API::send("http://127.0.0.1:9/health", HttpMethod::GET, {}, Into(answers));
  EXPECT_TRUE(answers.empty());
  Frame();
  ASSERT_EQ(answers.size(), 1u);
  EXPECT_EQ(answers[0].frame, sentIn + 1);
  EXPECT_EQ(StatusNumber(answers[0].status), 0);
  EXPECT_EQ(answers[0].body, (json{{"msg", ""}}));
  EXPECT_TRUE(LogMentions("No HTTP transport for the request GET http://127.0.0.1:9/health"));
}

TEST_F(ApiWithoutTransportTest, AFailureSentFromACallbackStillWaitsForTheNextFrame) {
  std::vector<Answer> inner;
  uint64_t outerFrame = 0;
  API::send("http://127.0.0.1:9/a", HttpMethod::GET, {}, [&](HttpStatusCode, json) {
    outerFrame = engine->frameCount();
    // This failure needs no answer from outside, but it must wait: run in the same frame, a
    // callback that sends again on failure could keep that frame from ending.
    API::send("http://127.0.0.1:9/b", HttpMethod::GET, {}, Into(inner));
  });
  Frame();
  ASSERT_NE(outerFrame, 0u);
  EXPECT_TRUE(inner.empty());
  Frame();
  ASSERT_EQ(inner.size(), 1u);
  EXPECT_EQ(inner[0].frame, outerFrame + 1);
}

TEST(ApiNotLoaded, SendLogsAnErrorSendsNothingAndAnswersNoAnswerOnALaterFrame) {
  platform::Log::SetEcho(false);
  platform::Log::ClearRecent();
  // No scene is loaded, so there is no service client; the transport is present to show that send
  // leaves it alone.
  platform::Engine engine{platform::EngineOptions{"", true, 3}};
  auto manual = std::make_unique<svctest::ManualHttp>();
  auto* http = manual.get();
  engine.SetHttp(std::move(manual));
  std::vector<Answer> answers;
  API::send("http://127.0.0.1:9/health", HttpMethod::GET, {}, [&](HttpStatusCode status, json body) {
    answers.push_back(Answer{status, std::move(body), engine.frameCount()});
  });
  API::send("http://127.0.0.1:9/x", HttpMethod::PUT, {}, ordered_json{{"a", 1}});  // no callback: nothing to run
  EXPECT_TRUE(answers.empty()) << "called inside send";
  const uint64_t sentIn = engine.frameCount();
  engine.Advance(0.2);
  ASSERT_EQ(answers.size(), 1u);
  // Asks for a later frame, not for the very next one as with a missing transport.
  EXPECT_GT(answers[0].frame, sentIn);
  EXPECT_EQ(StatusNumber(answers[0].status), 0);
  EXPECT_EQ(answers[0].body, (json{{"msg", ""}}));
  EXPECT_TRUE(http->sent().empty());
  EXPECT_TRUE(platform::Log::Contains("The service client is not loaded"));
  // The echo setting is static and would otherwise stay off for the tests that follow.
  platform::Log::SetEcho(true);
}

}  // namespace

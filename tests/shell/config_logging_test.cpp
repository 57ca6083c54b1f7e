/*
 * Runs the shell's configuration, log filter, singletons, event bus and crash reporting, most of
 * them inside an engine booted by the shared fixture. Tests set documents, overrides and the crash
 * client on `base` before Boot(), and then step the engine once, because the configuration becomes
 * readable in the start step and not while the scene is being created. Results are read back
 * through static accessors, the recent log and recorded requests. The log, the singletons and the
 * bus are reached through statics, so the order of clearing, booting and checking matters.
 */
#include "platform/http.h"
#include "shell/config.h"
#include "shell/debug_logging.h"
#include "shell/event_manager.h"
#include "shell/exception_handler.h"
#include "shell_fixture.h"

using namespace Lumora::UI;

namespace {

class ConfigTest : public ShellFixture {};

TEST_F(ConfigTest, ApiIsAbsentBeforeTheStartStepAndPresentAfter) {
  Boot();
  EXPECT_FALSE(Config::Get("api").has_value());  // creation steps only so far
  // One step runs the start step that fills the configuration. The same lookup gave no value just
  // before it.
  engine->Step(0.02);
  EXPECT_EQ(Config::Get("api").value_or(""), "http://127.0.0.1:9");
  EXPECT_FALSE(Config::Get("nothing").has_value());
  EXPECT_TRUE(platform::Log::Contains("ENV Android DEV"));
}

TEST_F(ConfigTest, BadDocumentsLeaveNoRootAndSayWhy) {
  // These are three different failures: no text at all, text that does not parse, and valid JSON
  // whose top level is an array and not an object.
  for (const char* doc : {"", "{not json", "[1, 2]"}) {
    // Each document gets its own SetUp() and TearDown(), on top of the pair the framework runs
    // around the test, so both have to tolerate being called again.
    SetUp();
    base.developmentConfig = doc;
    Boot();
    engine->Step(0.02);
    EXPECT_FALSE(Config::Get("api").has_value()) << doc;
    EXPECT_TRUE(platform::Log::Contains("configuration document")) << doc;
    Run(0.5);
    EXPECT_TRUE(Loaded("Landing"));  // the game still opens
    TearDown();
  }
}

TEST_F(ConfigTest, TheApiRootIsTextWithoutATrailingSlash) {
  struct Case {
    const char* doc;
    std::optional<std::string> api;
  };
  // A number, a boolean or an object under "api" gives no value, as it is not converted to text.
  // For text, every trailing slash goes and not just one: a root ending in "/v1//" comes out
  // ending in "/v1".
  const std::vector<Case> cases = {
      {R"({"api": 8080})", std::nullopt},
      {R"({"api": true})", std::nullopt},
      {R"({"api": {"host": "x"}})", std::nullopt},
      {R"({"api": "http://127.0.0.1:9/"})", "http://127.0.0.1:9"},
      {R"({"api": "http://127.0.0.1:9/v1//"})", "http://127.0.0.1:9/v1"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.doc);
    SetUp();
    // Both documents get the same text, so the outcome does not depend on which of them the build
    // picks.
    base.developmentConfig = base.releaseConfig = c.doc;
    Boot();
    engine->Step(0.02);
    EXPECT_EQ(Config::Get("api"), c.api);
    // The complaint must be logged exactly when no root came out, so a needless complaint fails
    // here as well as a missing one.
    EXPECT_EQ(platform::Log::Contains("\"api\" is not an address"), !c.api.has_value());
    TearDown();
  }
}

TEST_F(ConfigTest, CommandLineOverrideReplacesTheRoot) {
  base.configOverrides["api"] = "http://127.0.0.1:4567";
  Boot();
  engine->Step(0.02);
  EXPECT_EQ(Config::Get("api").value_or(""), "http://127.0.0.1:4567");
}

TEST(DebugLoggingTest, CategoryBitsFilterMessages) {
  platform::Log::SetEcho(false);
  struct Case {
    // UI alone is written but UI | None is not, so None is a bit that mutes a message and not a
    // zero that leaves the mask unchanged.
    uint32_t type;
    bool written;
  } cases[] = {{UI, true}, {Game | Event, true}, {None, false}, {UI | None, false}, {0x2, false}};
  int n = 0;
  for (auto& c : cases) {
    // The log is cleared and each message has its own number ("message 0", "message 1"), so a hit
    // can only come from the current case.
    platform::Log::ClearRecent();
    std::string msg = "message " + std::to_string(n++);
    DebugLogging::Error(msg, c.type);
    EXPECT_EQ(platform::Log::Contains(msg), c.written) << std::hex << c.type;
  }
  EXPECT_TRUE(DebugLogging::validLevel(DebugLevel_Warning));
  EXPECT_FALSE(DebugLogging::validLevel(DebugLevel_None));
}

class SingletonTest : public ShellFixture {};

TEST_F(SingletonTest, FirstInstanceWinsAndADuplicateDestroysItsOwnObject) {
  Boot();
  platform::Scene* s = engine->sceneByName("UI");
  Config* first = Config::getInstance();
  platform::Object* dup = engine->CreateObjectIn(*s, "SecondConfig");
  // The reference is taken before the component is added, because adding a second Config destroys
  // the object at once. After that, only `dupRef` can be asked about it and `dup` must not be
  // used.
  platform::Ref<platform::Object> dupRef = dup->SelfRef();
  dup->AddComponent<Config>();
  EXPECT_FALSE(dupRef);
  EXPECT_EQ(Config::getInstance(), first);
}

TEST_F(SingletonTest, AScreenSingletonReloadedRegistersItsNewInstance) {
  struct ScreenService : ClassSingleton<ScreenService> {};
  engine->RegisterScene("Screen", [](platform::Scene& s) {
    platform::Engine::Current()->CreateObjectIn(s, "svc")->AddComponent<ScreenService>();
  });
  engine->LoadSceneNow("Screen");
  ScreenService* a = ScreenService::getInstance();
  ASSERT_NE(a, nullptr);
  engine->UnloadSceneAsync("Screen");
  // The unload is asynchronous and is finished by this step. The instance must be null afterwards,
  // or the reloaded screen would be taken for a duplicate.
  engine->Step(0.02);
  EXPECT_EQ(ScreenService::getInstance(), nullptr);
  engine->LoadSceneNow("Screen");
  // Only non-null is checked. The first object is gone, and a new one may lie at the same address,
  // so comparing with `a` would prove nothing.
  EXPECT_NE(ScreenService::getInstance(), nullptr);
}

class EventBusTest : public ShellFixture {};

TEST_F(EventBusTest, WithoutABusSubscriptionsAreDroppedWithOneLine) {
  Marblemoor::EventManager::eventManager.reset();
  // Stopping goes first because it must stay silent without a bus. Once StartListening() has
  // logged its line, that silence could no longer be checked.
  Marblemoor::EventManager::StopListening("questionCorrect", {this, "x", nullptr});
  EXPECT_FALSE(platform::Log::Contains("There is no EventManager"));
  int calls = 0;
  Marblemoor::EventManager::StartListening("questionCorrect", {this, "x", [&] { ++calls; }});
  EXPECT_TRUE(platform::Log::Contains("There is no EventManager in this scene."));
  Marblemoor::EventManager::TriggerEvent("questionCorrect");
  EXPECT_EQ(calls, 0);
}

TEST_F(EventBusTest, ListenersChangedDuringATriggerAffectLaterTriggersOnly) {
  Boot();
  using Marblemoor::EventManager;
  std::vector<std::string> calls;
  EventManager::TriggerEvent("nobody");  // no listeners: nothing
  Marblemoor::EventListener late{&calls, "late", [&] { calls.push_back("late"); }};
  // The first trigger runs only "a", which adds "late" while the trigger is still going through
  // its listeners, so "late" has to wait. With "a" removed, the second trigger runs "late" exactly
  // once.
  Marblemoor::EventListener a{&calls, "a", [&] {
                                calls.push_back("a");
                                EventManager::StartListening("questionCorrect", late);
                              }};
  EventManager::StartListening("questionCorrect", a);
  EventManager::TriggerEvent("questionCorrect");
  EXPECT_EQ(calls, (std::vector<std::string>{"a"}));
  calls.clear();
  EventManager::StopListening("questionCorrect", a);
  EventManager::TriggerEvent("questionCorrect");
  EXPECT_EQ(calls, (std::vector<std::string>{"late"}));
  EventManager::StopListening("questionCorrect", late);
  calls.clear();
  EventManager::TriggerEvent("questionCorrect");
  EXPECT_TRUE(calls.empty());
  // Removing the last listener leaves the event's entry in the dictionary, so the count is 1 and
  // not 0.
  EXPECT_EQ(EventManager::instance()->eventDictionary->count("questionCorrect"), 1u);
}

class ExceptionHandlerTest : public ShellFixture {};

TEST_F(ExceptionHandlerTest, ForwardsErrorsAndExceptionsOnly) {
  auto reporter = std::make_shared<platform::RecordingCrashReporter>();
  // The reporter is shared between the handler and the test, so the test can read what was
  // forwarded.
  base.makeCrashClient = [reporter] { return reporter; };
  Boot();
  auto* handler = engine->FindFirstOfType<ExceptionHandler>();
  platform::Log::Warning("just a warning");
  platform::Log::Info("just a line");
  platform::Log::Error("the sky fell");
  platform::Log::Exception("bad cast", "at Stage::Start");
  // Four lines were logged, but the warning and the info line are not forwarded, which leaves two
  // reports.
  ASSERT_EQ(reporter->reports.size(), 2u);
  EXPECT_FALSE(reporter->reports[0].exception);
  EXPECT_EQ(reporter->reports[0].text, "the sky fell");
  // A forwarded error carries the severity Log, not an error severity.
  EXPECT_EQ(reporter->reports[0].severity, platform::Severity::Log);
  // The field still holds the error's text although an exception was logged after it.
  EXPECT_EQ(handler->error, "the sky fell");
  EXPECT_TRUE(reporter->reports[1].exception);
  EXPECT_EQ(reporter->reports[1].stackTrace, "at Stage::Start");
  // Deactivating the object stops the forwarding, so the next error leaves the count at two.
  handler->object().SetActive(false);
  platform::Log::Error("after disable");
  EXPECT_EQ(reporter->reports.size(), 2u);
}

TEST(CrashEndpointTest, OnlyTheDocumentedFormIsAccepted) {
  platform::CrashEndpoint ep;
  const std::string pub(32, 'a'), sec(32, 'b');
  // The accepted form has two 32-character keys joined by a colon, then a host and a project
  // number. The store address is built from the host and the number, so "/42" turns into
  // "/api/42/store/", and the second key must not appear in it. Leaving out the second key, or
  // shortening the first, is refused.
  EXPECT_TRUE(platform::ParseCrashEndpoint("https://" + pub + ":" + sec + "@errors.example.org/42", ep));
  EXPECT_EQ(ep.StoreUrl(), "https://errors.example.org/api/42/store/");
  EXPECT_EQ(ep.StoreUrl().find(sec), std::string::npos);
  EXPECT_FALSE(platform::ParseCrashEndpoint("https://" + pub + "@errors.example.org/42", ep));
  EXPECT_FALSE(platform::ParseCrashEndpoint("https://short:" + sec + "@host/42", ep));
  EXPECT_FALSE(platform::ParseCrashEndpoint("", ep));
}

}  // namespace

namespace {

// Keeps every request; answers none.
class RecordingHttp final : public platform::Http {
 public:
  std::vector<platform::HttpRequest>* sent;
  explicit RecordingHttp(std::vector<platform::HttpRequest>* s) : sent(s) {}
  uint64_t Send(platform::HttpRequest request, platform::HttpCallback) override {
    sent->push_back(std::move(request));
    // The id is the count after the push, so ids run 1, 2, 3 and zero is not handed out.
    return sent->size();
  }
  void Poll() override {}
  size_t InFlight() const override { return 0; }
  void Cancel(uint64_t) override {}
};

TEST_F(ExceptionHandlerTest, TheRealGameReportsToTheConfiguredServiceIncludingWhatCameBeforeTheConfiguration) {
  const std::string endpoint = "http://" + std::string(32, 'a') + ":" + std::string(32, 'b') + "@127.0.0.1:9/42";
  base.developmentConfig = R"({"api": "http://127.0.0.1:9", "crashReport": ")" + endpoint + R"("})";
  base.releaseConfig = base.developmentConfig;
  std::vector<platform::HttpRequest> sent;
  // The transport is swapped before Boot() so that requests made during boot are recorded too.
  engine->SetHttp(std::make_unique<RecordingHttp>(&sent));
  Boot();
  // The configuration is not readable until the first step, so this error has to be held until the
  // endpoint is known. It must still come out as the first report.
  platform::Log::Error("written while the base scene is built");
  engine->Step(0.02);
  platform::Log::Exception("a later failure", "at Stage::Start");
  // The bytes \xff and \xfe cannot occur in UTF-8, and JSON text needs valid UTF-8. Each bad byte
  // becomes one replacement character (EF BF BD), so two of them are expected in the report.
  platform::Log::Error("bad text \xff\xfe from a file");
  platform::Log::Warning("a warning stays local");

  std::vector<nlohmann::json> reports;
  // Other parts of the game use the same transport, so the reports are picked out by their
  // address.
  for (auto& r : sent)
    if (r.url == "http://127.0.0.1:9/api/42/store/") reports.push_back(nlohmann::json::parse(r.body.value_or("")));
  ASSERT_EQ(reports.size(), 3u);
  EXPECT_EQ(reports[0]["message"], "written while the base scene is built");
  EXPECT_EQ(reports[1]["exception"]["value"], "a later failure");
  EXPECT_EQ(reports[1]["exception"]["stacktrace"], "at Stage::Start");
  EXPECT_EQ(reports[2]["message"], "bad text \xEF\xBF\xBD\xEF\xBF\xBD from a file");
  for (auto& r : sent) EXPECT_EQ(r.url.find(std::string(32, 'b')), std::string::npos) << "the secret is a header only";
}

}  // namespace

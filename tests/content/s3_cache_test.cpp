// The asset cache over an in-process content host, on the virtual clock.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "content_fixture.h"
#include "media_fixtures.h"

namespace {

using contenttest::ContentFixture;
using contenttest::FakeContentHost;
using Marblemoor::AssetManager;
using Marblemoor::S3;
using platform::LogKind;

// Gives each test a booted engine with a scripted content host. A test sets the host's answers by
// path, starts downloads through the cache or the bank, steps frames until a condition holds, and
// then reads the outcome from the dictionaries, the bank's request maps, the log lines and the
// host's list of requests.
class S3CacheTest : public ContentFixture {
 protected:
  void SetUp() override {
    ContentFixture::SetUp();
    host = BootWithFakeHost();
  }
  // Looks into the dictionary directly, so polling it from StepUntil neither starts a download nor
  // changes audioResult.
  bool AudioCached(const std::string& name) const { return Cache()->audioDictionary.contains(name); }
  bool SpriteCached(const std::string& name) const { return Cache()->spriteDictionary.contains(name); }
  // Steps until the cache has no download in flight and no retry waiting.
  void Settle(double seconds = 5) { Run(seconds); }

  // Null until SetUp has booted the host; gtest builds a new fixture object for each test, so no
  // answers carry over through it.
  FakeContentHost* host = nullptr;
};

TEST_F(S3CacheTest, AddressesCarryTheFolderNameAndVersionMarks) {
  EXPECT_EQ(S3::CdnAudioAssetUrl("cat.wav"), "http://content.test/audio/cat.wav?v=1");
  // The version is appended without a look at the text before it, so a name that already has
  // "?v=3" ends up with two marks.
  EXPECT_EQ(S3::CdnSpriteAssetUrl("cat.png?v=3"), "http://content.test/sprites/cat.png?v=3?v=1");
  EXPECT_EQ(S3::CdnAssetUrl("x", "y.z", 42), "http://content.test/x/y.z?v=42");

  host->Serve("/audio/cat.wav", mediatest::ToneWav());
  host->Serve("/sprites/cat.png", mediatest::PatternPng());
  Cache()->GetAudio("cat.wav");
  Cache()->GetSprite("cat.png");
  // No frame is stepped before this check, so the first request has to leave within the GetAudio
  // or GetSprite call itself.
  auto sent = host->ContentRequests();
  ASSERT_EQ(sent.size(), 2u);
  EXPECT_EQ(sent[0].url, "http://content.test/audio/cat.wav?v=1");
  // GetSprite puts "?v=3" behind the name before the address is built; the audio address above
  // carries the version mark alone.
  EXPECT_EQ(sent[1].url, "http://content.test/sprites/cat.png?v=3?v=1");
}

TEST_F(S3CacheTest, VersionsComeFromAssetVersions) {
  AssetManager* manager = Manager();
  ASSERT_NE(manager, nullptr);
  struct Case {
    const char* versions;  // nullptr: no assetVersions
    int audio;
    int sprite;
  };
  // Each version is read on its own, and one that is absent or unusable falls back to 1 without
  // affecting the other: with just audioVersion 5 the pair is 5 and 1. An array in place of an
  // object gives 1 for both.
  const Case cases[] = {
      {nullptr, 1, 1},
      {R"({})", 1, 1},
      {R"({"audioVersion": 5})", 5, 1},
      {R"({"spriteVersion": 9, "audioVersion": 2})", 2, 9},
      {R"({"spriteVersion": "9", "audioVersion": 2.5})", 1, 1},  // not whole numbers
      {R"({"spriteVersion": 99999999999})", 1, 1},               // out of range
      {R"([1, 2])", 1, 1},
  };
  for (const auto& c : cases) {
    if (c.versions) {
      manager->assetVersions = nlohmann::json::parse(c.versions);
    } else {
      // Holds no value at all, unlike the empty object in the second row; both must lead to
      // version 1.
      manager->assetVersions.reset();
    }
    const std::string label = c.versions ? c.versions : "none";
    EXPECT_EQ(AssetManager::GetAudioVersion(), c.audio) << label;
    EXPECT_EQ(AssetManager::GetSpriteVersion(), c.sprite) << label;
  }
  // Versions are read when an address is built, so new values show in the very next one.
  manager->assetVersions = nlohmann::json{{"spriteVersion", 4}, {"audioVersion", 6}};
  EXPECT_EQ(S3::CdnSpriteAssetUrl("cat.png?v=3"), "http://content.test/sprites/cat.png?v=3?v=4");
  EXPECT_EQ(S3::CdnAudioAssetUrl("cat.wav"), "http://content.test/audio/cat.wav?v=6");
}

// A name that isn't recognised as WAV falls to MPEG, so even one with no extension gets a format
// and isn't refused here.
TEST(S3Static, AudioFormatFollowsTheName) {
  using platform::AudioFormat;
  EXPECT_EQ(S3::GetAudioTypeFromFileName("cat.wav"), AudioFormat::WAV);
  EXPECT_EQ(S3::GetAudioTypeFromFileName("cat.wav.mp3"), AudioFormat::WAV);  // contains ".wav"
  EXPECT_EQ(S3::GetAudioTypeFromFileName("cat.WAV"), AudioFormat::MPEG);     // case matters
  EXPECT_EQ(S3::GetAudioTypeFromFileName("cat.mp3"), AudioFormat::MPEG);
  EXPECT_EQ(S3::GetAudioTypeFromFileName("cat"), AudioFormat::MPEG);
}

TEST(S3Static, FileNamesAreOnePathSegment) {
  struct Case {
    const char* name;
    const char* segment;
  };
  // Separators, spaces, "?", "#" and "&" are percent-encoded, and so is "%" itself: "%2e" becomes
  // "%252e", which decodes once to the original text and not to a dot. Bytes beyond ASCII are
  // encoded one by one, so the two UTF-8 bytes of one letter give "%C3%BC". The names "." and ".."
  // yield an empty segment, because a path would read them as folders.
  const Case cases[] = {
      {"cat.png", "cat.png"},
      {"Cat_2-b~.wav", "Cat_2-b~.wav"},
      {"../secret.png", "..%2Fsecret.png"},
      {"..\\secret.png", "..%5Csecret.png"},
      {"/etc/passwd", "%2Fetc%2Fpasswd"},
      {"ice cream.png", "ice%20cream.png"},
      {"a?b#c&d.png", "a%3Fb%23c%26d.png"},
      {"%2e%2e%2f.png", "%252e%252e%252f.png"},
      {"\xC3\xBC.wav", "%C3%BC.wav"},
      {"", ""},
      {".", ""},
      {"..", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(S3::EncodeFileName(c.name), c.segment) << c.name;
}

TEST(S3Static, BaseUrlGetsItsTrailingSlash) {
  S3::AssetStoreCdnBaseUrl = "http://cdn.test/content";
  EXPECT_EQ(S3::CdnAssetUrl("audio", "a.wav", 1), "http://cdn.test/content/audio/a.wav?v=1");
  S3::AssetStoreCdnBaseUrl = "http://cdn.test/";
  EXPECT_EQ(S3::CdnAssetUrl("audio", "a.wav", 1), "http://cdn.test/audio/a.wav?v=1");
  // The base address is static, so without this it would leak into tests that run later in the
  // same process.
  S3::AssetStoreCdnBaseUrl.clear();
}

TEST_F(S3CacheTest, DownloadsDecodeIntoTheCaches) {
  const auto tone = mediatest::Tone(2205, 22050, 440);
  host->Serve("/audio/cat.wav", mediatest::Wav(22050, 1, 16, mediatest::Pcm16(tone)));
  host->Serve("/sprites/cat.png", mediatest::PatternPng(8, 6, 7));
  Cache()->GetAudio("cat.wav");
  Cache()->GetSprite("cat.png");
  ASSERT_TRUE(StepUntil([&] { return AudioCached("cat.wav") && SpriteCached("cat.png"); }));

  auto clip = Cache()->GetAudioWithKey("cat.wav");
  ASSERT_NE(clip, nullptr);
  // Compares pointers: the dictionary and audioResult share one decoded clip.
  EXPECT_EQ(clip, Cache()->audioResult);
  EXPECT_EQ(clip->sampleRate, 22050);
  EXPECT_EQ(clip->channels, 1);
  EXPECT_EQ(clip->samples, tone);

  auto image = Cache()->spriteDictionary.at("cat.png");
  EXPECT_EQ(image, Cache()->spriteResult);
  EXPECT_EQ(image->width, 8);
  EXPECT_EQ(image->height, 6);
  EXPECT_EQ(image->rgba, mediatest::Pattern(8, 6, 7));
  EXPECT_EQ(Cache()->downloadsInFlight(), 0u);
  EXPECT_EQ(CountKind(LogKind::Error), 0);
}

TEST_F(S3CacheTest, EachPictureRequestMakesANewPictureOverTheSameImage) {
  host->Serve("/sprites/cat.png", mediatest::PatternPng(8, 6, 7));
  EXPECT_EQ(Cache()->GetSpriteWithKey("cat.png"), nullptr);  // not cached yet
  Cache()->GetSprite("cat.png");
  ASSERT_TRUE(StepUntil([&] { return SpriteCached("cat.png"); }));
  auto first = Cache()->GetSpriteWithKey("cat.png");
  auto second = Cache()->GetSpriteWithKey("cat.png");
  ASSERT_NE(first, nullptr);
  ASSERT_NE(second, nullptr);
  // Two picture objects but one set of pixels, since the image pointers below are equal.
  EXPECT_NE(first, second);
  EXPECT_EQ(first->image, second->image);
  EXPECT_EQ(first->image, Cache()->spriteDictionary.at("cat.png"));
  EXPECT_EQ(first->rect, (platform::Rect{0, 0, 8, 6}));
  EXPECT_FLOAT_EQ(first->pivot.x, 0.5f);
  EXPECT_FLOAT_EQ(first->pivot.y, 0.5f);
  EXPECT_EQ(first->name, "cat.png");
  EXPECT_EQ(Cache()->GetAudioWithKey("cat.png"), nullptr);  // the other cache
}

TEST_F(S3CacheTest, ACachedSoundIsNotDownloadedAgain) {
  host->Serve("/audio/cat.wav", mediatest::ToneWav());
  Cache()->GetAudio("cat.wav");
  ASSERT_TRUE(StepUntil([&] { return AudioCached("cat.wav"); }));
  // Emptied so that the check below passes only if the cached path fills audioResult again.
  Cache()->audioResult.reset();
  Cache()->GetAudio("cat.wav");
  EXPECT_EQ(Count("Cached Audio - cat.wav"), 1);
  EXPECT_EQ(Cache()->audioResult, Cache()->GetAudioWithKey("cat.wav"));
  // Put in by hand, without a download, so a request for this picture would raise the total below
  // above the single one that fetched cat.wav.
  Cache()->spriteDictionary["cat.png"] = std::make_shared<platform::ImageData>();
  Cache()->GetSprite("cat.png");
  EXPECT_EQ(Cache()->spriteResult, Cache()->spriteDictionary.at("cat.png"));
  Settle();
  EXPECT_EQ(host->ContentRequests().size(), 1u);
}

TEST_F(S3CacheTest, ThreeFailuresThenASuccessCachesTheFileWithRetriesHalfASecondApart) {
  host->Flaky("/audio/cat.wav", 3, mediatest::ToneWav());
  Cache()->GetAudio("cat.wav");
  ASSERT_TRUE(StepUntil([&] { return AudioCached("cat.wav"); }));
  auto sent = host->RequestsFor("/audio/cat.wav");
  ASSERT_EQ(sent.size(), 4u);
  for (size_t i = 1; i < sent.size(); ++i) {
    const double gap = sent[i].time - sent[i - 1].time;
    // The gap is measured from send to send, so it holds the half-second wait plus the few frames
    // the answer and the timer take: less than 0.5 + 3 / 60 = 0.55 s. The 1e-9 absorbs rounding in
    // the summed frame times.
    EXPECT_GE(gap, 0.5 - 1e-9) << i;
    EXPECT_LT(gap, 0.5 + 3.0 / 60) << i;  // the answer comes a frame later, the wait ends on a frame
  }
  EXPECT_EQ(Count("cat.wav error -> HTTP status 500"), 3);
  EXPECT_EQ(Count("Removing Asset"), 0);
  // A success leaves the count where the failures left it.
  EXPECT_EQ(Cache()->retryDictionary.at("cat.wav"), 3);
  // Five more seconds are ten retry waits, enough for a stray retry to show up.
  Settle();
  EXPECT_EQ(host->RequestsFor("/audio/cat.wav").size(), 4u);
}

TEST_F(S3CacheTest, TheFourthFailureInARowGivesTheFileUp) {
  for (const std::string kind : {"audio", "sprite"}) {
    SCOPED_TRACE(kind);
    const bool audio = kind == "audio";
    const std::string name = audio ? "gone.wav" : "gone.png";
    const std::string path = audio ? "/audio/gone.wav" : "/sprites/gone.png";
    logLines.clear();
    // The level names the file without an extension; the bank adds ".wav" or ".png" and enters the
    // full name in its request map.
    Bank()->DownloadLevelAssets(nlohmann::json::parse(audio ? R"([{"audioFile": "gone"}])" : R"([{"image": "gone"}])"));
    // A reference to the bank's own map, so the lambda below sees the entry disappear when the
    // cache gives the file up.
    auto& requests = audio ? Bank()->audioRequests : Bank()->spriteRequests;
    EXPECT_TRUE(requests.contains(name));
    ASSERT_TRUE(StepUntil([&] { return !requests.contains(name); }));
    // One first try and three retries; the fourth failure ends the run.
    EXPECT_EQ(host->RequestsFor(path).size(), 4u);
    EXPECT_EQ(Count(name + " error -> HTTP status 404"), 4);
    EXPECT_EQ(Count("Removing Asset"), 1);
    EXPECT_FALSE(Cache()->retryDictionary.contains(name));
    EXPECT_TRUE(Bank()->DownloadsComplete());  // the gate no longer waits for it
    Settle();
    EXPECT_EQ(host->RequestsFor(path).size(), 4u);  // no further tries
  }
}

TEST_F(S3CacheTest, AFailureRunStartsFromTheCountAnEarlierRunLeft) {
  // Two failures, then a success: the count stays at 2.
  host->Flaky("/audio/cat.wav", 2, mediatest::ToneWav());
  Cache()->GetAudio("cat.wav");
  ASSERT_TRUE(StepUntil([&] { return AudioCached("cat.wav"); }));
  EXPECT_EQ(Cache()->retryDictionary.at("cat.wav"), 2);
  // Next level: the file is asked for again and now always fails. Two more
  // failures reach four, and the file is given up after only two tries.
  host->Serve("/audio/cat.wav", "", 503);
  // Starting a level empties the media dictionaries, so cat.wav is fetched again, but the retry
  // count of 2 survives.
  Bank()->DownloadLevelAssets(nlohmann::json::parse(R"([{"audioFile": "cat"}])"));
  ASSERT_TRUE(StepUntil([&] { return !Bank()->audioRequests.contains("cat.wav"); }));
  // The first run sent three requests: failure, failure, success. In the second the count goes
  // from 2 to 3, which still retries, and then to 4, which gives up.
  EXPECT_EQ(host->RequestsFor("/audio/cat.wav").size(), 3u + 2u);
  EXPECT_EQ(Count("Removing Asset"), 1);
  EXPECT_FALSE(Cache()->retryDictionary.contains("cat.wav"));
}

// The picture with the bytes of its pixel data reversed: every chunk is
// where it was, but the data no longer inflates.
std::string Scrambled(std::string png) {
  // Needs a picture with an IDAT chunk. The chunk's length is stored big-endian in the four bytes
  // before its type.
  const size_t idat = png.find("IDAT");
  // Reads just the low two bytes of the length, so the data must stay below 65536 bytes. The 16 x
  // 16 pattern has 16 * 65 = 1040 raw bytes plus 11 of zlib framing, 1051 in all: 4 * 256 + 27.
  const size_t length = (static_cast<uint8_t>(png[idat - 2]) << 8) | static_cast<uint8_t>(png[idat - 1]);
  // Starts behind the four type letters and stops before the checksum, so the length, type and
  // checksum bytes stay as they were.
  std::reverse(png.begin() + static_cast<long>(idat) + 4, png.begin() + static_cast<long>(idat + 4 + length));
  return png;
}

TEST_F(S3CacheTest, BodiesThatAreNotTheFileAreFailedDownloads) {
  const std::string png = mediatest::PatternPng(16, 16, 3);
  const std::string wav = mediatest::ToneWav();
  struct Case {
    const char* label;
    const char* name;
    std::string body;
    // With 0 there was no HTTP answer; the transport's error text is then the reason, or "no
    // answer" if that text is empty.
    long status;
    std::string error;   // the transport's error text
    const char* reason;  // what the error line says
  };
  // The rows separate the stages of checking. denied.png carries a whole picture, yet its 403
  // decides. garbled.png keeps the 8-byte signature, so it counts as a PNG and fails on being
  // whole. endless.png loses its last 12 bytes, which are exactly the empty IEND chunk: length,
  // type and checksum. huge.png is 5000 x 1, so one side over 4096 is enough. header.wav stops
  // inside the 44-byte header, and short.wav lacks 100 bytes that its header still announces.
  const std::vector<Case> cases = {
      {"zero bytes", "empty.png", "", 200, "", "the answer has 0 bytes"},
      {"zero-byte sound", "empty.wav", "", 200, "", "the answer has 0 bytes"},
      {"not a picture", "page.png", "<html>Not here</html>", 200, "", "the answer is not a PNG image"},
      {"garbled picture", "garbled.png", png.substr(0, 8) + std::string(200, '\x5a'), 200, "",
       "the answer is not a whole PNG image"},
      {"truncated picture", "truncated.png", png.substr(0, png.size() / 2), 200, "",
       "the answer is not a whole PNG image"},
      {"picture without its end", "endless.png", png.substr(0, png.size() - 12), 200, "",
       "the answer is not a whole PNG image"},
      {"scrambled picture data", "scrambled.png", Scrambled(png), 200, "", "the answer is not a PNG image that decodes"},
      {"huge picture", "huge.png", mediatest::Png(5000, 1, std::vector<uint8_t>(5000 * 4, 0)), 200, "",
       "the picture is 5000 x 1, larger than 4096 x 4096"},
      {"a sound as a picture", "sound.png", wav, 200, "", "the answer is not a PNG image"},
      {"a picture as a sound", "picture.wav", png, 200, "", "the answer is not WAV audio"},
      {"sound header only", "header.wav", wav.substr(0, 30), 200, "", "the answer is not WAV audio"},
      {"truncated sound", "short.wav", wav.substr(0, wav.size() - 100), 200, "", "the answer is not WAV audio"},
      {"WAV under a name without .wav", "cat.mp3", wav, 200, "", "the answer is not MPEG audio"},
      {"transport error", "reset.wav", "", 0, "Connection reset by peer", "Connection reset by peer"},
      {"no answer", "silent.wav", "", 0, "", "no answer"},
      {"error status with a body", "denied.png", png, 403, "", "HTTP status 403"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    const std::string name = c.name;
    // Whatever isn't ".png" takes the sound path, which is how cat.mp3 with WAV bytes gets there.
    const bool audio = name.find(".png") == std::string::npos;
    const std::string path = std::string(audio ? "/audio/" : "/sprites/") + name;
    // The handler holds its own copy of the case and ignores the attempt number, so all four tries
    // fail for the same reason.
    host->On(path, [c](const FakeContentHost::Request&, int) { return FakeContentHost::Answer(c.status, c.body, c.error); });
    logLines.clear();
    if (audio) {
      // The cache is called directly here, so the bank's entry is made by hand; its removal is
      // what the wait below watches for.
      Bank()->audioRequests[name] = true;
      Cache()->GetAudio(name);
    } else {
      Bank()->spriteRequests[name] = true;
      Cache()->GetSprite(name);
    }
    auto& requests = audio ? Bank()->audioRequests : Bank()->spriteRequests;
    ASSERT_TRUE(StepUntil([&] { return !requests.contains(name); }));
    EXPECT_EQ(host->RequestsFor(path).size(), 4u);
    // A mismatch prints the collected log texts, which show the reason that was given instead.
    EXPECT_EQ(Count(name + " error -> " + c.reason), 4) << testing::PrintToString(Texts());
    EXPECT_EQ(CountKind(LogKind::Error), 4);  // one line per failure, nothing else
    EXPECT_EQ(Count("Removing Asset"), 1);
    EXPECT_FALSE(AudioCached(name) || SpriteCached(name));
    EXPECT_EQ(Cache()->downloadsInFlight(), 0u);
  }
}

TEST_F(S3CacheTest, SoundsDecodeByTheFormatTheirNameGives) {
  host->Serve("/audio/cat.wav", mediatest::ToneWav(2205, 22050));
  host->Serve("/audio/cat.mp3", mediatest::MpegSilence(20));
  Cache()->GetAudio("cat.wav");
  Cache()->GetAudio("cat.mp3");
  ASSERT_TRUE(StepUntil([&] { return AudioCached("cat.wav") && AudioCached("cat.mp3"); }));
  EXPECT_EQ(Cache()->GetAudioWithKey("cat.wav")->sampleRate, 22050);
  auto mp3 = Cache()->GetAudioWithKey("cat.mp3");
  EXPECT_GT(mp3->sampleRate, 0);
  // 20 frames of 1152 samples are 23040 samples, about 0.522 s at 44100 Hz. The tolerance of 0.01
  // s is 441 samples, less than half a frame, so a lost frame would fail.
  EXPECT_NEAR(mp3->length(), 20 * 1152 / 44100.0, 0.01);
  EXPECT_EQ(CountKind(LogKind::Error), 0);
}

TEST_F(S3CacheTest, ASecondDownloadOfACachedNameKeepsTheCachedCopy) {
  host->Serve("/audio/cat.wav", mediatest::ToneWav());
  Cache()->GetAudio("cat.wav");
  Cache()->GetAudio("cat.wav");  // before the first has finished
  ASSERT_TRUE(StepUntil([&] { return Cache()->downloadsInFlight() == 0; }));
  auto kept = Cache()->GetAudioWithKey("cat.wav");
  ASSERT_NE(kept, nullptr);
  Settle();
  // Both calls went out, as a download still in flight doesn't count as cached. The later answer
  // finds the name taken and is dropped, which isn't a failure: no error line, no retry, no
  // give-up.
  EXPECT_EQ(host->RequestsFor("/audio/cat.wav").size(), 2u);  // no retries
  EXPECT_EQ(Cache()->GetAudioWithKey("cat.wav"), kept);
  EXPECT_EQ(CountKind(LogKind::Error), 0);
  EXPECT_EQ(Count("Removing Asset"), 0);
  EXPECT_EQ(Count("cat.wav is already cached; the second download is dropped"), 1);
}

TEST_F(S3CacheTest, MediaHandedOutStayValidAfterTheCachesAreEmptied) {
  host->Serve("/audio/cat.wav", mediatest::ToneWav());
  host->Serve("/sprites/cat.png", mediatest::PatternPng(8, 6, 7));
  Cache()->GetAudio("cat.wav");
  Cache()->GetSprite("cat.png");
  ASSERT_TRUE(StepUntil([&] { return AudioCached("cat.wav") && SpriteCached("cat.png"); }));
  auto clip = Cache()->GetAudioWithKey("cat.wav");
  auto picture = Cache()->GetSpriteWithKey("cat.png");
  // A level without items still empties both dictionaries.
  Bank()->DownloadLevelAssets(nlohmann::json::array());
  EXPECT_TRUE(Cache()->audioDictionary.empty());
  EXPECT_TRUE(Cache()->spriteDictionary.empty());
  // These two pointers would keep the media alive on their own; with them gone, the clip and the
  // picture must hold their data themselves.
  Cache()->audioResult.reset();
  Cache()->spriteResult.reset();
  ASSERT_NE(picture->image, nullptr);
  EXPECT_EQ(picture->image->rgba, mediatest::Pattern(8, 6, 7));
  EXPECT_EQ(clip->samples, mediatest::Tone(2205, 22050, 440));
}

TEST_F(S3CacheTest, NamesThatCannotBeAFileAreGivenUpAtOnce) {
  for (const std::string name : {"", ".", ".."}) {
    SCOPED_TRACE("name \"" + name + "\"");
    logLines.clear();
    Bank()->spriteRequests[name] = true;
    // EncodeFileName gives an empty segment for these three names. Trying again couldn't change
    // that, so the entry is gone when the call returns, without a frame or a retry.
    Cache()->GetSprite(name);
    EXPECT_FALSE(Bank()->spriteRequests.contains(name));
    EXPECT_EQ(Count(name + " error -> the name is not a file name"), 1);
    EXPECT_EQ(Count("Removing Asset"), 1);
  }
  EXPECT_TRUE(host->ContentRequests().empty());
}

TEST_F(S3CacheTest, ANameWithDotDotSlashStaysInsideItsFolder) {
  Cache()->GetSprite("../secret.png");
  Cache()->GetAudio("../../etc/passwd.wav");
  auto sent = host->ContentRequests();
  ASSERT_EQ(sent.size(), 2u);
  // With the slash as "%2F" the dots are part of a single segment below /sprites/. The name is
  // encoded before "?v=3" is added, so that question mark stays a real one.
  EXPECT_EQ(sent[0].url, "http://content.test/sprites/..%2Fsecret.png?v=3?v=1");
  EXPECT_EQ(sent[1].url, "http://content.test/audio/..%2F..%2Fetc%2Fpasswd.wav?v=1");
  // The cache keeps the name as given.
  host->Serve("/sprites/..%2Fsecret.png", mediatest::PatternPng());
  Cache()->GetSprite("../secret.png");
  // The host knows the file by its encoded path, the dictionary by the plain name, so lookups use
  // the name the caller gave.
  ASSERT_TRUE(StepUntil([&] { return SpriteCached("../secret.png"); }));
}

TEST_F(S3CacheTest, DestroyingTheCacheCancelsItsDownloads) {
  // Holding the answer back keeps the download in flight until the cache is destroyed.
  host->Hold("/audio/cat.wav");
  Cache()->GetAudio("cat.wav");
  Frame();
  ASSERT_EQ(Cache()->downloadsInFlight(), 1u);
  // Noted beforehand, to match against the host's list of cancelled requests.
  const uint64_t id = host->RequestsFor("/audio/cat.wav").at(0).id;
  engine->Destroy(&Cache()->object());
  Frame();
  EXPECT_EQ(Cache(), nullptr);
  EXPECT_EQ(host->cancelled(), std::vector<uint64_t>{id});
  // Four times the retry wait: had the cancelled download been treated as a failure, a second
  // request would appear by now.
  Run(2);
  EXPECT_EQ(host->RequestsFor("/audio/cat.wav").size(), 1u);
}

TEST_F(S3CacheTest, AnInactiveCacheGivesRequestsUpAtOnce) {
  host->Serve("/audio/cat.wav", mediatest::ToneWav());
  Cache()->object().SetActive(false);
  Bank()->audioRequests["cat.wav"] = true;
  Cache()->GetAudio("cat.wav");
  // Checked with no frame in between. If the entry stayed, DownloadsComplete would go on waiting
  // for a file that was never requested.
  EXPECT_FALSE(Bank()->audioRequests.contains("cat.wav"));
  EXPECT_EQ(Count("cat.wav error -> the asset cache's object \"TopBar\" is inactive"), 1);
  EXPECT_EQ(Count("Removing Asset"), 1);
  EXPECT_TRUE(host->ContentRequests().empty());
}

TEST_F(S3CacheTest, DeactivatingTheCacheGivesUpWhatItWasFetching) {
  host->Hold("/audio/cat.wav");
  host->Serve("/sprites/dog.png", "", 500);
  host->Serve("/sprites/hat.png", mediatest::PatternPng());
  // hat.png is finished before the cache is switched off, so the test covers a cached file next to
  // one in flight and one between tries.
  Bank()->DownloadLevelAssets(nlohmann::json::parse(R"([{"image": "hat"}])"));
  ASSERT_TRUE(StepUntil([&] { return SpriteCached("hat.png"); }));
  Bank()->DownloadItem(nlohmann::json::parse(R"({"audioFile": "cat", "image": "dog"})"));
  // The first failure creates the count, so from here dog.png has no open request and is waiting
  // out its half second.
  ASSERT_TRUE(StepUntil([&] { return Cache()->retryDictionary.contains("dog.png"); }));
  const uint64_t held = host->RequestsFor("/audio/cat.wav").at(0).id;
  logLines.clear();
  Cache()->object().SetActive(false);  // cat.wav in flight, dog.png waiting for its retry
  // Cancelled is just the held sound; for dog.png there is merely a wait to drop. Both are still
  // reported and given up, while the cached hat.png isn't, hence the count of 2 below.
  EXPECT_EQ(host->cancelled(), std::vector<uint64_t>{held});
  EXPECT_EQ(Count("cat.wav error -> the asset cache's object \"TopBar\" was deactivated"), 1);
  EXPECT_EQ(Count("dog.png error -> the asset cache's object \"TopBar\" was deactivated"), 1);
  EXPECT_EQ(Count("Removing Asset"), 2);
  EXPECT_TRUE(Bank()->DownloadsComplete());
  EXPECT_EQ(Cache()->downloadsInFlight(), 0u);
  // Long enough for dog.png's retry to have come due four times over.
  Run(2);
  EXPECT_EQ(host->RequestsFor("/sprites/dog.png").size(), 1u);
}

TEST_F(S3CacheTest, AnAnswerLeftHangingKeepsTheFramesRunning) {
  host->Hold("/sprites/slow.png");
  Cache()->GetSprite("slow.png");
  const uint64_t before = engine->frameCount();
  Run(3);
  // Three seconds at 60 frames per second make 180 frames, so an open request must not hold up the
  // frame loop.
  EXPECT_GE(engine->frameCount() - before, 180u);
  EXPECT_EQ(Cache()->downloadsInFlight(), 1u);
  EXPECT_EQ(CountKind(LogKind::Error), 0);
}

// Separate from S3CacheTest, whose SetUp already boots with a fake host; these tests each boot
// with their own transport and settings.
class S3WithoutTransportTest : public ContentFixture {};

TEST_F(S3WithoutTransportTest, DownloadsFailAndAreGivenUp) {
  Boot(nullptr, {{"api", kHost}, {"contentHost", std::string(kHost) + "/"}});
  Bank()->audioRequests["cat.wav"] = true;
  Cache()->GetAudio("cat.wav");
  ASSERT_TRUE(StepUntil([&] { return !Bank()->audioRequests.contains("cat.wav"); }));
  // A missing transport counts as an ordinary failure and goes through all four tries, unlike an
  // unusable name or an inactive cache, which is given up at once.
  EXPECT_EQ(Count("cat.wav error -> no HTTP transport"), 4);
  EXPECT_EQ(Count("Removing Asset"), 1);
}

TEST_F(S3WithoutTransportTest, WithoutAContentHostNothingIsSent) {
  auto host = std::make_unique<FakeContentHost>();
  // Taken before the move hands the host to Boot, so that its request list can be read afterwards.
  FakeContentHost* raw = host.get();
  Boot(std::move(host), {{"api", kHost}});
  Bank()->spriteRequests["cat.png"] = true;
  Cache()->GetSprite("cat.png");
  ASSERT_TRUE(StepUntil([&] { return !Bank()->spriteRequests.contains("cat.png"); }));
  // The missing address is also retried like a failed download, though the working transport never
  // gets a request.
  EXPECT_EQ(Count("cat.png error -> no content host address (setting \"contentHost\")"), 4);
  EXPECT_TRUE(raw->ContentRequests().empty());
}

}  // namespace

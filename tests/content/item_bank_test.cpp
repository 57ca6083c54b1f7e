// The item bank: level downloads, the downloads gate with its waiting text
// and loading bar, decoding with cached media, the lookup tables and the
// built-in media tables.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "content_fixture.h"
#include "media_fixtures.h"
#include "tests/support/temp_dir.h"

namespace {

using contenttest::ContentFixture;
using contenttest::FakeContentHost;
using Marblemoor::ItemBank;
using Marblemoor::ItemType;
using Marblemoor::Nonsense;
using nlohmann::json;

// Waits for a verified network before each test, because the gate updates the waiting text and the
// bar only in that state.
class ItemBankTest : public ContentFixture {
 protected:
  void SetUp() override {
    ContentFixture::SetUp();
    host = BootWithFakeHost();
    ASSERT_TRUE(StepUntil([&] { return NetworkVerified(); }));
  }
  // Serves NAME.wav and NAME.png for each name.
  void ServeMedia(const std::vector<std::string>& names) {
    // A name not served here is answered with 404 by the fake host, while a path put on Hold is
    // never answered. Tests use the first for files that are given up and the second for files
    // that stay missing.
    for (const auto& name : names) {
      host->Serve("/audio/" + name + ".wav", mediatest::ToneWav());
      host->Serve("/sprites/" + name + ".png", mediatest::PatternPng());
    }
  }
  // Returned by reference so that a test can plant a text and see whether the gate overwrites it.
  std::string& WaitingText() { return Controller()->remainingText->text; }
  bool BarShown() { return Controller()->loadingBar->activeSelf(); }
  float BarFill() { return Controller()->foreground->fillAmount; }
  // The network check's own requests are left out, so its timing cannot disturb the expected
  // order.
  std::vector<std::string> SentPaths() const {
    std::vector<std::string> out;
    for (const auto& r : host->ContentRequests()) out.push_back(r.path);
    return out;
  }

  FakeContentHost* host = nullptr;
};

TEST_F(ItemBankTest, ALevelRequestsEveryFileOnceAndLogsItsData) {
  const json level = json::parse(R"([
    {"id": "q1", "itemType": "Word", "text": "cat", "audioFile": "cat", "image": "cat",
     "options": [{"id": "o1", "itemType": "Word", "audioFile": "cat", "image": "cat"},
                 {"id": "o2", "itemType": "Word", "audioFile": "dog", "image": "dog"},
                 {"id": "o3", "itemType": "Letter", "audioFile": "", "image": ""}]},
    {"id": "q2", "itemType": "Word", "audioFile": "dog", "image": "hat"}
  ])");
  // The first question asks for cat.wav and cat.png, o1 repeats both, o2 adds the two dog files,
  // o3 has empty names and adds nothing, and q2 repeats dog.wav and adds hat.png: five files in
  // all.
  Bank()->DownloadLevelAssets(level);
  EXPECT_EQ(Bank()->totalS3ItemsToGet, 5);  // cat.wav cat.png dog.wav dog.png hat.png
  EXPECT_EQ(Bank()->audioRequests, (std::map<std::string, bool>{{"cat.wav", true}, {"dog.wav", true}}));
  EXPECT_EQ(Bank()->spriteRequests,
            (std::map<std::string, bool>{{"cat.png", true}, {"dog.png", true}, {"hat.png", true}}));
  EXPECT_EQ(Bank()->audioFile, "dog.wav");
  EXPECT_EQ(Bank()->spriteFile, "hat.png");
  // Sounds go before pictures within an object, and a question goes before its options. No frame
  // has run yet, so all five requests are sent inside the call itself.
  EXPECT_EQ(SentPaths(), (std::vector<std::string>{"/audio/cat.wav", "/sprites/cat.png", "/audio/dog.wav",
                                                   "/sprites/dog.png", "/sprites/hat.png"}));
  EXPECT_EQ(Count("cat.png is already on request list... "), 1);

  const auto texts = Texts();
  // Gives a line's index, or the size of the list when it is absent. An absent line therefore
  // counts as last, and the comparisons below fail instead of passing by accident.
  auto at = [&](const std::string& line) { return std::find(texts.begin(), texts.end(), line) - texts.begin(); };
  const auto data = at("***LEVEL DATA***");
  ASSERT_LT(data + 2, static_cast<long>(texts.size()));
  // Compared after parsing, so spacing and key order in the logged text do not matter.
  EXPECT_EQ(json::parse(texts[static_cast<size_t>(data) + 1]), level);
  EXPECT_EQ(texts[static_cast<size_t>(data) + 2], "***LEVEL DOWNLOAD START***");
  EXPECT_LT(data, at("Sprite Clear"));
  EXPECT_LT(at("Sprite Clear"), at("Audio Clear"));
  EXPECT_LT(at("Audio Clear"), at("cat.png is already on request list... "));
}

TEST_F(ItemBankTest, ADeeplyNestedLevelIsDescribedInTheLogNotWrittenOut) {
  // Valid JSON, 50,000 levels deep inside one item: writing it out would
  // recurse once per level.
  const std::string deep = std::string(50000, '[') + std::string(50000, ']');
  // The 50000 arrays sit inside the item's object and the outer array, which gives the 50002
  // levels in the message. The item's two files are still requested, so only the logging is
  // shortened.
  const json level = json::parse(R"([{"id": "q1", "itemType": "Word", "audioFile": "cat", "image": "cat", "extra": )" +
                                 deep + "}]");
  Bank()->DownloadLevelAssets(level);
  EXPECT_EQ(Bank()->totalS3ItemsToGet, 2);
  EXPECT_EQ(Count("(a JSON document nested 50002 levels deep, not written out)"), 1);
}

TEST_F(ItemBankTest, ASoundNamedTwiceStillLetsThePictureBeRequested) {
  // The duplicate sound only skips the sound; the picture of the same
  // object is still requested.
  Bank()->DownloadLevelAssets(json::parse(R"([{"audioFile": "cat"}, {"audioFile": "cat", "image": "dog"}])"));
  EXPECT_EQ(Bank()->totalS3ItemsToGet, 2);
  EXPECT_TRUE(Bank()->spriteRequests.contains("dog.png"));
}

TEST_F(ItemBankTest, EveryLevelStartsWithEmptyCaches) {
  ServeMedia({"cat"});
  Bank()->DownloadLevelAssets(json::parse(R"([{"audioFile": "cat", "image": "cat"}])"));
  ASSERT_TRUE(StepUntil([&] { return Bank()->DownloadsComplete(); }));
  EXPECT_EQ(Cache()->audioDictionary.size(), 1u);
  // A new level clears the cached media, the request lists and the total together. The total is 1
  // and not 3, so files of the last level cannot count towards this one's progress.
  Bank()->DownloadLevelAssets(json::parse(R"([{"image": "dog"}])"));
  EXPECT_TRUE(Cache()->audioDictionary.empty());
  EXPECT_TRUE(Cache()->spriteDictionary.empty());
  EXPECT_EQ(Bank()->totalS3ItemsToGet, 1);
  EXPECT_FALSE(Bank()->audioRequests.contains("cat.wav"));
}

TEST_F(ItemBankTest, TheGateCountsMissingFilesInTheWaitingTextAndBar) {
  // Ten files; two pictures and one sound never arrive.
  ServeMedia({"a", "b", "c"});
  host->Serve("/audio/d.wav", mediatest::ToneWav());
  host->Hold("/sprites/d.png");
  host->Hold("/sprites/e.png");
  host->Hold("/audio/e.wav");
  Controller()->ShowLoadingScreen("Get ready to play!");
  Bank()->DownloadLevelAssets(json::parse(R"([
    {"audioFile": "a", "image": "a"}, {"audioFile": "b", "image": "b"}, {"audioFile": "c", "image": "c"},
    {"audioFile": "d", "image": "d"}, {"audioFile": "e", "image": "e"}
  ])"));
  ASSERT_EQ(Bank()->totalS3ItemsToGet, 10);
  // Seven of the ten files are served. The extra half second then shows that the three held
  // requests stay missing and are not dropped in the meantime.
  ASSERT_TRUE(StepUntil([&] { return Bank()->MissingDownloads() == 3; }));
  Run(0.5);
  EXPECT_FALSE(Bank()->DownloadsComplete());
  EXPECT_EQ(WaitingText(), "Waiting for 3 items to download...");
  EXPECT_TRUE(BarShown());
  // The bar shows the share that has arrived: (10 - 3) / 10 = 0.7.
  EXPECT_FLOAT_EQ(BarFill(), 0.7f);

  // Pictures are put straight into the cache, without an answer from the host, so the gate must
  // count by what the cache holds. No frame runs before the checks: DownloadsComplete itself
  // refreshes the text and the bar.
  Cache()->spriteDictionary["d.png"] = std::make_shared<platform::ImageData>();
  Cache()->spriteDictionary["e.png"] = std::make_shared<platform::ImageData>();
  EXPECT_FALSE(Bank()->DownloadsComplete());
  EXPECT_EQ(WaitingText(), "Waiting for 1 item to download...");
  EXPECT_FLOAT_EQ(BarFill(), 0.9f);

  Cache()->audioDictionary["e.wav"] = std::make_shared<platform::AudioClip>();
  // The call that finds nothing missing also clears the text and hides the bar, so callers need no
  // clean-up of their own.
  EXPECT_TRUE(Bank()->DownloadsComplete());
  EXPECT_EQ(WaitingText(), "");
  EXPECT_FALSE(BarShown());
}

TEST_F(ItemBankTest, WaitingTexts) {
  // Zero gives an empty string, the same text the gate leaves once everything has arrived. Only 1
  // takes the singular.
  EXPECT_EQ(ItemBank::WaitingText(0), "");
  EXPECT_EQ(ItemBank::WaitingText(1), "Waiting for 1 item to download...");
  EXPECT_EQ(ItemBank::WaitingText(2), "Waiting for 2 items to download...");
  EXPECT_EQ(ItemBank::WaitingText(25), "Waiting for 25 items to download...");
}

TEST_F(ItemBankTest, NothingRequestedOpensTheGateAndHidesTheBar) {
  // The bar is switched on first, since otherwise a gate that never touched it would pass too.
  // Zero files requested counts as complete.
  Controller()->loadingBar->SetActive(true);
  Bank()->DownloadLevelAssets(json::parse(R"([{"id": "x", "itemType": "Letter", "text": "a"}])"));
  EXPECT_EQ(Bank()->totalS3ItemsToGet, 0);
  EXPECT_TRUE(Bank()->DownloadsComplete());
  EXPECT_EQ(WaitingText(), "");
  EXPECT_FALSE(BarShown());
}

TEST_F(ItemBankTest, AGivenUpFileNoLongerHoldsTheGate) {
  ServeMedia({"cat"});
  Bank()->DownloadLevelAssets(json::parse(R"([{"audioFile": "cat", "image": "cat"}, {"image": "missing"}])"));
  // Still closed, because the fake host delivers its answers on a later poll and no frame has run
  // since the requests.
  EXPECT_FALSE(Bank()->DownloadsComplete());
  ASSERT_TRUE(StepUntil([&] { return Bank()->DownloadsComplete(); }));
  // missing.png gets 404 and is taken off the request list once it is given up. Without that
  // removal one absent file would keep the level waiting for good.
  EXPECT_FALSE(Bank()->spriteRequests.contains("missing.png"));
  EXPECT_EQ(Count("Removing Asset"), 1);
  EXPECT_EQ(WaitingText(), "");
  // Items decoded now have what arrived and go without what did not.
  auto cat = Bank()->ExtractThisItem(json::parse(R"({"itemType": "Word", "audioFile": "cat", "image": "cat"})"));
  auto missing = Bank()->ExtractThisItem(json::parse(R"({"itemType": "Word", "image": "missing"})"));
  EXPECT_NE(cat->audioFile, nullptr);
  ASSERT_NE(cat->image, nullptr);
  // The item shares the cached picture; it is the same object and not a copy.
  EXPECT_EQ(cat->image->image, Cache()->spriteDictionary.at("cat.png"));
  EXPECT_EQ(missing->image, nullptr);
}

TEST_F(ItemBankTest, WhileTheNetworkIsNotVerifiedTheTextAndBarStay) {
  // The host still answers with status 200, but the body is not the service's JSON, so the check
  // reports a mismatch instead of a verified network.
  host->Serve("/health", "<html>captive portal</html>");
  platform::Reachability::Current()->forceReverification();
  ASSERT_TRUE(StepUntil([&] { return Lumora::UI::CurrentNetworkStatus() == platform::ReachabilityStatus::Mismatch; }));
  host->Hold("/sprites/cat.png");
  Bank()->DownloadLevelAssets(json::parse(R"([{"image": "cat"}])"));
  // Marker values that the gate would not produce itself, so any write to the text or the bar
  // would show.
  WaitingText() = "as before";
  Controller()->foreground->fillAmount = 0.25f;
  EXPECT_FALSE(Bank()->DownloadsComplete());
  EXPECT_EQ(WaitingText(), "as before");
  EXPECT_FLOAT_EQ(BarFill(), 0.25f);
  Cache()->spriteDictionary["cat.png"] = std::make_shared<platform::ImageData>();
  EXPECT_TRUE(Bank()->DownloadsComplete());  // the gate still answers
  // Even on opening, the gate leaves the text alone while the network is unverified. Whoever
  // relies on it being cleared must allow for this.
  EXPECT_EQ(WaitingText(), "as before");
}

TEST_F(ItemBankTest, ItemsDecodedAfterTheGateCarryTheirMedia) {
  ServeMedia({"cat", "dog"});
  const json level = json::parse(R"([
    {"id": "q1", "itemType": "Word", "text": "cat", "audioFile": "cat", "image": "cat",
     "options": [{"id": "o1", "itemType": "Word", "text": "dog", "audioFile": "dog", "image": "dog"}]}
  ])");
  Bank()->DownloadLevelAssets(level);
  ASSERT_TRUE(StepUntil([&] { return Bank()->DownloadsComplete(); }));
  // Media is looked up when an item is decoded, so this has to come after the gate opens. Decoding
  // earlier would give items without sound or picture.
  auto question = Bank()->ExtractThisItem(level[0]);
  auto option = Bank()->ExtractThisItem(level[0]["options"][0]);
  EXPECT_EQ(question->audioFile, Cache()->GetAudioWithKey("cat.wav"));
  ASSERT_NE(option->image, nullptr);
  EXPECT_EQ(option->image->image, Cache()->spriteDictionary.at("dog.png"));
  // The next level empties the caches; the items keep theirs.
  Bank()->DownloadLevelAssets(json::array());
  EXPECT_NE(question->audioFile, nullptr);
  // Reading the width reaches the picture itself, which shows that the item keeps it alive after
  // the cache has let go of it.
  EXPECT_EQ(option->image->image->width, 8);
}

TEST_F(ItemBankTest, StoredItemsAndTheirRelations) {
  const json items = json::parse(R"([
    {"id": "p-s", "itemType": "Phoneme", "text": "s", "itemLevel": [1]},
    {"id": "g-s", "itemType": "Grapheme", "text": "s", "phoneme": "p-s", "itemLevel": [1]},
    {"id": "g-ss", "itemType": "Grapheme", "text": "ss", "phoneme": "p-s", "itemLevel": [4]},
    {"id": "g-c", "itemType": "Grapheme", "text": "c", "phoneme": "p-s", "itemLevel": 2, "isReal": false},
    {"id": "sp-sun", "itemType": "StartPhoneme", "text": "sun", "phoneme": "p-s"},
    {"id": "ep-bus", "itemType": "EndPhoneme", "text": "bus", "phoneme": "p-s"},
    {"id": "mp-ask", "itemType": "MiddlePhoneme", "text": "ask", "phoneme": "p-s"},
    {"id": "sg-sit", "itemType": "StartGrapheme", "text": "sit", "grapheme": "g-s"},
    {"id": "r-cat", "itemType": "Rhyming", "text": "cat", "rhyme": "at", "group": 3},
    {"id": "r-hat", "itemType": "Rhyming", "text": "hat", "rhyme": "at", "group": 3},
    {"id": "z", "itemType": "Banana"}
  ])");
  Bank()->StoreLoadedItems(items);
  Bank()->StoreLoadedItems(items);  // the same array again stores nothing twice
  // Eleven entries go in and ten are stored: "Banana" is no known type, so z is passed over.
  // Storing the array again replaces or skips by ID and does not add rows.
  EXPECT_EQ(Bank()->tables().size(), 10u);
  EXPECT_EQ(Bank()->GetItem("z"), nullptr);
  // g-s and g-ss have no isReal field and count as real; g-c says false and is found only as
  // nonsense.
  EXPECT_EQ(Bank()->GetItems(ItemType::Grapheme, Nonsense::Real).size(), 2u);
  EXPECT_EQ(Bank()->GetItems(ItemType::Grapheme, Nonsense::Nonsense).size(), 1u);

  auto phoneme = Bank()->GetItem("p-s");
  ASSERT_NE(phoneme, nullptr);
  auto graphemes = Bank()->GetMatchingGraphemes(*phoneme);
  ASSERT_TRUE(graphemes.has_value());
  // Three graphemes name p-s but two match. g-c is the one marked as not real.
  ASSERT_EQ(graphemes->size(), 2u);
  EXPECT_EQ((*graphemes)[0]->ID, "g-s");
  // With a level the call returns a single item. For level 3 it is g-s, listed for level 1, and
  // not g-ss, which is listed for level 4.
  EXPECT_EQ(Bank()->GetMatchingGraphemes(*phoneme, 3)->ID, "g-s");
  auto ss = Bank()->GetItem("g-ss");
  EXPECT_EQ(Bank()->GetMatchingGraphemes(*Bank()->GetItem("g-ss"), 9), nullptr);  // no grapheme of a grapheme
  // The start, end and middle tables are separate, so the same phoneme gives a different word from
  // each.
  EXPECT_EQ(Bank()->GetStartPhonemeItems(*phoneme)->at(0)->ID, "sp-sun");
  EXPECT_EQ(Bank()->GetEndPhonemeItems(*phoneme)->at(0)->ID, "ep-bus");
  EXPECT_EQ(Bank()->GetMiddlePhonemeItems(*phoneme)->at(0)->ID, "mp-ask");
  EXPECT_EQ(Bank()->GetStartGraphemeItems(*Bank()->GetItem("g-s"))->at(0)->ID, "sg-sit");
  // Rhyming items are looked up by their group number, here 3, and not by the rhyme text.
  EXPECT_EQ(Bank()->GetRhymingItems(3)->size(), 2u);
  // A lookup with no match gives an empty optional, not an empty list, so callers must test it
  // before using the result.
  EXPECT_FALSE(Bank()->GetRhymingItems(4).has_value());
  EXPECT_FALSE(Bank()->GetStartGraphemeItems(*ss).has_value());
}

TEST_F(ItemBankTest, StoredItemsTakeTheMediaCachedWhenTheyAreStored) {
  ServeMedia({"cat"});
  Bank()->DownloadLevelAssets(json::parse(R"([{"audioFile": "cat", "image": "cat"}])"));
  ASSERT_TRUE(StepUntil([&] { return Bank()->DownloadsComplete(); }));
  // The files are cached before the items are stored, and the stored item picks them up at that
  // moment.
  Bank()->StoreLoadedItems(json::parse(R"([{"id": "w", "itemType": "Word", "audioFile": "cat", "image": "cat"}])"));
  auto word = Bank()->GetItem("w");
  ASSERT_NE(word, nullptr);
  EXPECT_NE(word->audioFile, nullptr);
  EXPECT_NE(word->image, nullptr);
}

TEST_F(ItemBankTest, LevelsThatAreNotArraysRequestNothing) {
  for (const char* text : {"{}", "null", "\"cat\"", "3"}) {
    SCOPED_TRACE(text);
    // Cleared for each text so that the count of one warning below belongs to this text alone.
    logLines.clear();
    Bank()->DownloadLevelAssets(json::parse(text));
    EXPECT_EQ(Bank()->totalS3ItemsToGet, 0);
    EXPECT_TRUE(Bank()->DownloadsComplete());
    EXPECT_EQ(Mentions("The level's items are not a JSON array", platform::LogKind::Warning), 1);
  }
  // Entries and options of the wrong type are passed over.
  Bank()->DownloadLevelAssets(json::parse(R"([1, "x", null, {"image": 5, "audioFile": ["cat"]},
    {"image": "dog", "options": [7, {"image": "hat"}]}, {"options": {"image": "pig"}}])"));
  // Numbers, strings and nulls among the entries are skipped, as are file names that are not
  // strings. The last entry shows that options may be a single object instead of an array, since
  // pig.png is requested.
  EXPECT_EQ(Bank()->spriteRequests,
            (std::map<std::string, bool>{{"dog.png", true}, {"hat.png", true}, {"pig.png", true}}));
}

// Boots nothing in SetUp, because these tests need to prepare resource roots or take the scene
// apart in their own way.
class ItemBankAloneTest : public ContentFixture {};

TEST_F(ItemBankAloneTest, WithoutTheCacheALevelWaitsForNothing) {
  auto host = std::make_unique<FakeContentHost>();
  Boot(std::move(host), {{"api", kHost}, {"contentHost", std::string(kHost) + "/"}});
  // The S3 cache lives on this object, so the bank is left without one while the rest of the scene
  // stays.
  engine->Destroy(engine->FindByName("TopBar"));
  Frame();
  Bank()->DownloadLevelAssets(json::parse(R"([{"audioFile": "cat", "image": "cat"}])"));
  EXPECT_EQ(Mentions("There is no asset cache", platform::LogKind::Error), 1);
  // Files that cannot be fetched are not counted. Counting them would keep the gate shut with
  // nothing left to open it.
  EXPECT_EQ(Bank()->totalS3ItemsToGet, 0);
  EXPECT_TRUE(Bank()->DownloadsComplete());
  auto item = Bank()->ExtractThisItem(json::parse(R"({"itemType": "Word", "image": "cat"})"));
  EXPECT_EQ(item->image, nullptr);
}

TEST_F(ItemBankAloneTest, BuiltInMediaLoadOncePerProcess) {
  testsupport::TempDir dir;
  dir.Write("Audio/hello.wav", mediatest::ToneWav(441, 22050));
  dir.Write("Audio/bye.wav", mediatest::ToneWav(882, 22050));
  dir.Write("Sprites/star.png", mediatest::PatternPng(4, 4, 1));
  dir.Write("Sprites/notes.txt", "not a picture");
  // Replaced before the scene is built so that the bank finds only this folder's files; the
  // fixture puts the old roots back.
  platform::Resources::SetRoots({dir.path().string()});
  Boot(std::make_unique<FakeContentHost>(), {{"api", kHost}});
  auto& loading = Controller()->loadingText->text;

  Bank()->InitializeItemBank();
  EXPECT_TRUE(ItemBank::initialized);
  EXPECT_EQ(loading, "Done Initializing Item Bank");
  ASSERT_EQ(ItemBank::itemAudio.size(), 2u);
  // Entries are keyed by file name without folder or extension. 441 samples at 22050 Hz last 0.02
  // seconds.
  EXPECT_NEAR(ItemBank::itemAudio.at("hello")->length(), 0.02f, 1e-4);
  // notes.txt lies in the same folder but is not taken, so one sprite remains.
  ASSERT_EQ(ItemBank::itemSprites.size(), 1u);
  EXPECT_EQ(ItemBank::itemSprites.at("star")->image->width, 4);
  EXPECT_EQ(Count("***AUDIO LOAD*** bye"), 1);
  EXPECT_EQ(Count("***AUDIO LOAD*** hello"), 1);
  EXPECT_EQ(Count("***SPRITE LOAD*** star"), 1);
  EXPECT_EQ(Mentions("Initializing Item Bank"), 0);  // loading texts are not log lines

  // The tables are static and the second call returns early, so no file is loaded or logged again.
  // The fixture's ResetRunState is what lets another test start from an empty bank.
  Bank()->InitializeItemBank();
  EXPECT_EQ(loading, "Already Initialized");
  EXPECT_EQ(Count("***AUDIO LOAD*** hello"), 1);
}

}  // namespace

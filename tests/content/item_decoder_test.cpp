/*
 * Exercises ItemDecoder, which turns quiz item JSON into Item objects of the class named by the
 * itemType key. Most tests feed a literal through Decode or ExtractThisItem, compare the resulting
 * fields, and count through a LogCapture how many problems were logged on the way. The expected
 * policy is that bad input never fails the call: absent or null keys quietly give defaults, while
 * wrongly typed ones give defaults plus a warning. Later tests pass a FakeMedia to watch which
 * file names are looked up, and the last ones decode whole levels, where questions carry lists of
 * options.
 */
#include "content/item_decoder.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <set>
#include <string>
#include <typeinfo>
#include <vector>

#include "log_capture.h"

namespace {

using namespace Marblemoor;
using nlohmann::json;
using testing_support::LogCapture;
using Strings = std::vector<std::string>;
using Ints = std::vector<int32_t>;

// Passes no media source, so items decoded this way get audio and image keys but no loaded clip or
// sprite. The text must be valid JSON, because json::parse throws on anything else before the
// decoder is reached.
std::shared_ptr<Item> Decode(const char* text) { return ItemDecoder::ExtractThisItem(json::parse(text)); }

// States what an item looks like when no common key was usable. It leaves out item.type on purpose
// of its callers: one passes items of twelve kinds, another passes plain items, and each checks
// the type itself.
void ExpectCommonDefaults(const Item& item) {
  EXPECT_EQ(item.ID, "");
  // Braces with one number make a one-element list holding 999, not a list of 999 zeros, because
  // the initializer-list constructor wins.
  EXPECT_EQ(item.itemLevel, Ints{999});
  EXPECT_TRUE(item.exceptions.empty());
  EXPECT_EQ(item.text, "");
  EXPECT_EQ(item.audioKey, "");
  EXPECT_EQ(item.imageKey, "");
  EXPECT_EQ(item.audioFile, nullptr);
  EXPECT_EQ(item.image, nullptr);
  EXPECT_TRUE(item.isReal);
  EXPECT_EQ(item.matchNumber, -1);
  EXPECT_FALSE(item.isAnswer);
}

// Pairs each kind text with the exact class it must build. A new kind needs a row here, or its
// mapping goes unchecked by this test.
TEST(ItemDecoderTest, EveryKindTextBuildsItsClass) {
  const std::pair<const char*, const std::type_info*> table[] = {
      {"Letter", &typeid(LetterItem)},
      {"Phoneme", &typeid(PhonemeItem)},
      {"Grapheme", &typeid(GraphemeItem)},
      {"Word", &typeid(WordItem)},
      {"HighFrequency", &typeid(HighFrequencyItem)},
      {"StartPhoneme", &typeid(StartPhonemeItem)},
      {"EndPhoneme", &typeid(EndPhonemeItem)},
      {"MiddlePhoneme", &typeid(MiddlePhonemeItem)},
      {"StartGrapheme", &typeid(StartGraphemeItem)},
      {"FillWord", &typeid(FillWordItem)},
      {"Sentence", &typeid(SentenceItem)},
      {"Rhyming", &typeid(RhymingItem)},
  };
  LogCapture log;
  for (const auto& [text, kindClass] : table) {
    // The doubled braces make an object with one key. Since nothing else is set, the same object
    // also proves the common defaults for each kind.
    auto item = ItemDecoder::ExtractThisItem(json{{"itemType", text}});
    // A fatal check is needed here because the next line dereferences the pointer.
    ASSERT_NE(item, nullptr);
    // typeid on the dereferenced pointer gives the dynamic class and must match exactly, so an
    // object of a further derived class would fail where a dynamic_cast would pass.
    EXPECT_EQ(typeid(*item), *kindClass) << text;
    // The type tag is set apart from the class, so it is turned back into text and compared with
    // the input as well.
    EXPECT_EQ(ItemTypeName(item->type), text);
    ExpectCommonDefaults(*item);
  }
  EXPECT_EQ(log.Problems(), 0);
}

TEST(ItemDecoderTest, CommonFields) {
  LogCapture log;
  auto item = Decode(R"({"id": "w17", "itemType": "Word", "isAnswer": true, "itemLevel": [4, 2, 9],
                         "isReal": false, "text": "ship", "audioFile": "ship", "image": "ship_pic",
                         "exceptions": ["sh", "ip"]})");
  EXPECT_EQ(item->ID, "w17");
  EXPECT_EQ(item->type, ItemType::Word);
  EXPECT_TRUE(item->isAnswer);
  // The extra parentheses keep the preprocessor from splitting the macro arguments at the commas
  // inside the braces. One-element lists do not need them. The order 4, 2, 9 is unsorted to show
  // that levels stay as written.
  EXPECT_EQ(item->itemLevel, (Ints{4, 2, 9}));
  EXPECT_FALSE(item->isReal);
  EXPECT_EQ(item->text, "ship");
  // The JSON gives a bare name and the decoder adds the extension: audioFile "ship" ends up in
  // audioKey as "ship.wav", and image "ship_pic" in imageKey as "ship_pic.png".
  EXPECT_EQ(item->audioKey, "ship.wav");
  EXPECT_EQ(item->imageKey, "ship_pic.png");
  EXPECT_EQ(item->exceptions, (Strings{"sh", "ip"}));
  // The JSON above sets no match number, so the field stays at its starting value of -1.
  EXPECT_EQ(item->matchNumber, -1);
  EXPECT_EQ(log.Problems(), 0);
}

// Covers the keys that belong to particular kinds. Each result is cast to its class and asserted
// non-null before its members are read.
TEST(ItemDecoderTest, KindFields) {
  LogCapture log;
  auto grapheme = ItemAs<GraphemeItem>(Decode(R"({"itemType": "Grapheme", "phoneme": "p-sh"})"));
  ASSERT_TRUE(grapheme);
  EXPECT_EQ(grapheme->phoneme, "p-sh");

  // Three kinds share the key "phoneme", so each gets a different value; a mix-up between them
  // would show.
  auto start = ItemAs<StartPhonemeItem>(Decode(R"({"itemType": "StartPhoneme", "phoneme": "p1"})"));
  auto end = ItemAs<EndPhonemeItem>(Decode(R"({"itemType": "EndPhoneme", "phoneme": "p2"})"));
  auto middle = ItemAs<MiddlePhonemeItem>(Decode(R"({"itemType": "MiddlePhoneme", "phoneme": "p3"})"));
  ASSERT_TRUE(start && end && middle);
  EXPECT_EQ(start->phoneme, "p1");
  EXPECT_EQ(end->phoneme, "p2");
  EXPECT_EQ(middle->phoneme, "p3");

  auto startGrapheme = ItemAs<StartGraphemeItem>(Decode(R"({"itemType": "StartGrapheme", "grapheme": "g-ch"})"));
  ASSERT_TRUE(startGrapheme);
  EXPECT_EQ(startGrapheme->grapheme, "g-ch");

  auto word = ItemAs<WordItem>(Decode(R"({"itemType": "Word", "letterOrdering": ["s","h","i","p"],
      "graphemeOrdering": ["sh","i","p"], "phonemeOrdering": ["/sh/","/i/","/p/"]})"));
  ASSERT_TRUE(word);
  EXPECT_EQ(word->letterOrdering, (Strings{"s", "h", "i", "p"}));
  EXPECT_EQ(word->graphemeOrdering, (Strings{"sh", "i", "p"}));
  EXPECT_EQ(word->phonemeOrdering, (Strings{"/sh/", "/i/", "/p/"}));

  // For these two kinds the JSON keys are wordOrder and answerOrder, while the members are
  // wordOrdering and answerOrdering. The Word kind above uses the same spelling for both.
  auto fill = ItemAs<FillWordItem>(Decode(R"({"itemType": "FillWord", "wordOrder": "c_t", "answerOrder": ["a"]})"));
  auto sentence = ItemAs<SentenceItem>(
      Decode(R"({"itemType": "Sentence", "wordOrder": "The _ sat.", "answerOrder": ["cat", "dog"]})"));
  ASSERT_TRUE(fill && sentence);
  EXPECT_EQ(fill->wordOrdering, "c_t");
  EXPECT_EQ(fill->answerOrdering, Strings{"a"});
  EXPECT_EQ(sentence->wordOrdering, "The _ sat.");
  EXPECT_EQ(sentence->answerOrdering, (Strings{"cat", "dog"}));

  auto rhyme = ItemAs<RhymingItem>(Decode(R"({"itemType": "Rhyming", "rhyme": "at", "group": 7})"));
  ASSERT_TRUE(rhyme);
  EXPECT_EQ(rhyme->rhyme, "at");
  EXPECT_EQ(rhyme->group, 7);
  EXPECT_EQ(log.Problems(), 0);
}

// With itemType as the sole key, the kind's own fields must be empty, or 0 for group, rather than
// unset.
TEST(ItemDecoderTest, KindFieldDefaults) {
  auto word = ItemAs<WordItem>(Decode(R"({"itemType": "Word"})"));
  EXPECT_TRUE(word->letterOrdering.empty() && word->graphemeOrdering.empty() && word->phonemeOrdering.empty());
  auto rhyme = ItemAs<RhymingItem>(Decode(R"({"itemType": "Rhyming"})"));
  EXPECT_EQ(rhyme->rhyme, "");
  EXPECT_EQ(rhyme->group, 0);
  auto fill = ItemAs<FillWordItem>(Decode(R"({"itemType": "FillWord"})"));
  EXPECT_EQ(fill->wordOrdering, "");
  EXPECT_TRUE(fill->answerOrdering.empty());
  EXPECT_EQ(ItemAs<GraphemeItem>(Decode(R"({"itemType": "Grapheme"})"))->phoneme, "");
  EXPECT_EQ(ItemAs<StartGraphemeItem>(Decode(R"({"itemType": "StartGrapheme"})"))->grapheme, "");
}

// A single value where a list is expected becomes a one-element list.
TEST(ItemDecoderTest, SingleValuesBecomeLists) {
  // The field function reads one list back from the decoded item as strings, so that rows about
  // numbers and rows about text fit in one table.
  struct Case {
    const char* json;
    std::function<std::vector<std::string>(const std::shared_ptr<Item>&)> field;
    Strings expected;
  };
  // Turns levels into text for the comparison, for example {3} into {"3"}.
  auto levelsAsText = [](const std::shared_ptr<Item>& item) {
    Strings out;
    for (int32_t level : item->itemLevel) out.push_back(std::to_string(level));
    return out;
  };
  // The level rows mark the edges: 3, [3] and 3.0 all give one level 3, since 3.0 has no fraction.
  // An explicit [] stays empty, whereas a missing key gives 999.
  const Case cases[] = {
      {R"({"itemType": "Letter", "itemLevel": 3})", levelsAsText, {"3"}},
      {R"({"itemType": "Letter", "itemLevel": [3]})", levelsAsText, {"3"}},
      {R"({"itemType": "Letter", "itemLevel": []})", levelsAsText, {}},
      {R"({"itemType": "Letter"})", levelsAsText, {"999"}},
      {R"({"itemType": "Letter", "itemLevel": 3.0})", levelsAsText, {"3"}},
      {R"({"itemType": "Letter", "exceptions": "x"})", [](auto& i) { return i->exceptions; }, {"x"}},
      {R"({"itemType": "Word", "letterOrdering": "s"})",
       [](auto& i) { return ItemAs<WordItem>(i)->letterOrdering; }, {"s"}},
      {R"({"itemType": "Word", "graphemeOrdering": "sh"})",
       [](auto& i) { return ItemAs<WordItem>(i)->graphemeOrdering; }, {"sh"}},
      {R"({"itemType": "Word", "phonemeOrdering": "/sh/"})",
       [](auto& i) { return ItemAs<WordItem>(i)->phonemeOrdering; }, {"/sh/"}},
      {R"({"itemType": "FillWord", "answerOrder": "a"})",
       [](auto& i) { return ItemAs<FillWordItem>(i)->answerOrdering; }, {"a"}},
      {R"({"itemType": "Sentence", "answerOrder": "cat"})",
       [](auto& i) { return ItemAs<SentenceItem>(i)->answerOrdering; }, {"cat"}},
  };
  LogCapture log;
  // The decoded item is a temporary, so field hands back its list by value and not by reference.
  for (const Case& c : cases) EXPECT_EQ(c.field(Decode(c.json)), c.expected) << c.json;
  EXPECT_EQ(log.Problems(), 0);
}

// A lone value for one ordering must not spill into the other two, which are read from similar
// keys of the same object.
TEST(ItemDecoderTest, SingleOrderingStaysInItsOwnField) {
  auto word = ItemAs<WordItem>(Decode(R"({"itemType": "Word", "graphemeOrdering": "sh"})"));
  EXPECT_EQ(word->graphemeOrdering, Strings{"sh"});
  EXPECT_TRUE(word->letterOrdering.empty());
  EXPECT_TRUE(word->phonemeOrdering.empty());
}

// Null is treated as a missing key and not as a wrong type, so it yields the defaults without any
// warning. Compare the wrong-type test below, where each bad value costs one.
TEST(ItemDecoderTest, NullCountsAsAbsent) {
  LogCapture log;
  auto item = Decode(R"({"itemType": "Rhyming", "id": null, "itemLevel": null, "isReal": null, "text": null,
                         "audioFile": null, "image": null, "exceptions": null, "isAnswer": null,
                         "rhyme": null, "group": null})");
  ExpectCommonDefaults(*item);
  EXPECT_EQ(ItemAs<RhymingItem>(item)->group, 0);
  EXPECT_EQ(log.Problems(), 0);
}

// A key of the wrong JSON type leaves its field at the default and writes
// exactly one warning naming the key; the other keys are still read.
TEST(ItemDecoderTest, WrongTypesFallBackToDefaultsWithOneWarningEach) {
  // One row is a kind, a key, an unsuitable value for it, and a check that the matching field
  // still holds its default. The value is a json so that rows can hold strings, numbers, booleans,
  // arrays or objects.
  struct Case {
    const char* kind;
    const char* key;
    json value;
    std::function<bool(const std::shared_ptr<Item>&)> atDefault;
  };
  // An array of numbers, used where a plain string is expected. Only list fields accept arrays, so
  // text and wordOrder must reject it.
  const json notAString = json::array({1, 2});
  // No conversion is allowed: "3" is not read as a number, nor 1 as true. The large numbers are
  // whole but exceed int32_t; 4294967296 would wrap to 0 and 3000000000 to -1294967296 if simply
  // narrowed. For group, a wrap to 0 would look like the default, so its row uses a value that
  // wraps to something else.
  const Case cases[] = {
      {"Letter", "id", 42, [](auto& i) { return i->ID.empty(); }},
      {"Letter", "isAnswer", "yes", [](auto& i) { return !i->isAnswer; }},
      {"Letter", "isAnswer", 1, [](auto& i) { return !i->isAnswer; }},
      {"Letter", "itemLevel", "3", [](auto& i) { return i->itemLevel == Ints{999}; }},
      {"Letter", "itemLevel", 3.5, [](auto& i) { return i->itemLevel == Ints{999}; }},
      {"Letter", "itemLevel", 1e12, [](auto& i) { return i->itemLevel == Ints{999}; }},
      {"Letter", "itemLevel", 4294967296LL, [](auto& i) { return i->itemLevel == Ints{999}; }},
      {"Letter", "itemLevel", json::object(), [](auto& i) { return i->itemLevel == Ints{999}; }},
      {"Letter", "isReal", "false", [](auto& i) { return i->isReal; }},
      {"Letter", "text", 7, [](auto& i) { return i->text.empty(); }},
      {"Letter", "text", notAString, [](auto& i) { return i->text.empty(); }},
      {"Letter", "audioFile", true, [](auto& i) { return i->audioKey.empty(); }},
      {"Letter", "image", 3, [](auto& i) { return i->imageKey.empty(); }},
      {"Letter", "exceptions", 5, [](auto& i) { return i->exceptions.empty(); }},
      {"Grapheme", "phoneme", 1, [](auto& i) { return ItemAs<GraphemeItem>(i)->phoneme.empty(); }},
      {"StartPhoneme", "phoneme", false, [](auto& i) { return ItemAs<StartPhonemeItem>(i)->phoneme.empty(); }},
      {"EndPhoneme", "phoneme", json::object(), [](auto& i) { return ItemAs<EndPhonemeItem>(i)->phoneme.empty(); }},
      {"MiddlePhoneme", "phoneme", 2.5, [](auto& i) { return ItemAs<MiddlePhonemeItem>(i)->phoneme.empty(); }},
      {"StartGrapheme", "grapheme", 9, [](auto& i) { return ItemAs<StartGraphemeItem>(i)->grapheme.empty(); }},
      {"Word", "letterOrdering", 1, [](auto& i) { return ItemAs<WordItem>(i)->letterOrdering.empty(); }},
      {"Word", "graphemeOrdering", true, [](auto& i) { return ItemAs<WordItem>(i)->graphemeOrdering.empty(); }},
      {"Word", "phonemeOrdering", json::object(),
       [](auto& i) { return ItemAs<WordItem>(i)->phonemeOrdering.empty(); }},
      {"FillWord", "wordOrder", notAString, [](auto& i) { return ItemAs<FillWordItem>(i)->wordOrdering.empty(); }},
      {"FillWord", "answerOrder", 3, [](auto& i) { return ItemAs<FillWordItem>(i)->answerOrdering.empty(); }},
      {"Sentence", "wordOrder", 1, [](auto& i) { return ItemAs<SentenceItem>(i)->wordOrdering.empty(); }},
      {"Sentence", "answerOrder", false, [](auto& i) { return ItemAs<SentenceItem>(i)->answerOrdering.empty(); }},
      {"Rhyming", "rhyme", 5, [](auto& i) { return ItemAs<RhymingItem>(i)->rhyme.empty(); }},
      {"Rhyming", "group", "7", [](auto& i) { return ItemAs<RhymingItem>(i)->group == 0; }},
      {"Rhyming", "group", 7.25, [](auto& i) { return ItemAs<RhymingItem>(i)->group == 0; }},
      {"Rhyming", "group", 3000000000LL, [](auto& i) { return ItemAs<RhymingItem>(i)->group == 0; }},
  };
  LogCapture log;
  for (const Case& c : cases) {
    // Clearing for each row makes the counts below belong to that row alone.
    log.Clear();
    json object{{"itemType", c.kind}, {"text", "kept"}, {c.key, c.value}};
    // When the key under test is "text" itself, the list above names it twice and the first value,
    // "kept", is the one stored. The assignment puts the bad value in place.
    if (std::string(c.key) == "text") object["text"] = c.value;
    // Identifies the failing row, for example: Letter itemLevel="3". The dump keeps the quotes,
    // which tells the string "3" from the number 3.
    const std::string label = std::string(c.kind) + " " + c.key + "=" + c.value.dump();
    auto item = ItemDecoder::ExtractThisItem(object);
    ASSERT_NE(item, nullptr) << label;
    // A bad field must not cost the item its kind.
    EXPECT_EQ(ItemTypeName(item->type), c.kind) << label;
    EXPECT_TRUE(c.atDefault(item)) << label;
    // Text is good in all other rows, so finding "kept" shows that decoding went on past the bad
    // key.
    if (std::string(c.key) != "text") {
      EXPECT_EQ(item->text, "kept") << label;
    }
    // The two counts work together: one problem in total, and one that names the quoted key, so
    // the single warning must be the right one.
    EXPECT_EQ(log.Problems(), 1) << label;
    EXPECT_EQ(log.ProblemsMentioning(std::string("\"") + c.key + "\""), 1) << label;
  }
}

// The id is readable here and the text is not, so the warning about the text has to carry the
// quoted id for the entry to be found in the content.
TEST(ItemDecoderTest, WarningsNameTheItem) {
  LogCapture log;
  Decode(R"({"itemType": "Letter", "id": "L-5", "text": 5})");
  EXPECT_EQ(log.ProblemsMentioning("\"L-5\""), 1);
}

// Unsuitable elements are dropped and the rest keep their order. The nested ["c"] is left out too,
// not flattened.
TEST(ItemDecoderTest, ListElementsOfTheWrongTypeAreLeftOut) {
  LogCapture log;
  auto word = ItemAs<WordItem>(Decode(R"({"itemType": "Word", "itemLevel": [1, "x", 2, 2.5, null],
                                          "exceptions": ["a", 3, "b"], "letterOrdering": [["c"], "a"]})"));
  EXPECT_EQ(word->itemLevel, (Ints{1, 2}));
  EXPECT_EQ(word->exceptions, (Strings{"a", "b"}));
  EXPECT_EQ(word->letterOrdering, Strings{"a"});
  // Warnings are per list, not per element: itemLevel alone has three bad entries, yet the three
  // lists together give three warnings.
  EXPECT_EQ(log.Problems(), 3);

  log.Clear();
  // No usable level at all: the item keeps the default level.
  EXPECT_EQ(Decode(R"({"itemType": "Letter", "itemLevel": ["one", "two"]})")->itemLevel, Ints{999});
  EXPECT_EQ(log.Problems(), 1);
}

// Both ends of the int32_t range, zero and negative numbers are ordinary values and are kept
// without a warning.
TEST(ItemDecoderTest, NumberEdges) {
  LogCapture log;
  EXPECT_EQ(Decode(R"({"itemType": "Letter", "itemLevel": [-1, 0, 2147483647, -2147483648]})")->itemLevel,
            (Ints{-1, 0, 2147483647, -2147483648}));
  EXPECT_EQ(ItemAs<RhymingItem>(Decode(R"({"itemType": "Rhyming", "group": -4})"))->group, -4);
  EXPECT_EQ(log.Problems(), 0);
  // 2147483648 is one above the largest int32_t, so the element is dropped. As it was the only
  // one, the level falls back to 999 with one warning.
  EXPECT_EQ(Decode(R"({"itemType": "Letter", "itemLevel": [2147483648]})")->itemLevel, Ints{999});
  EXPECT_EQ(log.Problems(), 1);
}

// Without a usable kind the caller still gets a non-null item, but a bare one: even good keys such
// as id and text are ignored.
TEST(ItemDecoderTest, UnknownOrMissingKindGivesAPlainDefaultItem) {
  struct Case {
    const char* json;
    int warnings;
  };
  // A missing or null kind is silent, and anything else unusable warns once. Kind names are
  // case-sensitive, so "letter" is unknown, and "None" is no kind either. The last rows are not
  // objects at all.
  const Case cases[] = {
      {R"({"id": "x1", "text": "cat", "itemLevel": 3})", 0},
      {R"({"itemType": null, "id": "x1", "text": "cat"})", 0},
      {R"({"itemType": "Banana", "id": "x1", "text": "cat", "isAnswer": true})", 1},
      {R"({"itemType": "letter", "id": "x1"})", 1},
      {R"({"itemType": "None", "id": "x1"})", 1},
      {R"({"itemType": 3, "id": "x1"})", 1},
      {R"({"itemType": ["Letter"], "id": "x1"})", 1},
      {R"([{"itemType": "Letter"}])", 1},
      {R"("Letter")", 1},
      {R"(7)", 1},
      {R"(null)", 1},
  };
  LogCapture log;
  for (const Case& c : cases) {
    log.Clear();
    auto item = Decode(c.json);
    ASSERT_NE(item, nullptr) << c.json;
    // The class has to be checked as well as the tag: a plain Item also carries ItemType::Letter,
    // so the tag alone cannot tell it from a real LetterItem.
    EXPECT_EQ(typeid(*item), typeid(Item)) << c.json;
    EXPECT_EQ(item->type, ItemType::Letter) << c.json;
    ExpectCommonDefaults(*item);  // no other key was read
    EXPECT_EQ(log.Problems(), c.warnings) << c.json;
  }
}

TEST(ItemDecoderTest, UnknownKindWarningQuotesTheText) {
  LogCapture log;
  Decode(R"({"itemType": "Banana"})");
  EXPECT_EQ(log.ProblemsMentioning("\"Banana\""), 1);
}

// Stands in for the media cache and records the names it is asked for. Audio lookups always miss;
// sprite lookups hit for names listed in cachedImages.
class FakeMedia : public ItemMediaSource {
 public:
  std::shared_ptr<platform::AudioClip> GetAudioWithKey(const std::string& name) const override {
    audioAsked.push_back(name);
    return nullptr;
  }
  std::shared_ptr<platform::Sprite> GetSpriteWithKey(const std::string& name) const override {
    spritesAsked.push_back(name);
    if (!cachedImages.contains(name)) return nullptr;
    // Makes a new sprite on each call, so that two items asking for one name can be shown to hold
    // different objects.
    auto sprite = std::make_shared<platform::Sprite>();
    sprite->name = name;
    return sprite;
  }
  std::set<std::string> cachedImages;
  // Mutable because the lookup methods are const in the interface, yet they must record their
  // calls.
  mutable Strings audioAsked;
  mutable Strings spritesAsked;
};

// Lookups use the name with its extension, and an item without an audioFile key causes no audio
// lookup.
TEST(ItemDecoderTest, MediaIsLookedUpByFileName) {
  FakeMedia media;
  media.cachedImages = {"cat.png"};
  auto first = ItemDecoder::ExtractThisItem(json::parse(R"({"itemType": "Word", "audioFile": "cat", "image": "cat"})"),
                                            &media);
  auto second = ItemDecoder::ExtractThisItem(json::parse(R"({"itemType": "Word", "image": "cat"})"), &media);
  auto missing = ItemDecoder::ExtractThisItem(json::parse(R"({"itemType": "Word", "image": "dog"})"), &media);
  EXPECT_EQ(media.audioAsked, Strings{"cat.wav"});
  // "cat.png" appears twice because the second item asks again rather than sharing the first
  // item's sprite.
  EXPECT_EQ(media.spritesAsked, (Strings{"cat.png", "cat.png", "dog.png"}));
  ASSERT_NE(first->image, nullptr);
  EXPECT_EQ(first->image->name, "cat.png");
  // Each item gets a picture of its own.
  EXPECT_NE(first->image, second->image);
  EXPECT_EQ(first->audioFile, nullptr);  // not cached
  EXPECT_EQ(missing->image, nullptr);
  // A failed lookup leaves the pointer null but keeps the key, so the wanted name is still known.
  EXPECT_EQ(missing->imageKey, "dog.png");
}

// An empty name must stay empty. Adding the extension to it would give ".wav" or ".png" and a
// pointless lookup.
TEST(ItemDecoderTest, EmptyMediaNamesAreNotLookedUp) {
  FakeMedia media;
  auto item = ItemDecoder::ExtractThisItem(json::parse(R"({"itemType": "Letter", "audioFile": "", "image": ""})"),
                                           &media);
  EXPECT_TRUE(media.audioAsked.empty());
  EXPECT_TRUE(media.spritesAsked.empty());
  EXPECT_EQ(item->audioKey, "");
  EXPECT_EQ(item->imageKey, "");
}

// The kind is settled before any media is touched, so an item of unknown kind asks for nothing
// even though its names are valid.
TEST(ItemDecoderTest, UnknownKindReadsNoMedia) {
  LogCapture log;
  FakeMedia media;
  ItemDecoder::ExtractThisItem(json::parse(R"({"itemType": "Banana", "audioFile": "cat", "image": "cat"})"), &media);
  EXPECT_TRUE(media.audioAsked.empty());
  EXPECT_TRUE(media.spritesAsked.empty());
}

// ExtractItem returns a plain Item by value. It ignores itemType, so the type stays Letter
// although the JSON says Grapheme, and a wrongly typed key of that kind raises no warning.
TEST(ItemDecoderTest, ExtractItemReadsOnlyTheCommonFields) {
  LogCapture log;
  const Item item = ItemDecoder::ExtractItem(json::parse(R"({"itemType": "Grapheme", "id": "g1", "phoneme": 5})"));
  EXPECT_EQ(item.ID, "g1");
  EXPECT_EQ(item.type, ItemType::Letter);
  EXPECT_EQ(log.Problems(), 0);  // "phoneme" is not a common key
}

TEST(ItemDecoderTest, LevelQuestionsWithOptions) {
  LogCapture log;
  const auto questions = ItemDecoder::ExtractLevel(std::string_view(R"([
      {"itemType": "Phoneme", "id": "q1", "options": [
          {"itemType": "Grapheme", "id": "o1", "isAnswer": true},
          {"itemType": "Grapheme", "id": "o2"},
          {"itemType": "Banana"}]},
      {"itemType": "Word", "id": "q2"},
      {"itemType": "Word", "id": "q3", "options": null}
  ])"));
  ASSERT_EQ(questions.size(), 3u);
  EXPECT_EQ(questions[0].item->ID, "q1");
  ASSERT_EQ(questions[0].options.size(), 3u);
  EXPECT_EQ(questions[0].options[0]->ID, "o1");
  EXPECT_TRUE(questions[0].options[0]->isAnswer);
  EXPECT_FALSE(questions[0].options[1]->isAnswer);
  // An option of unknown kind keeps its place as a plain item, so the positions of the options
  // match the JSON.
  EXPECT_EQ(typeid(*questions[0].options[2]), typeid(Item));
  EXPECT_TRUE(questions[1].options.empty());
  // Null options count as no options, just like the missing key of the question before.
  EXPECT_TRUE(questions[2].options.empty());
  EXPECT_EQ(log.Problems(), 1);  // the unknown kind
}

// A bad level body must give fewer questions, not an exception. Each row holds the raw text, the
// number of questions that survive, and the number of problems logged.
TEST(ItemDecoderTest, BadLevelShapes) {
  struct Case {
    const char* body;
    std::size_t questions;
    int problems;
  };
  // Unparsable text, a top level that is not an array, and invalid UTF-8 each give no questions
  // and one problem. Unsuitable entries are dropped with one problem per array: 1, "two" and null
  // together count once, and the Word after them survives. Bad options do not cost the question
  // itself.
  const Case cases[] = {
      {"[]", 0, 0},
      {"", 0, 1},
      {"[{\"itemType\": \"Word\"", 0, 1},
      {"not json", 0, 1},
      {"{\"itemType\": \"Word\"}", 0, 1},
      {"[1, \"two\", null, {\"itemType\": \"Word\"}]", 1, 1},
      {"[{\"itemType\": \"Word\", \"options\": {\"itemType\": \"Word\"}}]", 1, 1},
      {"[{\"itemType\": \"Word\", \"options\": [1, {\"itemType\": \"Letter\"}]}]", 1, 1},
      {"[\"\xff\"]", 0, 1},
  };
  LogCapture log;
  for (const Case& c : cases) {
    log.Clear();
    EXPECT_EQ(ItemDecoder::ExtractLevel(std::string_view(c.body)).size(), c.questions) << c.body;
    EXPECT_EQ(log.Problems(), c.problems) << c.body;
  }
}

}  // namespace

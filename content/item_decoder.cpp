/*
 * Turns item JSON into typed items, tolerating bad input by logging a warning and keeping the
 * default value. KeyReader first files pointers to an object's known values in slots;
 * ReadCommonFields then fills a base item from them, and BuildKind moves that base into the class
 * of its kind and adds that kind's own keys. ExtractLevel does this for every question and its
 * options. Pictures and sounds are looked up in the optional media source and never downloaded
 * here.
 */
#include "content/item_decoder.h"

#include <cmath>
#include <iterator>
#include <limits>
#include <optional>
#include <string>
#include <utility>

#include "platform/json_numbers.h"
#include "platform/log.h"

namespace Marblemoor {

namespace {

using nlohmann::json;

constexpr std::size_t kMaxQuotedLength = 40;

// Keeps log lines short: a text of exactly 40 bytes is quoted whole, one of 41 is cut to 40 and
// ends in "...".
std::string Quote(std::string_view text) {
  if (text.size() > kMaxQuotedLength) return "\"" + std::string(text.substr(0, kMaxQuotedLength)) + "...\"";
  return "\"" + std::string(text) + "\"";
}

// The keys an item object may carry.
enum class Key {
  // The order must match kKeyNames below, because an enumerator's number is the index of both its
  // name there and its value in KeyReader's slots.
  id,
  itemType,
  isAnswer,
  itemLevel,
  isReal,
  text,
  audioFile,
  image,
  exceptions,
  phoneme,
  grapheme,
  letterOrdering,
  graphemeOrdering,
  phonemeOrdering,
  wordOrder,
  answerOrder,
  rhyme,
  group,
  // Gives the number of keys, so new keys go before it.
  kCount,
};

constexpr std::string_view kKeyNames[] = {
    "id",
    "itemType",
    "isAnswer",
    "itemLevel",
    "isReal",
    "text",
    "audioFile",
    "image",
    "exceptions",
    "phoneme",
    "grapheme",
    "letterOrdering",
    "graphemeOrdering",
    "phonemeOrdering",
    "wordOrder",
    "answerOrder",
    "rhyme",
    "group",
};
// Catches a key added to only one of the two lists, but not two names in swapped order.
static_assert(std::size(kKeyNames) == static_cast<std::size_t>(Key::kCount));

std::optional<Key> ClassifyKey(std::string_view name) {
  // Only names of the same length can be equal; a short list per length.
  for (std::size_t i = 0; i < std::size(kKeyNames); ++i) {
    if (kKeyNames[i].size() == name.size() && kKeyNames[i] == name) return static_cast<Key>(i);
  }
  // Unknown keys are no error. "options", for instance, ends up here and is read by ExtractLevel
  // directly.
  return std::nullopt;
}

// Reads the keys of one item object, tolerating anything: null counts as
// absent, a value of the wrong type is reported once per key and ignored.
class KeyReader {
 public:
  // One walk over the object files each known key's value in its slot.
  explicit KeyReader(const json& object) {
    // The slots point into the object and copy nothing, so the JSON must outlive the reader.
    // Skipping null makes "text": null behave exactly like a missing "text".
    for (auto it = object.begin(); it != object.end(); ++it) {
      if (it->is_null()) continue;
      if (auto key = ClassifyKey(it.key())) slots_[static_cast<std::size_t>(*key)] = &*it;
    }
  }

  // The id serves only to name the item in warnings. A warning about the "id" value itself comes
  // before this call and says just "Item".
  void SetItemId(std::string_view id) { id_ = id; }

  const json* Find(Key key) const { return slots_[static_cast<std::size_t>(key)]; }

  // No value means either absent or of the wrong type, and only the latter is logged. Callers
  // assign only when there is a value, which is how the field's default survives. The other typed
  // readers follow the same pattern.
  std::optional<std::string> String(Key key) const {
    const json* value = Find(key);
    if (value == nullptr) return std::nullopt;
    if (!value->is_string()) {
      WrongType(key, "a string", *value);
      return std::nullopt;
    }
    // Returns a copy, so callers may move from the result without changing the JSON.
    return value->get_ref<const std::string&>();
  }

  std::optional<bool> Bool(Key key) const {
    const json* value = Find(key);
    if (value == nullptr) return std::nullopt;
    if (!value->is_boolean()) {
      WrongType(key, "true or false", *value);
      return std::nullopt;
    }
    return value->get<bool>();
  }

  std::optional<int32_t> Int(Key key) const {
    const json* value = Find(key);
    if (value == nullptr) return std::nullopt;
    // JsonInt32 decides what counts as a 32-bit number; whatever it refuses is reported as the
    // wrong type.
    if (auto number = platform::JsonInt32(*value)) return number;
    WrongType(key, "a 32-bit whole number", *value);
    return std::nullopt;
  }

  // A single value or an array of them; array elements of the wrong type
  // are dropped (reported once for the key).
  std::optional<std::vector<std::string>> Strings(Key key) const {
    const json* value = Find(key);
    if (value == nullptr) return std::nullopt;
    // A lone "a" is read as the list {"a"}, so senders may leave out the array for a single value.
    if (value->is_string()) return std::vector<std::string>{value->get_ref<const std::string&>()};
    if (!value->is_array()) {
      WrongType(key, "a string or an array of strings", *value);
      return std::nullopt;
    }
    std::vector<std::string> texts;
    texts.reserve(value->size());
    bool dropped = false;
    for (const json& element : *value) {
      if (element.is_string()) {
        texts.push_back(element.get_ref<const std::string&>());
      } else {
        dropped = true;
      }
    }
    // One warning covers all dropped elements: ["a", 5, "b"] gives {"a", "b"}. If nothing is left
    // the result is an empty list, not "no value", unlike in Ints.
    if (dropped) Dropped(key, "strings");
    return texts;
  }

  std::optional<std::vector<int32_t>> Ints(Key key) const {
    const json* value = Find(key);
    if (value == nullptr) return std::nullopt;
    // A lone 3 becomes the list {3}, the same as [3].
    if (auto number = platform::JsonInt32(*value)) return std::vector<int32_t>{*number};
    if (!value->is_array()) {
      WrongType(key, "a whole number or an array of them", *value);
      return std::nullopt;
    }
    std::vector<int32_t> numbers;
    numbers.reserve(value->size());
    bool dropped = false;
    for (const json& element : *value) {
      if (auto number = platform::JsonInt32(element)) {
        numbers.push_back(*number);
      } else {
        dropped = true;
      }
    }
    // [1, "x", 3] gives {1, 3} with one warning. ["x"] gives no value, so itemLevel stays at
    // {999}; an array sent empty drops nothing and is returned empty.
    if (dropped) {
      Dropped(key, "32-bit whole numbers");
      // Nothing usable at all: fall back to the default rather than leave
      // the item in no level.
      if (numbers.empty()) return std::nullopt;
    }
    return numbers;
  }

 private:
  std::string Subject() const { return id_.empty() ? std::string("Item") : "Item " + Quote(id_); }

  void WrongType(Key key, const char* expected, const json& value) const {
    platform::Log::Warning(Subject() + ": \"" + std::string(kKeyNames[static_cast<std::size_t>(key)]) + "\" should be " + expected + " but is " + DescribeValue(value) +
                           "; default used");
  }

  void Dropped(Key key, const char* expected) const {
    platform::Log::Warning(Subject() + ": \"" + std::string(kKeyNames[static_cast<std::size_t>(key)]) + "\" holds values that are not " + expected +
                           "; they were left out");
  }

  static std::string DescribeValue(const json& value) {
    if (value.is_number()) return value.is_number_float() ? "a fractional or out-of-range number" : "out of range";
    return std::string("of type ") + value.type_name();
  }

  // Starts as all null pointers, which Find's callers read as "key absent".
  const json* slots_[static_cast<std::size_t>(Key::kCount)] = {};
  std::string id_;
};

// Reads the kind's own keys into the kind object.
template <class Kind>
std::shared_ptr<Item> Build(Item&& base, const KeyReader&) {
  // The kind's constructor takes over the common fields and sets type, so the base does not need
  // the right type beforehand. The unnamed reader parameter keeps the call the same as for kinds
  // that have keys of their own.
  return std::make_shared<Kind>(std::move(base));
}

// For any kind with a phoneme field: graphemes and the start, middle and end phoneme kinds.
// Without a usable key the field stays empty.
template <class Kind>
std::shared_ptr<Item> BuildWithPhoneme(Item&& base, const KeyReader& keys) {
  auto item = std::make_shared<Kind>(std::move(base));
  if (auto phoneme = keys.String(Key::phoneme)) item->phoneme = std::move(*phoneme);
  return item;
}

std::shared_ptr<Item> BuildStartGrapheme(Item&& base, const KeyReader& keys) {
  auto item = std::make_shared<StartGraphemeItem>(std::move(base));
  if (auto grapheme = keys.String(Key::grapheme)) item->grapheme = std::move(*grapheme);
  return item;
}

// The three splits are read independently, so a word may have some of them and not others; nothing
// checks that they agree with its text.
std::shared_ptr<Item> BuildWord(Item&& base, const KeyReader& keys) {
  auto item = std::make_shared<WordItem>(std::move(base));
  if (auto letters = keys.Strings(Key::letterOrdering)) item->letterOrdering = std::move(*letters);
  if (auto graphemes = keys.Strings(Key::graphemeOrdering)) item->graphemeOrdering = std::move(*graphemes);
  if (auto phonemes = keys.Strings(Key::phonemeOrdering)) item->phonemeOrdering = std::move(*phonemes);
  return item;
}

// Shared by the fill-word and sentence kinds. The JSON names differ from the fields: "wordOrder"
// fills wordOrdering and must be a single string, while "answerOrder" fills answerOrdering and may
// be a string or an array.
template <class Kind>
std::shared_ptr<Item> BuildWithOrders(Item&& base, const KeyReader& keys) {
  auto item = std::make_shared<Kind>(std::move(base));
  if (auto words = keys.String(Key::wordOrder)) item->wordOrdering = std::move(*words);
  if (auto answers = keys.Strings(Key::answerOrder)) item->answerOrdering = std::move(*answers);
  return item;
}

std::shared_ptr<Item> BuildRhyming(Item&& base, const KeyReader& keys) {
  auto item = std::make_shared<RhymingItem>(std::move(base));
  if (auto rhyme = keys.String(Key::rhyme)) item->rhyme = std::move(*rhyme);
  // Without a usable "group" the item stays in group 0.
  if (auto group = keys.Int(Key::group)) item->group = *group;
  return item;
}

// The switch has no default branch, so a compiler can warn when a new ItemType lacks a case. A new
// kind also needs its class in item.h and a builder here.
std::shared_ptr<Item> BuildKind(ItemType kind, Item&& base, const KeyReader& keys) {
  switch (kind) {
    case ItemType::Letter: return Build<LetterItem>(std::move(base), keys);
    case ItemType::Phoneme: return Build<PhonemeItem>(std::move(base), keys);
    case ItemType::Grapheme: return BuildWithPhoneme<GraphemeItem>(std::move(base), keys);
    case ItemType::Word: return BuildWord(std::move(base), keys);
    case ItemType::HighFrequency: return Build<HighFrequencyItem>(std::move(base), keys);
    case ItemType::StartPhoneme: return BuildWithPhoneme<StartPhonemeItem>(std::move(base), keys);
    case ItemType::EndPhoneme: return BuildWithPhoneme<EndPhonemeItem>(std::move(base), keys);
    case ItemType::MiddlePhoneme: return BuildWithPhoneme<MiddlePhonemeItem>(std::move(base), keys);
    case ItemType::StartGrapheme: return BuildStartGrapheme(std::move(base), keys);
    case ItemType::FillWord: return BuildWithOrders<FillWordItem>(std::move(base), keys);
    case ItemType::Sentence: return BuildWithOrders<SentenceItem>(std::move(base), keys);
    case ItemType::Rhyming: return BuildRhyming(std::move(base), keys);
    case ItemType::None: break;
  }
  // Reached for ItemType::None: the result is a plain default item and the common fields already
  // read into base are not used.
  return std::make_shared<Item>();
}

// Reads "id" first so that every warning can name the item.
Item ReadCommonFields(KeyReader& keys, const ItemMediaSource* media) {
  Item item;
  item.matchNumber = kUnmatched;
  if (auto id = keys.String(Key::id)) {
    // Must come before the move on the next line, which may leave the text empty. The reader keeps
    // its own copy.
    keys.SetItemId(*id);
    item.ID = std::move(*id);
  }
  // From here on each field is assigned only when its key has a usable value. Otherwise the
  // defaults of Item hold: isReal true, isAnswer false, level 999.
  if (auto isAnswer = keys.Bool(Key::isAnswer)) item.isAnswer = *isAnswer;
  if (auto levels = keys.Ints(Key::itemLevel)) item.itemLevel = std::move(*levels);
  if (auto isReal = keys.Bool(Key::isReal)) item.isReal = *isReal;
  if (auto text = keys.String(Key::text)) item.text = std::move(*text);
  if (auto audio = keys.String(Key::audioFile); audio && !audio->empty()) {
    // "cat" becomes "cat.wav", the name ItemBank::DownloadItem requests. The key is filled even
    // without a media source, in which case only the clip stays null.
    item.audioKey = std::move(*audio) + ".wav";
    if (media != nullptr) item.audioFile = media->GetAudioWithKey(item.audioKey);
  }
  if (auto image = keys.String(Key::image); image && !image->empty()) {
    // Pictures work the same way: "cat" becomes "cat.png".
    item.imageKey = std::move(*image) + ".png";
    if (media != nullptr) item.image = media->GetSpriteWithKey(item.imageKey);
  }
  if (auto exceptions = keys.Strings(Key::exceptions)) item.exceptions = std::move(*exceptions);
  return item;
}

void WarnNotObject(const json& value) {
  platform::Log::Warning(std::string("Item: expected a JSON object but got ") + value.type_name() +
                         "; default item used");
}

}  // namespace

// Reads the common fields only and ignores "itemType": the result keeps the default type Letter
// whatever the object says. Use ExtractThisItem for a typed item.
Item ItemDecoder::ExtractItem(const json& object, const ItemMediaSource* media) {
  if (!object.is_object()) {
    WarnNotObject(object);
    return Item{};
  }
  KeyReader keys(object);
  return ReadCommonFields(keys, media);
}

// Never returns null, so callers may use the result unchecked. Input without a usable type yields
// a default item.
std::shared_ptr<Item> ItemDecoder::ExtractThisItem(const json& object, const ItemMediaSource* media) {
  if (!object.is_object()) {
    WarnNotObject(object);
    return std::make_shared<Item>();
  }
  KeyReader keys(object);
  // The type is settled before any other key is read, so an item rejected here carries no ID or
  // text either and causes no warnings about its other keys. A missing type is accepted silently;
  // a wrong or unknown one is logged, without the item's id because that has not been read yet.
  const json* typeKey = keys.Find(Key::itemType);
  if (typeKey == nullptr) return std::make_shared<Item>();
  if (!typeKey->is_string()) {
    platform::Log::Warning(std::string("Item: \"itemType\" should be a string but is of type ") +
                           typeKey->type_name() + "; default item used");
    return std::make_shared<Item>();
  }
  const auto& typeText = typeKey->get_ref<const std::string&>();
  const std::optional<ItemType> kind = ParseItemType(typeText);
  if (!kind) {
    platform::Log::Warning("Item: unknown itemType " + Quote(typeText) + "; default item used");
    return std::make_shared<Item>();
  }
  // ReadCommonFields finishes before BuildKind's body starts, so the reader already knows the id
  // and warnings about the kind's own keys can name the item.
  return BuildKind(*kind, ReadCommonFields(keys, media), keys);
}

// The result can be shorter than the input: of 5 entries with one plain number among them, 4
// questions come back in their original order, so an index into the result need not match the
// JSON.
std::vector<LevelQuestion> ItemDecoder::ExtractLevel(const json& level, const ItemMediaSource* media) {
  std::vector<LevelQuestion> questions;
  if (!level.is_array()) {
    platform::Log::Warning(std::string("Level items: expected a JSON array but got ") + level.type_name());
    return questions;
  }
  questions.reserve(level.size());
  std::size_t skipped = 0;
  for (const json& entry : level) {
    if (!entry.is_object()) {
      ++skipped;
      continue;
    }
    LevelQuestion question;
    question.item = ExtractThisItem(entry, media);
    auto options = entry.find("options");
    if (options != entry.end() && !options->is_null()) {
      if (options->is_array()) {
        question.options.reserve(options->size());
        // Every option yields one item, with a default item standing for a malformed one, so
        // options keep their positions and number, unlike the questions themselves.
        for (const json& option : *options) question.options.push_back(ExtractThisItem(option, media));
      } else {
        platform::Log::Warning("Item " + Quote(question.item->ID) + ": \"options\" should be an array but is of type " +
                               options->type_name() + "; no options used");
      }
    }
    questions.push_back(std::move(question));
  }
  // Skipped entries are reported in one line after the loop instead of one line each.
  if (skipped > 0) {
    platform::Log::Warning("Level items: " + std::to_string(skipped) + " entries that are not objects were skipped");
  }
  return questions;
}

std::vector<LevelQuestion> ItemDecoder::ExtractLevel(std::string_view body, const ItemMediaSource* media) {
  // With exceptions off, bad JSON comes back as a discarded value, tested next.
  json level = json::parse(body, nullptr, /*allow_exceptions=*/false);
  if (level.is_discarded()) {
    // Logs the size of the answer, not its text. The caller gets an empty list, just as for a
    // level without questions, so only the log tells the two apart.
    platform::Log::Error("Level items: the answer is not valid JSON (" + std::to_string(body.size()) + " bytes)");
    return {};
  }
  // Valid JSON that is not an array is reported by the other overload.
  return ExtractLevel(level, media);
}

}  // namespace Marblemoor

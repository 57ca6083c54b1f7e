#pragma once
// A learning item and its twelve kinds. Each kind adds only its own fields
// to the common ones.
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "content/item_media.h"
#include "content/item_types.h"

namespace Marblemoor {

inline constexpr int32_t kDefaultItemLevel = 999;
inline constexpr int32_t kUnmatched = -1;

class Item {
 public:
  Item() = default;
  Item(const Item&) = default;
  Item& operator=(const Item&) = default;
  Item(Item&&) = default;
  Item& operator=(Item&&) = default;
  virtual ~Item() = default;

  ItemType type = ItemType::Letter;
  std::string ID;
  std::vector<int32_t> itemLevel{kDefaultItemLevel};
  std::vector<std::string> exceptions;  // kept as sent; the game does not read them
  std::string text;
  // The media the item names ("cat.wav", "cat.png"), empty when it names none.
  std::string audioKey;
  std::string imageKey;
  // Held by the item, so they outlive the asset cache being emptied.
  std::shared_ptr<platform::AudioClip> audioFile;
  std::shared_ptr<platform::Sprite> image;
  bool isReal = true;
  int32_t matchNumber = kUnmatched;  // pair number in matching games
  bool isAnswer = false;

 protected:
  // A kind is built from a decoded base item: every common field is copied
  // and the pair number starts unmatched.
  Item(const Item& base, ItemType kind) : Item(base) {
    type = kind;
    matchNumber = kUnmatched;
  }
  Item(Item&& base, ItemType kind) : Item(std::move(base)) {
    type = kind;
    matchNumber = kUnmatched;
  }
};

template <ItemType Kind>
class ItemOfKind : public Item {
 public:
  static constexpr ItemType kKind = Kind;
  ItemOfKind() { type = Kind; }
  explicit ItemOfKind(const Item& base) : Item(base, Kind) {}
  explicit ItemOfKind(Item&& base) : Item(std::move(base), Kind) {}
};

class LetterItem : public ItemOfKind<ItemType::Letter> {
 public:
  using ItemOfKind::ItemOfKind;
};

class PhonemeItem : public ItemOfKind<ItemType::Phoneme> {
 public:
  using ItemOfKind::ItemOfKind;
};

class GraphemeItem : public ItemOfKind<ItemType::Grapheme> {
 public:
  using ItemOfKind::ItemOfKind;
  std::string phoneme;  // id of its phoneme item
};

class WordItem : public ItemOfKind<ItemType::Word> {
 public:
  using ItemOfKind::ItemOfKind;
  // The word split into letters, graphemes and phonemes, in order.
  std::vector<std::string> letterOrdering;
  std::vector<std::string> graphemeOrdering;
  std::vector<std::string> phonemeOrdering;
};

class HighFrequencyItem : public ItemOfKind<ItemType::HighFrequency> {
 public:
  using ItemOfKind::ItemOfKind;
};

class StartPhonemeItem : public ItemOfKind<ItemType::StartPhoneme> {
 public:
  using ItemOfKind::ItemOfKind;
  std::string phoneme;  // id of the phoneme heard at the start
};

class EndPhonemeItem : public ItemOfKind<ItemType::EndPhoneme> {
 public:
  using ItemOfKind::ItemOfKind;
  std::string phoneme;  // id of the phoneme heard at the end
};

class MiddlePhonemeItem : public ItemOfKind<ItemType::MiddlePhoneme> {
 public:
  using ItemOfKind::ItemOfKind;
  std::string phoneme;  // id of the phoneme heard in the middle
};

class StartGraphemeItem : public ItemOfKind<ItemType::StartGrapheme> {
 public:
  using ItemOfKind::ItemOfKind;
  std::string grapheme;  // id of the grapheme written at the start
};

class FillWordItem : public ItemOfKind<ItemType::FillWord> {
 public:
  using ItemOfKind::ItemOfKind;
  std::string wordOrdering;
  std::vector<std::string> answerOrdering;
};

class SentenceItem : public ItemOfKind<ItemType::Sentence> {
 public:
  using ItemOfKind::ItemOfKind;
  std::string wordOrdering;
  std::vector<std::string> answerOrdering;
};

class RhymingItem : public ItemOfKind<ItemType::Rhyming> {
 public:
  using ItemOfKind::ItemOfKind;
  std::string rhyme;
  int32_t group = 0;  // the rhyme group GetRhymingItems gathers
};

// The item as its kind class, or null when it is of another kind (or a plain
// item decoded from an unknown kind).
template <class Kind>
std::shared_ptr<Kind> ItemAs(const std::shared_ptr<Item>& item) {
  return std::dynamic_pointer_cast<Kind>(item);
}

}  // namespace Marblemoor

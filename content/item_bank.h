#pragma once
// The item bank: starts the download of every picture and sound a level's
// items name and tells when all of them are in (the gate every mini-game
// waits on, with the loading screen's waiting text and bar), decodes item
// JSON into typed items with their cached media, and keeps the lookup
// tables of stored items with their relation queries.
//
// A mini-game: fetch the level's array, DownloadLevelAssets(array), poll
// DownloadsComplete() every 0.1 s until it is true, then ExtractThisItem on
// each question entry and on each of its "options".
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "content/item.h"
#include "content/item_tables.h"
#include "platform/audio_clip.h"
#include "platform/image.h"
#include "shell/class_singleton.h"

namespace Marblemoor {

class S3;

class ItemBank : public Lumora::UI::ClassSingleton<ItemBank> {
 public:
  // The built-in media tables were loaded (once per process).
  static inline bool initialized = false;
  static inline std::map<std::string, std::shared_ptr<platform::AudioClip>> itemAudio;
  static inline std::map<std::string, std::shared_ptr<platform::Sprite>> itemSprites;

  // The asset cache of the current level (the one on "TopBar").
  platform::Ref<S3> s3;
  // Files requested for the current level; the values are always true.
  int32_t totalS3ItemsToGet = 0;
  std::map<std::string, bool> audioRequests;
  std::map<std::string, bool> spriteRequests;
  // The last file names requested.
  std::string audioFile;
  std::string spriteFile;

  static ItemBank* GetInstance() { return getInstance(); }

  // Once per process: loads every clip of the built-in folder "Audio" and
  // every picture of "Sprites", by asset name.
  void InitializeItemBank();
  // Resets the request lists, empties the asset cache and requests every
  // picture and sound the level's entries and their "options" name.
  void DownloadLevelAssets(const nlohmann::json& level);
  // Requests the item's sound and picture unless already requested.
  void DownloadItem(const nlohmann::json& item);
  // True when every requested file is cached; updates the waiting text and
  // the loading bar while the network is verified.
  bool DownloadsComplete();
  // Files requested and not yet cached.
  int MissingDownloads() const;

  // Decodes one item object with the media in the cache now.
  std::shared_ptr<Item> ExtractThisItem(const nlohmann::json& object) const;
  // Decodes the items not stored yet and files them in the lookup tables.
  void StoreLoadedItems(const nlohmann::json& items);

  std::shared_ptr<Item> GetItem(std::string_view id) const { return tables_.GetItem(id); }
  ItemList<Item> GetItems(ItemType kind, Nonsense nonsense) const { return tables_.GetItems(kind, nonsense); }
  std::optional<ItemList<GraphemeItem>> GetMatchingGraphemes(const Item& phoneme) const {
    return tables_.GetMatchingGraphemes(phoneme);
  }
  std::shared_ptr<GraphemeItem> GetMatchingGraphemes(const Item& phoneme, int32_t level) const {
    return tables_.GetMatchingGraphemes(phoneme, level);
  }
  std::optional<ItemList<StartGraphemeItem>> GetStartGraphemeItems(const Item& grapheme) const {
    return tables_.GetStartGraphemeItems(grapheme);
  }
  std::optional<ItemList<StartPhonemeItem>> GetStartPhonemeItems(const Item& phoneme) const {
    return tables_.GetStartPhonemeItems(phoneme);
  }
  std::optional<ItemList<EndPhonemeItem>> GetEndPhonemeItems(const Item& phoneme) const {
    return tables_.GetEndPhonemeItems(phoneme);
  }
  std::optional<ItemList<MiddlePhonemeItem>> GetMiddlePhonemeItems(const Item& phoneme) const {
    return tables_.GetMiddlePhonemeItems(phoneme);
  }
  std::optional<ItemList<RhymingItem>> GetRhymingItems(int32_t group) const { return tables_.GetRhymingItems(group); }

  const ItemTables& tables() const { return tables_; }

  // The waiting text for a number of missing files ("" for none).
  static std::string WaitingText(int missing);
  // For tests: forget the built-in media tables.
  static void ResetBuiltInMedia();

 private:
  // The asset cache to read: the level's, else the registered one.
  const S3* Cache() const;
  S3* FindCache() const;

  ItemTables tables_;
};

}  // namespace Marblemoor

/*
 * Requests the files a level names, reports when they have all reached the asset cache, and passes
 * that cache to the decoder and lookup tables. DownloadLevelAssets resets the request lists and
 * fills them again through DownloadItem; DownloadsComplete then compares those lists with the
 * cache on each poll. Items take their media from the cache at the moment they are decoded, so
 * decode after the downloads are complete.
 */
#include "content/item_bank.h"

#include "content/item_decoder.h"
#include "content/s3.h"
#include "platform/json_text.h"
#include "platform/engine.h"
#include "platform/log.h"
#include "platform/resources.h"
#include "shell/reachability_setup.h"
#include "shell/ui_controller.h"
#include "shell/ui_route_controller.h"

namespace Marblemoor {

namespace {

// Does nothing when there is no route controller, so the bank also works without the loading
// screen.
void SetLoadingText(const std::string& text) {
  if (auto* routes = Lumora::UI::UIRouteController::getInstance()) routes->SetLoadingText(text);
}

// "Audio/cat" -> "cat".
std::string AssetName(const std::string& path) {
  const size_t slash = path.find_last_of('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// A non-empty text under the key, or none.
std::optional<std::string> FileKey(const nlohmann::json& object, const char* key) {
  auto it = object.find(key);
  if (it == object.end() || !it->is_string()) return std::nullopt;
  std::string text = it->get<std::string>();
  if (text.empty()) return std::nullopt;
  return text;
}

}  // namespace

void ItemBank::ResetBuiltInMedia() {
  initialized = false;
  itemAudio.clear();
  itemSprites.clear();
}

// The flag and both tables are static, so a second bank in the same process loads nothing again.
// The tables are keyed by the last part of the path: if two folders hold a "cat", the one listed
// later replaces the earlier.
void ItemBank::InitializeItemBank() {
  if (initialized) {
    SetLoadingText("Already Initialized");
    return;
  }
  SetLoadingText("Initializing Item Bank");
  initialized = true;
  for (const std::string& path : platform::Resources::List("Audio", platform::ResourceKind::Audio)) {
    const std::string name = AssetName(path);
    platform::Log::Info("***AUDIO LOAD*** " + name);
    // A clip that fails to load leaves no entry, so a name found in the table has a clip.
    if (auto clip = platform::LoadAudioResource(path)) itemAudio[name] = std::move(clip);
  }
  for (const std::string& path : platform::Resources::List("Sprites", platform::ResourceKind::Picture)) {
    const std::string name = AssetName(path);
    platform::Log::Info("***SPRITE LOAD*** " + name);
    if (auto sprite = platform::LoadSpriteResource(path)) itemSprites[name] = std::move(sprite);
  }
  SetLoadingText("Done Initializing Item Bank");
}

// Prefers the cache on "TopBar" and falls back to the registered one, which may be null.
S3* ItemBank::FindCache() const {
  if (platform::Object* topBar = engine().FindByName("TopBar"))
    if (S3* cache = topBar->GetComponent<S3>()) return cache;
  return S3::GetInstance();
}

const S3* ItemBank::Cache() const { return s3 ? s3.get() : S3::GetInstance(); }

void ItemBank::DownloadLevelAssets(const nlohmann::json& level) {
  // Cleared before the early returns below, so a level without a cache or with malformed data has
  // nothing outstanding and DownloadsComplete returns true instead of holding the game forever.
  totalS3ItemsToGet = 0;
  audioRequests.clear();
  spriteRequests.clear();
  platform::Log::Info("***LEVEL DATA***");
  platform::Log::Info(platform::JsonForLog(level));
  platform::Log::Info("***LEVEL DOWNLOAD START***");

  s3 = platform::MakeRef(FindCache());
  if (S3* cache = s3.get()) {
    cache->BeginLevel();
    // Emptied before any request of this level: a leftover entry of the same name would count as
    // already downloaded. Items decoded earlier keep their media through their own shared
    // pointers.
    cache->spriteDictionary.clear();
    platform::Log::Info("Sprite Clear");
    cache->audioDictionary.clear();
    platform::Log::Info("Audio Clear");
  } else {
    platform::Log::Error("There is no asset cache (on \"TopBar\"): the level's pictures and sounds are not downloaded");
    return;
  }
  if (!level.is_array()) {
    platform::Log::Warning(std::string("The level's items are not a JSON array but ") + level.type_name() +
                           "; nothing is downloaded");
    return;
  }
  // Options are followed one level deep; options inside an option are not requested.
  for (const nlohmann::json& entry : level) {
    DownloadItem(entry);
    if (!entry.is_object()) continue;
    auto options = entry.find("options");
    if (options == entry.end()) continue;
    if (options->is_array()) {
      for (const nlohmann::json& option : *options) DownloadItem(option);
    } else if (options->is_object()) {
      DownloadItem(*options);  // a single option as a one-element list
    }
  }
}

void ItemBank::DownloadItem(const nlohmann::json& item) {
  if (!item.is_object()) return;
  // Looks the cache up itself, so it can be called without DownloadLevelAssets before it.
  if (!s3) s3 = platform::MakeRef(FindCache());
  S3* cache = s3.get();
  if (!cache) return;  // nothing requested, so nothing to wait for
  if (auto audio = FileKey(item, "audioFile")) {
    // Must be the same name that ItemDecoder builds for audioKey, or the decoded item would look
    // for its sound under a different name than the one requested.
    const std::string name = *audio + ".wav";
    audioFile = name;
    // Each file is requested and counted once per level: if three entries name "cat", the total
    // rises by 1. audioFile is set even for a repeat.
    if (!audioRequests.contains(name)) {
      audioRequests[name] = true;
      ++totalS3ItemsToGet;
      cache->GetAudio(name);
    }
  }
  if (auto image = FileKey(item, "image")) {
    const std::string name = *image + ".png";
    spriteFile = name;
    if (spriteRequests.contains(name)) {
      platform::Log::Info(name + " is already on request list... ");
      return;
    }
    spriteRequests[name] = true;
    ++totalS3ItemsToGet;
    cache->GetSprite(name);
  }
}

// Counts names absent from the cache instead of counting arrivals, so any entry under the name
// ends the wait for it. Without a cache every requested file is missing.
int ItemBank::MissingDownloads() const {
  const S3* cache = s3.get();
  int missing = 0;
  for (const auto& [name, requested] : audioRequests)
    if (!cache || !cache->audioDictionary.contains(name)) ++missing;
  for (const auto& [name, requested] : spriteRequests)
    if (!cache || !cache->spriteDictionary.contains(name)) ++missing;
  return missing;
}

std::string ItemBank::WaitingText(int missing) {
  if (missing <= 0) return {};
  return "Waiting for " + std::to_string(missing) + (missing == 1 ? " item to download..." : " items to download...");
}

// Meant to be polled. The result depends only on the cache; the network status decides just
// whether the text and bar are refreshed.
bool ItemBank::DownloadsComplete() {
  const int missing = MissingDownloads();
  if (Lumora::UI::CurrentNetworkStatus() == platform::ReachabilityStatus::NetVerified) {
    if (auto* ui = Lumora::UI::UIController::getInstance()) {
      // With nothing missing the text is empty, which clears the last waiting message.
      if (ui->remainingText) ui->remainingText->text = WaitingText(missing);
      // Nothing requested counts as all in (and hides the bar).
      const float fill = totalS3ItemsToGet > 0
                             ? static_cast<float>(totalS3ItemsToGet - missing) / static_cast<float>(totalS3ItemsToGet)
                             : 1.0f;
      // With 8 files requested and 2 missing the bar gets 6 / 8 = 0.75.
      ui->UpdateLoadingBar(fill);
    }
  }
  return missing == 0;
}

std::shared_ptr<Item> ItemBank::ExtractThisItem(const nlohmann::json& object) const {
  return ItemDecoder::ExtractThisItem(object, Cache());
}

void ItemBank::StoreLoadedItems(const nlohmann::json& items) { tables_.StoreLoadedItems(items, Cache()); }

}  // namespace Marblemoor

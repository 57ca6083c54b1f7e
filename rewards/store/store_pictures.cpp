/*
 * Finds the picture for an item, from the built-in resources or by download. Fetch answers from
 * the sprite cache on the top bar when it can; otherwise the button joins a waiting list, so that
 * one request serves all buttons wanting the same name. When the answer comes, Hand redraws each
 * waiting button from its own record. Buttons are held as Refs because a grid rebuild can destroy
 * them while the download runs.
 */
#include "rewards/store/store_pictures.h"

#include <map>
#include <vector>

#include "content/s3.h"
#include "platform/http.h"
#include "platform/log.h"
#include "rewards/store/item_button.h"
#include "rewards/store/item_screen_controller.h"

namespace Marblemoor {

using namespace platform;

namespace {

// Downloads under way: file name -> the buttons waiting for it. Kept for
// one engine; a new engine (a new run in tests) starts afresh.
struct Pending {
  Engine* engine = nullptr;
  std::map<std::string, std::vector<Ref<ItemButton>>> waiting;
};

Pending& PendingFor(Engine& engine) {
  static Pending pending;
  if (pending.engine != &engine) pending = Pending{&engine, {}};
  return pending;
}

S3* CacheOf(Engine& engine) {
  Object* topBar = engine.FindByName("TopBar");
  return topBar ? topBar->GetComponent<S3>() : nullptr;
}

// Runs for failed downloads too; without a sprite the redraw keeps the image hidden.
void Hand(ItemButton* button, S3* cache, const std::string& name) {
  if (!button) return;
  auto sprite = cache ? cache->GetSpriteWithKey(name) : nullptr;
  button->SetButton(button->itemJSON, sprite);
  // The item view opened before the picture came: it shows it now.
  ItemScreenController* screen = button->screenController.get();
  ItemButton* card = screen ? screen->itemCard.get() : nullptr;
  // The card is touched only if it is another button, shows the same item and still has no
  // picture. Without the id test, a late picture could land on a different item opened meanwhile.
  if (sprite && card && card != button && card->id == button->id && !card->itemSprite)
    card->SetButton(card->itemJSON, sprite);
}

}  // namespace

std::shared_ptr<const Sprite> StorePictures::BuiltIn(const std::string& imgSrc, bool book) {
  if (!book) return LoadSpriteResource(imgSrc, 512);
  // A book's own cover is tried first, then the shared one.
  if (auto cover = LoadSpriteResource("Books/" + imgSrc, 512)) return cover;
  return LoadSpriteResource("Books/cover", 512);
}

void StorePictures::Fetch(Engine& engine, const std::string& name, Ref<ItemButton> button) {
  S3* cache = CacheOf(engine);
  if (!cache) {
    Log::Warning(name + " error -> no asset cache on \"TopBar\"");
    return;
  }
  if (cache->spriteDictionary.contains(name)) {
    Hand(button.get(), cache, name);
    return;
  }
  Pending& pending = PendingFor(engine);
  // Only the call that creates the entry sends a request: three buttons asking for one name give
  // three waiters and one download.
  auto [entry, first] = pending.waiting.try_emplace(name);
  entry->second.push_back(std::move(button));
  if (!first) return;
  Http* http = engine.http();
  if (!http) {
    Log::Warning(name + " error -> no transport");
    // Without this, later calls would find the entry and wait for a request that was not sent.
    pending.waiting.erase(name);
    return;
  }
  HttpRequest request;
  request.url = S3::CdnSpriteAssetUrl(S3::EncodeFileName(name) + "?v=3");
  Engine* owner = &engine;
  http->Send(std::move(request), [owner, name](const HttpResponse& response) {
    Pending& p = PendingFor(*owner);
    std::vector<Ref<ItemButton>> waiters;
    // The list is moved out and erased before any button is handed its picture, so a later Fetch
    // of a failed name starts a new download.
    if (auto it = p.waiting.find(name); it != p.waiting.end()) {
      waiters = std::move(it->second);
      p.waiting.erase(it);
    }
    // The cache is looked up again, since the top bar may have changed since the request was sent.
    S3* s3 = CacheOf(*owner);
    std::string error = response.error;
    if (error.empty() && (response.status < 200 || response.status >= 300))
      error = "status " + std::to_string(response.status);
    if (error.empty() && response.body.empty()) error = "no bytes";
    if (error.empty()) {
      // Only a decoded picture enters the cache, and it does so before the loop below, where Hand
      // reads it back by name.
      auto image = DecodeImage(response.body, name);
      if (!image) error = "the picture does not decode";
      else if (s3) s3->spriteDictionary[name] = std::move(image);
    }
    if (!error.empty()) Log::Warning(name + " error -> " + error);
    for (auto& w : waiters) Hand(w.get(), s3, name);
  });
}

}  // namespace Marblemoor

/*
 * Loads monster icons and per-world monster rigs from asset bundles and answers which content
 * version applies. Start registers the running manager, sizes the per-world slots and begins the
 * icon load; every load passes through StartLoad, which hands the finished bundle to a member
 * handler on a later frame. The handlers build a complete new object before storing its shared
 * pointer, so a pointer a caller took earlier keeps its old contents.
 */
#include "content/asset_manager.h"

#include <algorithm>
#include <exception>
#include <limits>

#include "platform/log.h"
#include "shell/config.h"

namespace Marblemoor {

namespace {

// Gives an empty text when node is not an object, the key is missing or its value is not a string,
// so a malformed bundle entry does not raise a JSON exception in the handlers.
std::string Text(const nlohmann::json& node, const char* key) {
  if (!node.is_object()) return {};
  auto it = node.find(key);
  return it != node.end() && it->is_string() ? it->get<std::string>() : std::string();
}

}  // namespace

void AssetManager::Start() {
  platform::Log::Info("AssetManager.Start()");
  platform::Log::Info("AssetManager 1");
  // Until this line runs, GetAudioVersion and GetSpriteVersion find no manager here and answer 1.
  instance = SelfRef();
  platform::Log::Info("AssetManager 2");
  // assign resets every loaded flag, while the rigs below are only resized when there are too few
  // slots, so rigs already present stay.
  animationCollection.loaded.assign(kWorlds, false);
  if (animationCollection.monsterAnims.size() < static_cast<size_t>(kWorlds))
    animationCollection.monsterAnims.resize(kWorlds);
  platform::Log::Info("AssetManager 3");
  LoadWorldSprites();
  platform::Log::Info("AssetManager 4");
  // Versions set before Start take precedence over the configuration. A configuration entry that
  // is not an object is ignored, which leaves every version at 1.
  if (!assetVersions) {
    if (auto* config = Lumora::UI::Config::getInstance(); config && config->config.is_object()) {
      auto it = config->config.find("assetVersions");
      if (it != config->config.end() && it->is_object()) assetVersions = *it;
    }
  }
}

int AssetManager::VersionOf(const std::string& key) const {
  if (!assetVersions || !assetVersions->is_object()) return 1;
  auto it = assetVersions->find(key);
  if (it == assetVersions->end() || !it->is_number_integer()) return 1;
  // Read as 64 bits so that the range test comes before narrowing: 3000000000 is above the int
  // maximum of 2147483647 and gives 1 instead of a wrapped number. A fraction or a text such as
  // "7" has already given 1 above.
  const auto value = it->get<int64_t>();
  if (value < std::numeric_limits<int>::min() || value > std::numeric_limits<int>::max()) return 1;
  return static_cast<int>(value);
}

int AssetManager::GetAudioVersion() {
  const AssetManager* manager = GetInstance();
  return manager ? manager->VersionOf(manager->audioVersionKey) : 1;
}

int AssetManager::GetSpriteVersion() {
  const AssetManager* manager = GetInstance();
  return manager ? manager->VersionOf(manager->spriteVersionKey) : 1;
}

int AssetManager::loadsInFlight() const {
  // Handles of finished loads stay in loads_ until the next StartLoad, so the size of the list
  // would count too many.
  return static_cast<int>(std::count_if(loads_.begin(), loads_.end(), [](const auto& r) { return r.Running(); }));
}

void AssetManager::StartLoad(const std::string& bundle,
                             void (AssetManager::*loaded)(const std::shared_ptr<const AssetBundle>&)) {
  // Finished handles are dropped here, which keeps the list from growing with every world visited.
  std::erase_if(loads_, [](const auto& r) { return !r.Running(); });
  try {
    platform::Ref<AssetManager> self = SelfRef();
    auto ref = LoadAssetBundleAsync(*this, bundle, [self, loaded](std::shared_ptr<const AssetBundle> result) {
      // The reference is resolved when the bundle arrives, not when the load starts, and the
      // handler is skipped if it then yields no manager. The result may be null, which both
      // handlers check.
      if (AssetManager* manager = self.get()) (manager->*loaded)(result);
    });
    loads_.push_back(std::move(ref));
  } catch (const std::exception& e) {
    // A load that cannot be started is only logged, so Start and LoadWorldAnimations carry on.
    platform::Log::Exception(std::string("Handled Exception ") + e.what(), "");
  }
}

void AssetManager::LoadWorldSprites() { StartLoad("MonsterCollection", &AssetManager::MonsterCollectionLoaded); }

void AssetManager::LoadWorldAnimations(int32_t worldId) {
  // Set before the load starts because WorldAnimsLoaded picks its slot from it. The number is not
  // checked here; one outside 1 to kWorlds is turned away when its bundle arrives.
  worldCurrenltyLoading = worldId;
  StartLoad("WorldAnims (" + std::to_string(worldId) + ")", &AssetManager::WorldAnimsLoaded);
}

std::shared_ptr<const MonsterAnim> AssetManager::GetWorldAnims(int32_t worldId) const {
  const auto& anims = animationCollection.monsterAnims;
  // Worlds count from 1 and slots from 0: with 25 slots, world 1 reads index 0 and world 25 index
  // 24, while 0 and 26 give null.
  if (worldId < 1 || static_cast<size_t>(worldId) > anims.size()) return nullptr;
  return anims[static_cast<size_t>(worldId) - 1];
}

void AssetManager::MonsterCollectionLoaded(const std::shared_ptr<const AssetBundle>& bundle) {
  // A failed load leaves the earlier collection in place and does not call monsterIconsLoaded.
  if (!bundle) return;
  auto collection = std::make_shared<MonsterCollection>();
  const auto& contents = bundle->description.value("contents", nlohmann::json::object());
  if (auto icons = contents.find("monsterIcons"); icons != contents.end() && icons->is_array()) {
    for (const auto& entry : *icons) {
      // Every array entry adds one icon set, even when its pictures are null, so positions in
      // monsterIcons match those in the bundle.
      collection->monsterIcons.push_back({bundle->Picture(Text(entry, "Happy")), bundle->Picture(Text(entry, "Neutral")),
                                          bundle->Picture(Text(entry, "Sad"))});
    }
  }
  monsterCollection = collection;
  // Called after the collection is stored, so a listener that reads monsterCollection sees the new
  // one.
  if (monsterIconsLoaded) monsterIconsLoaded(*collection);
}

void AssetManager::WorldAnimsLoaded(const std::shared_ptr<const AssetBundle>& bundle) {
  if (!bundle) return;
  // The slot is the world loading now, which a later load may have changed.
  const int32_t world = worldCurrenltyLoading;
  if (world < 1 || world > kWorlds) {
    platform::Log::Warning("The character bundle \"" + bundle->name + "\" arrived while world " +
                           std::to_string(world) + " was loading, which has no slot; it is dropped");
    return;
  }
  auto set = std::make_shared<MonsterAnimationSet>();
  const auto& contents = bundle->description.value("contents", nlohmann::json::object());
  if (contents.is_object()) {
    // A pose whose value is not a string gets no entry, while a pose whose picture is missing gets
    // an entry holding null.
    for (const auto& [pose, path] : contents.items())
      if (path.is_string()) set->poses[pose] = bundle->Picture(path.get<std::string>());
  }
  auto anim = std::make_shared<MonsterAnim>();
  anim->monsterName = Text(bundle->description, "monsterName");
  anim->monsterAnim = std::move(set);
  auto& collection = animationCollection;
  // Both vectors are public and may be shorter than Start left them, so their sizes are checked
  // again before indexing.
  if (collection.monsterAnims.size() < static_cast<size_t>(kWorlds)) collection.monsterAnims.resize(kWorlds);
  if (collection.loaded.size() < static_cast<size_t>(kWorlds)) collection.loaded.resize(kWorlds, false);
  collection.monsterAnims[static_cast<size_t>(world) - 1] = std::move(anim);
  collection.loaded[static_cast<size_t>(world) - 1] = true;
}

}  // namespace Marblemoor

#pragma once
// The asset manager: loads the world monsters' art from the packaged asset
// bundles ("MonsterCollection", and "WorldAnims (N)" for world N) in the
// background, and holds the content versions that the content host's
// addresses carry.
//
// World rigs are stored in the slot of worldCurrenltyLoading when their
// bundle arrives, and a later LoadWorldAnimations changes that value: start
// one world's load at a time.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "content/asset_bundle.h"
#include "content/monster_collection.h"
#include "platform/object.h"

namespace Marblemoor {

class AssetManager : public platform::ComponentOf<AssetManager> {
 public:
  static constexpr int kWorlds = 25;

  // The running asset manager (registered in its start step).
  static inline platform::Ref<AssetManager> instance;
  // The world whose character bundle is being loaded.
  static inline int32_t worldCurrenltyLoading = 0;
  // Called when the monster collection has loaded (world select takes its
  // monster icons as its world icons).
  static inline std::function<void(const MonsterCollection&)> monsterIconsLoaded;

  AnimationCollection animationCollection;
  std::shared_ptr<const MonsterCollection> monsterCollection;
  // {"spriteVersion": N, "audioVersion": N}, or nothing. Taken at start
  // from the configuration's "assetVersions" object when it has one.
  std::optional<nlohmann::json> assetVersions;
  std::string spriteVersionKey = "spriteVersion";
  std::string audioVersionKey = "audioVersion";

  static AssetManager* GetInstance() { return instance.get(); }

  // The running manager's versions: the whole number under the key, 1
  // without a manager, without assetVersions or without the key.
  static int GetAudioVersion();
  static int GetSpriteVersion();
  int VersionOf(const std::string& key) const;

  // Starts loading the bundle "MonsterCollection" in the background.
  void LoadWorldSprites();
  // Starts loading the bundle "WorldAnims (ID)" in the background.
  void LoadWorldAnimations(int32_t worldId);
  // The world's rig, or null until its bundle has loaded.
  std::shared_ptr<const MonsterAnim> GetWorldAnims(int32_t worldId) const;

  // Bundle loads still in flight.
  int loadsInFlight() const;

 protected:
  void Start() override;

 private:
  void MonsterCollectionLoaded(const std::shared_ptr<const AssetBundle>& bundle);
  void WorldAnimsLoaded(const std::shared_ptr<const AssetBundle>& bundle);
  void StartLoad(const std::string& bundle, void (AssetManager::*loaded)(const std::shared_ptr<const AssetBundle>&));

  std::vector<platform::RoutineRef> loads_;
};

}  // namespace Marblemoor

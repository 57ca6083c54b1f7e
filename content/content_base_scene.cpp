/*
 * Attaches the asset cache, item bank and asset manager to the base scene, and only logs an error
 * when no engine is running.
 */
#include "content/content_base_scene.h"

#include "content/asset_manager.h"
#include "content/item_bank.h"
#include "content/s3.h"
#include "platform/engine.h"
#include "platform/log.h"

namespace Marblemoor {

void AddContentToBaseScene(platform::Scene& scene) {
  platform::Engine* engine = platform::Engine::Current();
  if (!engine) {
    platform::Log::Error("The learning-content services need a running engine");
    return;
  }
  // An existing object is reused so that the cache sits where ItemBank::FindCache looks first, on
  // the object named "TopBar".
  platform::Object* topBar = scene.FindRoot("TopBar");
  if (!topBar) topBar = engine->CreateObjectIn(scene, "TopBar");
  topBar->AddComponent<S3>();
  engine->CreateObjectIn(scene, "ItemBank")->AddComponent<ItemBank>();
  engine->CreateObjectIn(scene, "AssetManager")->AddComponent<AssetManager>();
}

}  // namespace Marblemoor

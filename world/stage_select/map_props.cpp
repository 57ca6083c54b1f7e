#include "world/stage_select/map_props.h"

#include <algorithm>

#include "audio/characters/character_view.h"
#include "platform/animator.h"
#include "rewards/top_bar.h"
#include "shell/widgets.h"
#include "world/stage_select/stage_button.h"
#include "world/stage_select/world_map.h"

namespace Marblemoor {

using namespace platform;

void MapProps::Start() {
  if (Object* v = jarView.get()) v->SetActive(WorldBuilder::theme == "cave");
  if (Object* j = jar.get())
    if (auto* a = j->GetComponent<Animator>()) a->SetBool("Glow", WorldBuilder::theme == "cave");
}

void MapProps::LateUpdate() {
  // The jar stands beside the world's name; the longer world-unlocked
  // alert takes that room while it runs.
  if (Object* v = jarView.get()) {
    TopBar* bar = TopBar::instance.get();
    const bool alert = bar && bar->alertText && bar->alertText->object().activeSelf();
    const bool wanted = WorldBuilder::theme == "cave" && !alert;
    if (v->activeSelf() != wanted) v->SetActive(wanted);
  }
  if (placedAt_ < 0) {
    StageMap::WorldBuilder* map = StageMap::WorldBuilder::instance.get();
    if (!map || !map->worldIsParsed || map->dictionaryStageButtons.empty()) return;
    auto it = map->dictionaryStageButtons.find(WorldBuilder::mostRecentStage);
    if (it == map->dictionaryStageButtons.end() || !it->second) it = map->dictionaryStageButtons.find("1");
    if (it == map->dictionaryStageButtons.end() || !it->second) return;
    placedAt_ = engine().time();
    StageButton* b = it->second.get();
    Object* m = marker.get();
    if (!m || !b->rect) return;
    // Over the button's top edge, moving with the map.
    const float side = b->rect->sizeDelta.x;
    Object* box = Lumora::UI::MakeBox(&b->object(), "positionMarker", {0.5f, 1}, {0, side * 0.4f}, {side, side});
    // It stands up to 0.9 of a side above the button: the button's promise
    // to the painter (its parts within a margin) grows to cover it.
    if (b->rect->childrenInside >= 0) b->rect->childrenInside = std::max(b->rect->childrenInside, side * 0.9f);
    auto* view = box->AddComponent<CharacterView>();
    view->subject = marker;
    view->worldHeight = 3.1f;
    view->raycastTarget = false;
    marked_ = b->object().SelfRef();
    return;
  }
  if (resting_ || engine().time() - placedAt_ < restAfter) return;
  resting_ = true;
  // At rest: the marker stands still, the jar stays dark until tapped.
  if (Object* m = marker.get())
    if (auto* a = m->GetComponent<Animator>()) a->SetEnabled(false);
  if (Object* j = jar.get())
    if (auto* a = j->GetComponent<Animator>()) a->SetBool("Glow", false);
}

}  // namespace Marblemoor

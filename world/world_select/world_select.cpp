/*
 * Drives world select from waiting progress to a finished list of buttons. Update first lets
 * ProgressRetry send stored progress, then requests the worlds once the network is verified and
 * the icons are there. The answer goes to WorldBank, which calls back through the hooks set in
 * Awake to build the buttons. ShowThisWorld then scrolls, plays the opening animation and offers
 * the placement test. Flags that must outlast the screen live in WorldSelectState and
 * ProgressRetry.
 */
#include "world/world_select/world_select.h"

#include <algorithm>

#include "content/asset_manager.h"
#include "content/item_bank.h"
#include "game/game_utils.h"
#include "platform/log.h"
#include "platform/prefs.h"
#include "platform/reachability.h"
#include "rewards/top_bar.h"
#include "service/content_apis.h"
#include "service/player.h"
#include "shell/reachability_setup.h"
#include "shell/ui_controller.h"
#include "shell/ui_route_controller.h"
#include "world/world_builder.h"

namespace Marblemoor {

using namespace platform;
using Lumora::API::HttpStatusCode;
using Lumora::API::Player;

namespace {
void Reverify() {
  if (Reachability* r = Reachability::Current()) r->forceReverification();
}
void LoadingText(const std::string& text) {
  if (auto* routes = Lumora::UI::UIRouteController::getInstance()) routes->SetLoadingText(text);
}
// Worlds count from 1 and the icon list from 0, so world 3 uses entry 2. A world outside the list,
// or an entry without a picture, falls through to the built-in one.
BundlePicture Icon(int32_t world, const std::string& monster, const char* pose) {
  const auto& icons = WorldSelectState::worldIcons;
  if (icons && world >= 1 && static_cast<size_t>(world) <= icons->monsterIcons.size()) {
    const MonsterConfig& set = icons->monsterIcons[static_cast<size_t>(world - 1)];
    BundlePicture p = std::string(pose) == "Happy" ? set.Happy : std::string(pose) == "Sad" ? set.Sad : set.Neutral;
    if (p) return p;
  }
  // Without the bundle's icon, the built-in picture of the monster.
  std::string leaf = pose;
  // The built-in files have lower-case names, so "Happy" is looked up as "happy".
  std::transform(leaf.begin(), leaf.end(), leaf.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return monster.empty() ? nullptr : LoadSpriteResource("ThemeArt/Monsters/" + monster + "/" + leaf, 512);
}
}  // namespace

void WorldSelect::Awake() {
  // Only the instance that registers sets the hooks. They ask for the current instance when called
  // and hold no pointer to this one.
  if (!Register()) return;
  WorldBank::onWorldsParsed = [] {
    if (WorldSelect* s = getInstance()) s->worldsAreParsed = true;
  };
  WorldBank::onWorldsMade = [](const WorldMap& worlds) {
    if (WorldSelect* s = getInstance()) s->CreateAndPopulateButtons(worlds);
  };
}

void WorldSelect::OnDestroy() {
  // Another instance being destroyed must not disconnect the registered one.
  if (getInstance() == this) {
    WorldBank::onWorldsParsed = nullptr;
    WorldBank::onWorldsMade = nullptr;
  }
}

void WorldSelect::Start() {
  LoadingText("Starting World Select");
  if (AudioController::getInstance() && instrumentalTheme) {
    LoadingText("Playing Background");
    AudioController::PlayBackground(instrumentalTheme);
  }
  if (!worldIcons) {
    LoadingText("Loading World Sprites");
    if (AssetManager* assets = AssetManager::GetInstance()) {
      if (assets->monsterCollection) worldIcons = assets->monsterCollection;
      else assets->LoadWorldSprites();
    }
    LoadingText("Loaded World Sprites");
  }
  // True means that a request is still owed, not that one is running; Update clears it when it
  // sends.
  callingWorldAPI = true;
  Reverify();
  WorldBuilder::mostRecentStage = "1";
  TopBar::SetTopBarTitle("World Select");
  if (Scene* own = object().scene()) engine().SetActiveScene(own);
  if (ItemBank* bank = ItemBank::GetInstance()) bank->InitializeItemBank();
}

void WorldSelect::Update() {
  Preferences& prefs = engine().prefs();
  // Progress still waiting to be sent goes first (ProgressRetry loads the
  // stored queue, then sends it once the network is verified).
  if (prefs.HasKey(Player::kUnsentProgressKey) && !sendingStageProgress) {
    Lumora::API::ProgressRetry::Step();
    return;
  }
  const ReachabilityStatus status = Lumora::UI::CurrentNetworkStatus();
  const bool pending = status == ReachabilityStatus::PendingVerification;
  // Progress is ready to go but not yet sent. Without a verified network this falls through to the
  // connection test at the end.
  if (sendingStageProgress && !waitingForSendResponse) {
    if (status == ReachabilityStatus::NetVerified) {
      Lumora::API::ProgressRetry::Step();
      return;
    }
  } else {
    // Stops when the worlds are in, while a send awaits its response, or until the icons have
    // loaded.
    if (worldsAreParsed || sendingStageProgress || !worldIcons) return;
    if (callingWorldAPI) {
      if (pending) return;
      if (status == ReachabilityStatus::NetVerified) {
        // Cleared before the call so that the next frames do not send the request again.
        callingWorldAPI = false;
        // The answer may come after this screen is gone; the Ref then gives null and the answer is
        // dropped.
        Ref<WorldSelect> self = MakeRef(this);
        Lumora::API::WorldAPI::GetWorlds([self](HttpStatusCode code, nlohmann::json worlds) {
          if (WorldSelect* s = self.get()) s->WorldsAnswer(static_cast<int>(code), worlds);
        });
      } else {
        GameUtils::TestConnection();
      }
      return;
    }
  }
  // Reached while progress waits for a verified network, or while the worlds request is
  // unanswered.
  if (!pending) GameUtils::TestConnection();
}

void WorldSelect::WorldsAnswer(int status, const nlohmann::json& worlds) {
  Log::Info("Got Worlds");
  if (status == 200) {
    Log::Info("Make Worlds");
    WorldBank::MakeWorlds(worlds);
    Log::Info("Made Worlds");
    return;
  }
  // A status other than 200 makes the request due again, and Update repeats it once the network is
  // verified.
  callingWorldAPI = true;
  Reverify();
}

// Runs again whenever the bank hands over worlds, so the old buttons go first. Worlds are taken in
// the bank's order, and the last unlocked one in that order counts as the most recently unlocked.
void WorldSelect::CreateAndPopulateButtons(const WorldMap& worlds) {
  for (auto& old : worldButtons)
    if (old) engine().Destroy(&old->object());
  worldButtons.clear();
  playAnimation = false;
  mostRecntlyUnlockedButton = {};
  int index = 0;
  for (const auto& [id, world] : worlds) {
    if (id <= 0 || !worldButtonTemplate || !content) continue;
    Object* o = engine().Spawn(*worldButtonTemplate, &content->object());
    WorldButton* b = o->GetComponent<WorldButton>();
    if (!b) continue;
    o->SetLocalScale({1, 1, 1});
    if (auto* r = RectTransform::Of(*o)) {
      r->anchorMin = r->anchorMax = {0, 0.5f};
      // With a pitch of 440 the centres lie at 280, 720 and so on. The index grows only for
      // buttons actually built, so a skipped world leaves no gap.
      r->anchoredPosition = {buttonPitch * (index + 0.5f) + 60, 0};
    }
    ++index;
    if (Button* padlock = b->lockIcon ? b->lockIcon->GetComponent<Button>() : nullptr) {
      padlock->RemoveAllListeners();
      padlock->AddListener([ref = MakeRef(b)] {
        if (WorldButton* w = ref.get()) w->StartPlacementTest();
      });
    }
    b->worldID = id;
    b->theme = world.theme;
    b->monster = world.monster;
    if (b->worldText) b->worldText->text = id == 1 ? std::string("ABC") : std::to_string(id);
    o->SetName(std::to_string(id));
    if (b->total) b->total->text = std::to_string(world.starsEarned) + " / " + std::to_string(world.totalStars);
    if (world.unlocked) {
      // World 1 has no world before it.
      if (id > 1) Player::GetBook(id - 1);
      mostRecentlyUnlockedWorld = id;
      mostRecntlyUnlockedButton = MakeRef(b);
      // Overwritten by each unlocked world, so in the end it tells whether the last one still has
      // no stars.
      playAnimation = world.starsEarned == 0;
      UnlockButton(*b);
      // Has to follow UnlockButton, which sets the neutral picture. With 30 stars in total, 30
      // earned gives "Happy" and 12 gives "Neutral".
      if (world.starsEarned > 0 && b->image)
        b->image->sprite = Icon(id, world.monster, world.starsEarned >= world.totalStars ? "Happy" : "Neutral");
    } else {
      LockButton(*b, world.hide);
    }
    worldButtons.push_back(MakeRef(b));
  }
  // The extra 120 leaves a margin of 60 at both ends: two buttons need 1000.
  if (content) content->sizeDelta.x = buttonPitch * static_cast<float>(index) + 120;
  // Locked again so that UnlockWorld can open it in view. Teachers are left out because
  // ShowThisWorld returns before the animation for them, and the world would stay locked.
  if (playAnimation && Player::GetUserType() != "Teacher" && mostRecntlyUnlockedButton)
    LockButton(*mostRecntlyUnlockedButton, false);
  Player::latestWorldUnlocked = mostRecentlyUnlockedWorld;
  StartRoutine(ShowThisWorld(mostRecentlyPlayedWorld));
}

// Uses the button's worldID and monster for the picture, so both must be set before the call. The
// padlock takes the place of the number.
void WorldSelect::LockButton(WorldButton& b, bool hide) {
  if (b.button) b.button->interactable = false;
  if (b.image) {
    b.image->color = hide ? hiddenColor : lockedColor;
    b.image->sprite = Icon(b.worldID, b.monster, "Sad");
  }
  if (b.card) b.card->color = hide ? Color::Rgb(120, 120, 132) : Color::Rgb(200, 200, 210);
  if (b.lockIcon) b.lockIcon->SetActive(true);
  if (b.worldText) b.worldText->object().SetActive(false);
  if (b.numberBadge) b.numberBadge->SetActive(false);
}

void WorldSelect::UnlockButton(WorldButton& b) {
  if (b.button) {
    b.button->interactable = true;
    // A button that plays the opening animation is unlocked twice, once while building and once in
    // UnlockWorld. Without this, one tap would run MoveToStageSelect twice.
    b.button->RemoveAllListeners();
    b.button->AddListener([ref = MakeRef(&b)] {
      if (WorldButton* w = ref.get()) w->MoveToStageSelect();
    });
  }
  if (b.image) {
    b.image->color = Color{1, 1, 1, 1};
    b.image->sprite = Icon(b.worldID, b.monster, "Neutral");
  }
  if (b.card) b.card->color = Color::Rgb(255, 250, 238);
  if (b.lockIcon) b.lockIcon->SetActive(false);
  if (b.worldText) b.worldText->object().SetActive(true);
  if (b.numberBadge) b.numberBadge->SetActive(true);
}

// The effect appears after 0.75 s and the button opens 1 s later. The Ref is checked after each
// wait because the list may have been rebuilt meanwhile.
Routine WorldSelect::UnlockWorld(Ref<WorldButton> button) {
  if (WorldButton* b = button.get()) LockButton(*b, false);
  co_await WaitSeconds{0.75f};
  if (WorldButton* b = button.get(); b && b->unlockEffect) b->unlockEffect->SetActive(true);
  co_await WaitSeconds{1};
  if (WorldButton* b = button.get()) {
    UnlockButton(*b);
    if (b->unlockEffect) b->unlockEffect->SetActive(false);
  }
}

WorldButton* WorldSelect::ButtonOf(int32_t world) const {
  for (const auto& ref : worldButtons)
    if (ref && ref->worldID == world) return ref.get();
  return nullptr;
}

float WorldSelect::ButtonX(const WorldButton& b) const {
  auto* r = RectTransform::Of(b.object());
  return r ? r->anchoredPosition.x : 0;
}

float WorldSelect::ScrollPositionOf(const WorldButton& button) const {
  // The position that brings the button to the middle of the view.
  if (!content || !scrollRect) return 0;
  const float view = scrollRect->CanvasRect().w;
  const float overflow = content->sizeDelta.x - view;
  if (overflow <= 0) return 0;
  // With ten buttons the content is 4520 wide; a view of 1200 leaves 3320 to scroll. The fifth
  // button, at 2040, gives (2040 - 600) / 3320, about 0.43. Buttons near an end are clamped, so
  // they cannot reach the middle.
  return std::clamp((ButtonX(button) - view / 2) / overflow, 0.f, 1.f);
}

void WorldSelect::SetScroll(float normalized) {
  horizontalNormalizedPosition = std::clamp(normalized, 0.f, 1.f);
  if (!content || !scrollRect) return;
  const float overflow = std::max(0.f, content->sizeDelta.x - scrollRect->CanvasRect().w);
  // Content moves left as the position grows, hence the minus sign. A list narrower than the view
  // has no overflow and stays at 0.
  content->anchoredPosition.x = -horizontalNormalizedPosition * overflow;
}

Routine WorldSelect::ShowThisWorld(int32_t world) {
  co_await WaitSeconds{0.5f};
  if (WorldButton* shown = ButtonOf(world)) SetScroll(ScrollPositionOf(*shown));
  if (auto* ui = Lumora::UI::UIController::getInstance()) ui->HideLoadingScreen();
  // Teachers get neither the scroll to the newest world nor the placement test offer.
  if (Player::GetUserType() == "Teacher") co_return;
  Ref<WorldButton> newest = mostRecntlyUnlockedButton;
  if (world != mostRecentlyUnlockedWorld && newest) {
    co_await WaitSeconds{0.5f};
    const float from = horizontalNormalizedPosition;
    // Checked again because the button may have been destroyed during the wait.
    const float to = newest ? ScrollPositionOf(*newest) : from;
    // Thirty equal steps, about 0.3 s of waiting in total: going from 0.2 to 0.8 adds 0.02 each
    // time.
    for (int i = 1; i <= 30; ++i) {
      SetScroll(from + (to - from) * static_cast<float>(i) / 30.f);
      co_await WaitSeconds{0.01f};
    }
    if (playAnimation) StartRoutine(UnlockWorld(newest));
    SetScroll(to);
  } else if (playAnimation && newest) {
    StartRoutine(UnlockWorld(newest));
  }
  // The offer goes to the world after the newest unlocked one, so the last world has none to
  // offer. Once an offer is made the routine ends, and placementDisabled keeps its value for a
  // later run.
  if (!Player::GetPlacementComplete() && mostRecentlyUnlockedWorld != kLastWorld) {
    if (WorldButton* nextWorld = ButtonOf(mostRecentlyUnlockedWorld + 1)) {
      if (placementUnlocked) {
        placementUnlocked = false;
        nextWorld->NextPlacementTest();
      } else {
        nextWorld->EnablePlacementTest();
      }
      co_return;
    }
  }
  if (placementDisabled) {
    // Cleared on use, so the padlock shines once for each time the flag is set.
    placementDisabled = false;
    if (WorldButton* nextWorld = ButtonOf(mostRecentlyUnlockedWorld + 1)) nextWorld->Shine();
    GameUtils::isPlacementTest = false;
  }
}

}  // namespace Marblemoor

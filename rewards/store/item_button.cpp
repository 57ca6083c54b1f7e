/*
 * Turns one item record into what the player sees and can press. SetButton copies the record into
 * the fields and redraws through UpdateButton, which then branches: the large card goes to
 * UpdateCard, a store cell to UpdateStoreCell, and a backpack cell stays clickable. A press on a
 * cell runs SelectItem, which passes the record to the screen controller; a press on the card's
 * action button runs ClickAction, which chooses BuyItem, UseItem or TryClick. isStore,
 * actionScreen and inventory have to be set before SetButton, because the redraw reads them.
 */
#include "rewards/store/item_button.h"

#include "audio/audio_controller.h"
#include "audio/feedback_bank.h"
#include "game/game_utils.h"
#include "platform/log.h"
#include "rewards/reward_count.h"
#include "rewards/store/item_grid.h"
#include "rewards/store/item_screen_controller.h"
#include "rewards/store/owned_items.h"
#include "rewards/store/record_fields.h"
#include "rewards/top_bar.h"
#include "service/player.h"

namespace Marblemoor {

using namespace platform;
using nlohmann::json;

namespace {

using RecordFields::IntegerField;
using RecordFields::TextField;

void Show(const Ref<Object>& o, bool on) {
  if (o) o->SetActive(on);
}

// The on-screen counter is asked first, the same one BuyItem charges; the player's record is read
// when there is no counter.
int64_t Balance() {
  if (RewardCount* c = RewardCount::instance.get()) return c->rewardAmount;
  return Lumora::API::Player::GetMarbles();
}

bool InGame() {
  TopBar* bar = TopBar::instance.get();
  return bar && bar->inGame;
}

}  // namespace

void ItemButton::Awake() {
  // The listeners capture a Ref and look it up at each press, so a press whose button no longer
  // resolves does nothing.
  Ref<ItemButton> self = MakeRef(this);
  if (Button* b = button.get())
    b->AddListener([self] {
      if (ItemButton* me = self.get()) me->SelectItem();
    });
  if (Button* b = actionButton.get())
    b->AddListener([self] {
      if (ItemButton* me = self.get()) me->ClickAction();
    });
}

// Each display part goes through the map so that a spawned cell draws on its own copies of the
// parts. A new part field needs its line here too. The inventory and the screen references are
// left alone, since they point outside the cell.
void ItemButton::OnCloned(const CloneMap& map) {
  nameText = map.Remap(nameText);
  costText = map.Remap(costText);
  quantityText = map.Remap(quantityText);
  descriptionText = map.Remap(descriptionText);
  disabledText = map.Remap(disabledText);
  itemImage = map.Remap(itemImage);
  disabledImg = map.Remap(disabledImg);
  costObject = map.Remap(costObject);
  quantityObject = map.Remap(quantityObject);
  disabled = map.Remap(disabled);
  button = map.Remap(button);
  actionButton = map.Remap(actionButton);
  actionFace = map.Remap(actionFace);
  actionLip = map.Remap(actionLip);
}

void ItemButton::Start() {
  FindScreen();
  UpdateButton();
}

void ItemButton::FindScreen() {
  // A screen once found is kept, so isStore must be right by the first call. A controller set from
  // outside, as ShowItem does for the card, is kept as well.
  if (!screen) {
    if (Object* s = engine().FindByName(isStore ? "Store" : "Inventory")) screen = s->SelfRef();
  }
  if (!screenController && screen)
    if (auto* c = screen->GetComponentInChildren<ItemScreenController>()) screenController = MakeRef(c);
}

void ItemButton::SetButton(const json& record, std::shared_ptr<const Sprite> sprite) {
  id = TextField(record, "_id");
  cost = IntegerField(record, "cost", 0);
  // A record without a count leaves the earlier quantity standing, while the other fields fall
  // back to empty or 0.
  if (record.contains("itemQuantity")) quantity = IntegerField(record, "itemQuantity", quantity);
  itemName = TextField(record, "name");
  description = TextField(record, "description");
  effectType = EffectTypeOf(TextField(record, "effectType"));
  effectQuantity = IntegerField(record, "effectQuantity", 0);
  itemSprite = std::move(sprite);
  // The record may be this button's own itemJSON, as when a late picture arrives; json assigns
  // from a copy, so the contents survive.
  itemJSON = record;
  UpdateButton();
}

void ItemButton::UpdateButton() {
  if (nameText) nameText->text = itemName;
  if (costText) costText->text = "$" + std::to_string(cost);
  if (quantityText) quantityText->text = effectType == EffectType::Book ? std::string() : "X" + std::to_string(quantity);
  // A downloaded picture can arrive after the first redraw; until then the image object is
  // switched off.
  if (itemImage) {
    itemImage->sprite = itemSprite;
    itemImage->object().SetActive(itemSprite != nullptr);
  }
  if (descriptionText) descriptionText->text = description;
  // The store shows prices; the backpack shows how many are held (a bigger
  // backpack and a book are held once).
  Show(costObject, isStore);
  Show(quantityObject, !isStore && effectType != EffectType::Storage && effectType != EffectType::Book);

  if (actionScreen) {
    UpdateCard();
    return;
  }
  if (isStore) UpdateStoreCell();
  else SetCellClickable(true);
}

void ItemButton::SetCellClickable(bool on) {
  if (button) button->interactable = on;
}

void ItemButton::ShowDisabled(const std::string& text, const std::string& picture) {
  Show(disabled, true);
  if (disabledText) disabledText->text = text;
  if (disabledImg) disabledImg->sprite = LoadSpriteResource(picture, 256);
}

// Starts locked, and the first case that matches decides, so the order picks the reason shown:
// owned, world, price, then space. With a cost of 30, a balance of 20 and an item of world 2, a
// player in world 1 sees "World 2"; after reaching world 2 the cell shows 30 with the marble
// picture.
void ItemButton::UpdateStoreCell() {
  SetCellClickable(false);
  Show(disabled, true);
  const int64_t fromWorld = IntegerField(itemJSON, "worldUnlocked", 0);
  ItemGrid* bag = inventory.get();
  const bool room = !bag || bag->inventorySize < bag->inventoryLimit;
  if (itemPurchased) {
    Show(disabled, false);
    // Replaces the price that UpdateButton has already written, so this has to run after it.
    if (costText) costText->text = "\u2714";
  } else if (Lumora::API::Player::GetLatestWorldUnlocked() < fromWorld) {
    ShowDisabled("World " + std::to_string(fromWorld), "Items/lockGold");
  } else if (Balance() < cost) {
    ShowDisabled(std::to_string(cost), "Items/marble");
  } else if (room || effectType == EffectType::Storage) {
    // Storage passes even with a full backpack, because it raises the limit and takes no slot.
    SetCellClickable(true);
    Show(disabled, false);
  } else {
    ShowDisabled("Backpack Full", "Items/backpack");
  }
}

// ClickAction reads the flag set here instead of testing again, so whoever changes the balance,
// the space or the hearts has to redraw the card. In a backpack outside a game the action button
// is hidden, not greyed.
void ItemButton::UpdateCard() {
  actionClickable = false;
  bool shown = false;
  ItemGrid* bag = inventory.get();
  const bool room = !bag || bag->inventorySize < bag->inventoryLimit;
  if (isStore) {
    shown = true;
    actionClickable = !itemPurchased && Balance() >= cost && (room || effectType == EffectType::Storage);
  } else if (InGame()) {
    shown = true;
    actionClickable = effectType == EffectType::Health && GameUtils::CanAddHeart();
  }
  if (actionButton) actionButton->object().SetActive(shown);
  const Color face = actionClickable ? actionColor : kActionOffColor;
  if (actionFace) actionFace->color = face;
  if (actionLip) actionLip->color = face.Scaled(0.72f);
}

void ItemButton::SelectItem() {
  FindScreen();
  ItemScreenController* controller = screenController.get();
  if (effectType == EffectType::Book) {
    Log::Info("BOOK: " + id);
    // A book skips the card; its imgSrc doubles as the name from which the book's address is
    // built.
    if (controller) controller->ShowBookViewer(true, TextField(itemJSON, "imgSrc"));
    return;
  }
  if (controller) controller->ShowItem(itemJSON, itemSprite);
}

void ItemButton::ClickAction() {
  // A greyed action button still receives presses, which lets TryClick say why nothing happens.
  if (!actionClickable) {
    TryClick();
    return;
  }
  if (isStore) BuyItem();
  else UseItem();
}

// The controller's UpdateItems comes last, because the rebuilt store cells judge price, space and
// ownership by the counter and the backpack as the purchase leaves them. ClickExit closes just the
// open card here, so the store stays on screen.
void ItemButton::BuyItem() {
  FindScreen();
  if (RewardCount* counter = RewardCount::instance.get()) {
    counter->ReduceMarbles(cost);
    counter->PlayReduceAnimation();
  }
  OwnedItems::Bought(id, cost);
  GameUtils::BuyItem(id);
  if (ItemGrid* bag = inventory.get()) bag->AddItem(id, itemJSON);
  if (ItemScreenController* controller = screenController.get()) {
    controller->ClickExit();
    controller->UpdateItems();
  }
}

// The player's record and the grid's map hold separate counts: OwnedItems lowers the first and
// RemoveItem the second. Leaving out either would let them drift apart.
void ItemButton::UseItem() {
  FindScreen();
  GameUtils::UseItem(id);
  OwnedItems::Used(id);
  if (effectType == EffectType::Health)
    if (TopBar* bar = TopBar::instance.get()) bar->AddHearts(static_cast<int>(effectQuantity));
  if (ItemGrid* bag = inventory.get()) bag->RemoveItem(id);
  if (ItemScreenController* controller = screenController.get()) controller->ClickExit();
}

void ItemButton::TryClick() {
  // Speaks in one case: a Health item pressed in the backpack during a game while no heart can be
  // added. Other refused presses stay silent.
  if (isStore || !InGame() || effectType != EffectType::Health || GameUtils::CanAddHeart()) return;
  if (auto clip = FeedbackBank::GetFeedback("Rewards", "you_have_all_your_hearts")) AudioController::PlayEFX2(clip);
}

}  // namespace Marblemoor

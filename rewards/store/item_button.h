#pragma once
// One item: a cell of a store or backpack grid, or the large card of the
// item view with its action button (Buy in the store, Use in the
// backpack). A store cell is clickable only when the item can be bought:
// it is not owned already (Storage), offered in the player's worlds,
// affordable, and the backpack has room (a Storage item always has).
#include <cstdint>
#include <memory>
#include <string>

#include <nlohmann/json.hpp>

#include "platform/engine.h"
#include "platform/image.h"
#include "platform/ui.h"
#include "rewards/store/effect_type.h"

namespace Marblemoor {

class ItemGrid;
class ItemScreenController;

class ItemButton : public platform::ComponentOf<ItemButton> {
 public:
  static constexpr const char* kAllHeartsLine = "Feedback/Rewards/you_have_all_your_hearts";

  // Item data.
  std::string id, itemName, description;
  int64_t cost = 0, quantity = 0, effectQuantity = 0;
  EffectType effectType = EffectType::None;
  std::shared_ptr<const platform::Sprite> itemSprite;
  nlohmann::json itemJSON;
  bool itemPurchased = false;

  // Display parts (missing ones are skipped).
  platform::Ref<platform::Text> nameText, costText, quantityText, descriptionText, disabledText;
  platform::Ref<platform::Image> itemImage, disabledImg;
  platform::Ref<platform::Object> costObject, quantityObject, disabled;
  platform::Ref<platform::Button> button;        // the cell itself
  platform::Ref<platform::Button> actionButton;  // the card's Buy or Use
  platform::Ref<platform::Panel> actionFace, actionLip;  // its colours

  bool isStore = false;
  bool actionScreen = false;  // the large card of the item view
  // The card's action can be taken now (Buy affordable, Use with room for
  // a heart). A press on the action button while it cannot goes to TryClick.
  bool actionClickable = false;
  // The action button's colour while it can be taken, and while it cannot.
  platform::Color actionColor = platform::Color::Rgb(118, 196, 98);
  static inline const platform::Color kActionOffColor = platform::Color::Rgb(175, 175, 175);

  platform::Ref<ItemGrid> inventory;
  platform::Ref<platform::Object> screen;
  platform::Ref<ItemScreenController> screenController;

  void SelectItem();
  void BuyItem();
  void UseItem();
  void TryClick();
  // The card's action button: Buy or Use when it can be taken, else TryClick.
  void ClickAction();
  void SetButton(const nlohmann::json& record, std::shared_ptr<const platform::Sprite> sprite);
  void UpdateButton();

 void OnCloned(const platform::CloneMap& map) override;

 protected:
  // Connects the cell's press to SelectItem and the action button's to ClickAction.
  void Awake() override;
  void Start() override;

 private:
  void FindScreen();
  void SetCellClickable(bool on);
  void ShowDisabled(const std::string& text, const std::string& picture);
  void UpdateStoreCell();
  void UpdateCard();
};

}  // namespace Marblemoor

#pragma once
// The store or the backpack overlay: its grid, the item view that shows one
// item large with its effect and its action (Buy or Use), the category
// toggles, the player's avatar and the book panel.
#include <memory>
#include <string>

#include <nlohmann/json.hpp>

#include "platform/engine.h"
#include "platform/image.h"
#include "platform/ui.h"
#include "rewards/store/effect_type.h"

namespace Marblemoor {

class ItemButton;
class ItemGrid;
class CategoryToggle;

class ItemScreenController : public platform::ComponentOf<ItemScreenController> {
 public:
  static constexpr const char* kBooksPath = "/mmpdfs/books/";

  platform::Ref<platform::Object> viewItem;
  platform::Ref<ItemButton> itemCard;
  platform::Ref<platform::Text> itemEffectTxt;
  platform::Ref<platform::Image> effectImg1, effectImg2, effectImg3, effectImg;
  std::shared_ptr<const platform::Sprite> restoreSprite, storageSprite, effectSprite;
  platform::Ref<platform::Image> avatar;
  std::shared_ptr<const platform::Sprite> avatarSprite;
  bool showAvatar = false;
  bool isStore = false;
  platform::Ref<ItemGrid> inventory;
  platform::Ref<ItemGrid> items;
  platform::Ref<platform::Object> bookViewer;
  platform::Ref<platform::Text> bookMessage;  // shown while no viewer can show books
  platform::Ref<CategoryToggle> healthCategory, storageCategory, bookCategory;
  std::map<std::string, EffectType> effectTypes = EffectTypes();
  // The address of the last book asked for.
  std::string bookUrl;
  bool viewerAttached = false;

  // The books host's address ("booksHost") followed by "/mmpdfs/books/".
  static std::string BooksLocation();

  void ShowItem(const nlohmann::json& record, std::shared_ptr<const platform::Sprite> sprite);
  void ClickExit();
  void UpdateItems();
  void ShowBookViewer(bool active, const std::string& name);
  void CloseBookViewer();
  // The category toggles show which filter the grid has.
  void RefreshCategories();

 protected:
  void Start() override;
  // A hidden overlay (closed, or taken away by back) opens next time on its
  // grid, not on the item or the book last shown.
  void OnDisable() override;
};

}  // namespace Marblemoor

/*
 * Steers one overlay, store or backpack, around its grid. A pressed cell calls ShowItem, which
 * fills the effect line and the card before turning the item view on, or ShowBookViewer, which
 * builds the book's address and passes it to the linked viewer. The card gets a reference back to
 * this controller, and through it closes itself and has the grid rebuilt after a purchase. Closing
 * goes through ClickExit, which takes away one layer at a time.
 */
#include "rewards/store/item_screen_controller.h"

#include "accounts/avatar_controller.h"
#include "platform/log.h"
#include "platform/url.h"
#include "rewards/store/book_viewer_seam.h"
#include "rewards/store/category_toggle.h"
#include "rewards/store/item_button.h"
#include "rewards/store/item_grid.h"
#include "rewards/top_bar.h"
#include "service/player.h"
#include "shell/config.h"
#include "shell/overlay_screen.h"

namespace Marblemoor {

using namespace platform;
using nlohmann::json;

namespace {
void SetImage(const Ref<Image>& image, std::shared_ptr<const Sprite> sprite, bool shown) {
  if (!image) return;
  image->sprite = std::move(sprite);
  image->object().SetActive(shown);
}
}  // namespace

std::string ItemScreenController::BooksLocation() {
  // Trailing slashes are dropped because kBooksPath starts with one; a doubled slash would change
  // the address.
  std::string host = Lumora::UI::Config::Get("booksHost").value_or("");
  while (!host.empty() && host.back() == '/') host.pop_back();
  return host + kBooksPath;
}

void ItemScreenController::Start() {
  if (showAvatar && avatar) {
    std::string name;
    // The top bar's avatar name takes precedence; the player's is the fallback when there is no
    // bar or its name is empty.
    if (TopBar* bar = TopBar::instance.get()) name = bar->avatarString;
    if (name.empty()) name = Lumora::API::Player::GetAvatar();
    avatarSprite = AvatarController::GetFullAvatar(name);
    avatar->sprite = avatarSprite;
  }
  // The cells test for room against the backpack's size and limit, which stand at 0 and 5 until
  // its first rebuild. Loading it here counts them even if the backpack was not opened.
  if (isStore)
    if (ItemGrid* bag = inventory.get()) bag->ForceStartInventory(false);
}

void ItemScreenController::OnDisable() {
  if (viewItem) viewItem->SetActive(false);
  // Goes through CloseBookViewer, not just SetActive, so that the linked viewer is told to close
  // too.
  if (bookViewer && bookViewer->activeSelf()) CloseBookViewer();
}

void ItemScreenController::ShowItem(const json& record, std::shared_ptr<const Sprite> sprite) {
  const auto type = effectTypes.find(record.value("effectType", std::string()));
  // An effect missing from the map is shown as "No Effect" with the general icon.
  const EffectType effect = type == effectTypes.end() ? EffectType::None : type->second;
  std::shared_ptr<const Sprite> icon = effectSprite;
  std::string line = "No Effect";
  if (effect == EffectType::Storage) {
    line = "Storage";
    icon = storageSprite;
  } else if (effect == EffectType::Health) {
    line = "Restore";
    icon = restoreSprite;
  }
  if (itemEffectTxt) itemEffectTxt->text = line;
  SetImage(effectImg, icon, true);
  // The amount is drawn as up to three icons: 2 lights the first two, and 5 lights all three. An
  // amount that is not an integer counts as 0 and lights none.
  const json amount = record.value("effectQuantity", json(0));
  const int64_t n = amount.is_number_integer() ? amount.get<int64_t>() : 0;
  SetImage(effectImg1, icon, n >= 1);
  SetImage(effectImg2, icon, n >= 2);
  SetImage(effectImg3, icon, n >= 3);
  if (ItemButton* card = itemCard.get()) {
    // These fields come before SetButton, whose redraw uses them to choose the card layout, the
    // Buy or Use rules and the backpack to test. An inventory already set on the card is kept.
    card->isStore = isStore;
    card->actionScreen = true;
    if (!card->inventory) card->inventory = inventory;
    card->screenController = MakeRef(this);
    card->SetButton(record, std::move(sprite));
  }
  if (viewItem) viewItem->SetActive(true);
}

// Closes the topmost open layer and stops: the book, then the item view, then the overlay. BuyItem
// and UseItem rely on this to close just the card and leave the grid open.
void ItemScreenController::ClickExit() {
  if (bookViewer && bookViewer->activeSelf()) {
    CloseBookViewer();
    return;
  }
  if (viewItem && viewItem->activeSelf()) {
    viewItem->SetActive(false);
    return;
  }
  auto* overlay = Lumora::UI::OverlayScreen::instance.get();
  if (!overlay) return;
  if (isStore) overlay->ShowStore(false);
  else overlay->ShowInventory(false);
}

void ItemScreenController::UpdateItems() {
  if (ItemGrid* grid = items.get()) grid->UpdateItems();
  RefreshCategories();
}

// Pushes the grid's filter to the toggles; it does not change the filter. The book toggle also
// needs isBookBag, and without a grid every toggle is off.
void ItemScreenController::RefreshCategories() {
  ItemGrid* grid = items.get();
  const EffectType filter = grid ? grid->effectFilter : EffectType::None;
  const bool books = grid && grid->isBookBag;
  if (CategoryToggle* t = bookCategory.get()) t->OnToggleValueChanged(books && filter == EffectType::Book);
  if (CategoryToggle* t = healthCategory.get()) t->OnToggleValueChanged(filter == EffectType::Health);
  if (CategoryToggle* t = storageCategory.get()) t->OnToggleValueChanged(filter == EffectType::Storage);
}

void ItemScreenController::ShowBookViewer(bool active, const std::string& name) {
  if (bookViewer) bookViewer->SetActive(active);
  // Hiding ends here: the last address stays, and the viewer's own close hook runs in
  // CloseBookViewer instead.
  if (!active) return;
  // The name is one path segment of the address, whatever it holds.
  bookUrl = BooksLocation() + PercentEncodePathSegment(name) + ".pdf";
  // Attaching happens once for this controller. The flag is set only after the hook has run, so a
  // hook linked later is still picked up by the next book.
  if (!viewerAttached && BookViewerSeam::attach && bookViewer) {
    BookViewerSeam::attach(*bookViewer);
    viewerAttached = true;
  }
  if (BookViewerSeam::load && bookViewer) {
    if (bookMessage) bookMessage->object().SetActive(false);
    BookViewerSeam::load(*bookViewer, bookUrl, "", 0);
  } else {
    Log::Warning("No book viewer is linked; " + bookUrl + " is not shown");
    if (bookMessage) bookMessage->object().SetActive(true);
  }
}

void ItemScreenController::CloseBookViewer() {
  if (bookViewer) {
    // The viewer is closed while its panel is still active, then the panel is hidden.
    if (BookViewerSeam::close) BookViewerSeam::close(*bookViewer);
    bookViewer->SetActive(false);
  }
}

}  // namespace Marblemoor

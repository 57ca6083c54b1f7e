// The store and backpack overlays' objects.
#include "rewards/store/store_scene.h"

#include "game/game_hooks.h"
#include "game/game_utils.h"
#include "platform/image.h"
#include "platform/log.h"
#include "rewards/store/category_toggle.h"
#include "rewards/store/item_button.h"
#include "rewards/store/item_grid.h"
#include "rewards/store/item_screen_controller.h"
#include "rewards/store/owned_items.h"
#include "rewards/top_bar.h"
#include "service/player_hooks.h"
#include "shell/overlay_screen.h"
#include "shell/widgets.h"

namespace Marblemoor {

using namespace platform;
using namespace Lumora::UI;

namespace {

// The strip at the top stays free: the top bar (Marbles, back, shop and
// bag buttons) shows and works above an open overlay.
constexpr float kBarHeight = 140;

// Makes a box and writes a text into it, in ink unless another colour is given. It returns the
// Text, so the caller can hold it in a Ref and fill it later; many labels here start empty.
Text* Label(Object* parent, const std::string& name, const std::string& text, Vec2 anchor, Vec2 pos, Vec2 size,
            float fontSize, Color color = Palette::Ink) {
  return AddText(MakeBox(parent, name, anchor, pos, size), text, fontSize, color);
}

// Relies on the order in which MakeButton adds a button's children: the lip is child 0 and the
// face is child 1. The result is null when that child is missing or carries no Panel.
Panel* Face(Button* b) {
  Object* face = b->object().childCount() > 1 ? b->object().child(1) : nullptr;
  return face ? face->GetComponent<Panel>() : nullptr;
}
// Reads child 0, the counterpart of Face. If the order of the children changes, both functions
// must change together, or the item card would hold the wrong panels.
Panel* Lip(Button* b) {
  Object* lip = b->object().childCount() > 0 ? b->object().child(0) : nullptr;
  return lip ? lip->GetComponent<Panel>() : nullptr;
}

// The price pill: a Marble and the cost.
Text* AddPrice(Object* parent, ItemButton* item, Vec2 pos, Vec2 size, float fontSize) {
  // The sizes follow from the pill's height. For the grid's 214 by 70 pill the corner radius is
  // 35, which makes the ends round, the marble is 58 square, and the text box is 144 wide and
  // moved right by 35 to clear the marble.
  Object* pill = MakeBox(parent, "costObject", {0.5f, 0.5f}, pos, size);
  auto* bg = AddPanel(pill, Palette::Cream, size.y / 2);
  bg->outlineWidth = 5;
  bg->outline = Palette::Amber;
  bg->raycastTarget = false;
  AddPicture(pill, "costMarble", "Items/marble", {0, 0.5f}, {size.y / 2 + 4, 0}, {size.y - 12, size.y - 12});
  Text* cost = Label(pill, "costText", "", {0.5f, 0.5f}, {size.y / 2, 0}, {size.x - size.y, size.y}, fontSize);
  // The ItemButton gets both the pill and its text: the pill to show or hide as a whole, the text
  // to write the cost into, since it is empty here.
  item->costObject = pill->SelfRef();
  item->costText = MakeRef(cost);
  return cost;
}

// A grid cell: picture, name, price (store) or count (backpack), and the
// grey cover that says why it cannot be bought.
Object* ItemCellTemplate(Engine& e, Vec2 cell, Color outline) {
  // Builds one hidden pattern per grid, which the grid receives as itemButtonTemplate. The child
  // positions are worked out from the cell size, so the store's 330 by 340 cells and the
  // backpack's 250 by 320 cells share this code.
  Object* t = e.CreateTemplate("ItemButton");
  t->AddComponent<RectTransform>()->Place({0.5f, 0.5f}, {0, 0}, cell);
  auto* bg = AddPanel(t, Palette::White, 40);
  bg->outlineWidth = 8;
  bg->outline = outline;
  auto* item = t->AddComponent<ItemButton>();
  item->button = MakeRef(t->AddComponent<Button>());
  item->itemImage = MakeRef(AddPicture(t, "itemImage", "", {0.5f, 1}, {0, -104}, {168, 168}));
  item->nameText = MakeRef(Label(t, "nameText", "", {0.5f, 1}, {0, -218}, {cell.x - 24, 56}, 38));
  // The offset counts from the cell's centre and puts the pill 54 above the bottom edge: -106 for
  // a cell 320 high, -116 for one 340 high.
  AddPrice(t, item, {0, -cell.y / 2 + 54}, {214, 70}, 46);
  // Price and count are both built into each cell, whichever grid it is for; the badge sits in the
  // top right corner, away from the pill.
  Object* badge = MakeBox(t, "quantityObject", {1, 1}, {-56, -44}, {104, 68});
  AddPanel(badge, Palette::Berry, 34)->raycastTarget = false;
  item->quantityText = MakeRef(AddText(MakeFill(badge, "quantityText"), "", 44, Palette::White));
  item->quantityObject = badge->SelfRef();
  Object* cover = MakeFill(t, "disabled");
  auto* grey = AddPanel(cover, Color::Rgb(80, 80, 100).WithAlpha(0.86f), 40);
  // The grey panel takes no pointer hits, and neither does the dark pill on it, so they do not
  // stand between the pointer and the cell's own Button.
  grey->raycastTarget = false;
  item->disabledImg = MakeRef(AddPicture(cover, "disabledImg", "", {0.5f, 0.5f}, {0, 44}, {150, 150}));
  // Why it cannot be bought, on a dark pill so it reads over the picture.
  Object* why = MakeBox(cover, "disabledPill", {0.5f, 0}, {0, 60}, {cell.x - 30, 80});
  AddPanel(why, Palette::Ink, 40)->raycastTarget = false;
  item->disabledText = MakeRef(AddText(MakeFill(why, "disabledText"), "", 46, Palette::White));
  item->disabled = cover->SelfRef();
  // The cover starts hidden, so a new cell looks available until its ItemButton says otherwise.
  cover->SetActive(false);
  return t;
}

// Fills a free place in the backpack. It has the same size as an item cell so that the rows stay
// even; the store's grid is given no such template.
Object* EmptySlotTemplate(Engine& e, Vec2 cell) {
  Object* t = e.CreateTemplate("EmptyItemButton");
  t->AddComponent<RectTransform>()->Place({0.5f, 0.5f}, {0, 0}, cell);
  auto* bg = AddPanel(t, Palette::White.WithAlpha(0.45f), 40);
  bg->outlineWidth = 6;
  bg->outline = Palette::Ink.WithAlpha(0.25f);
  // The Button is there but switched off, so pressing a free place does nothing.
  t->AddComponent<Button>()->interactable = false;
  return t;
}

// Hangs from the parent's top right corner, so callers pass negative offsets to move it inward.
// The caller adds the listener, since the buttons close different things.
Button* CloseButton(Object* parent, const std::string& name, Vec2 pos) {
  return MakeButton(parent, name, "X", {1, 1}, pos, {130, 130}, Palette::Red, 76);
}

// The overlay's frame: a dimmed backdrop that blocks the screen below and a
// big rounded card with the title.
Object* Frame(Object* overlay, const std::string& title, Color color) {
  // The box is anchored at the bottom and centred at half its own height, so it reaches from the
  // bottom edge up to the bar's strip and no further. The item view and the book panel repeat this
  // sum for their own dimming.
  Object* backdrop = MakeBox(overlay, "backdrop", {0.5f, 0}, {0, (kCanvasHeight - kBarHeight) / 2},
                             {kCanvasWidth, kCanvasHeight - kBarHeight});
  AddPanel(backdrop, Palette::Ink.WithAlpha(0.55f));
  Object* card = MakeBox(overlay, "card", {0.5f, 0}, {0, (kCanvasHeight - kBarHeight) / 2}, {1820, 910});
  auto* panel = AddPanel(card, Palette::Cream, 64);
  panel->outlineWidth = 14;
  panel->outline = color;
  // The tab is 116 high with its centre 70 below the card's top, which leaves 12 units between the
  // two edges.
  Object* tab = MakeBox(card, "titleTab", {0.5f, 1}, {0, -70}, {520, 116});
  AddPanel(tab, color, 58)->raycastTarget = false;
  AddText(MakeFill(tab, "title"), title, 80, Palette::White);
  return card;
}

// Big arrows either side of the grid when it has more than one page.
void PageArrows(Object* card, ItemGrid* grid, float y, float halfWidth) {
  // Takes over the grid's onLayout, replacing whatever was there. Code that needs its own layout
  // callback must be added after this call and pass the call on, as the backpack does.
  Button* prev = MakeButton(card, "prevPage", "<", {0.5f, 0}, {-halfWidth, y}, {120, 160}, Palette::Blue, 90);
  Button* next = MakeButton(card, "nextPage", ">", {0.5f, 0}, {halfWidth, y}, {120, 160}, Palette::Blue, 90);
  // The callbacks hold Refs, not pointers, and look the grid up on each call, so a press or a
  // layout after the grid is gone does nothing.
  Ref<ItemGrid> g = MakeRef(grid);
  prev->AddListener([g] {
    if (ItemGrid* x = g.get()) x->ShowPage(x->page - 1);
  });
  next->AddListener([g] {
    if (ItemGrid* x = g.get()) x->ShowPage(x->page + 1);
  });
  Ref<Object> p = prev->object().SelfRef(), n = next->object().SelfRef();
  // Shows just the arrows that lead somewhere. With three pages, page 0 shows only the next arrow,
  // page 1 both and page 2 only the previous one; a single page shows neither. This also keeps the
  // listeners from asking for a page outside the range.
  grid->onLayout = [g, p, n] {
    ItemGrid* x = g.get();
    if (!x) return;
    if (p) p->SetActive(x->page > 0);
    if (n) n->SetActive(x->page + 1 < x->PageCount());
  };
  // Both stay hidden until the first layout tells how many pages there are.
  prev->object().SetActive(false);
  next->object().SetActive(false);
}

// The item view: the item large, what it does, and Buy or Use.
void BuildItemView(Object* overlay, ItemScreenController* screen, bool store, Color color) {
  // Each overlay gets one such view, reused for whichever item is opened, so the texts and
  // pictures start empty. The card is an ItemButton like the grid's cells, but with actionScreen
  // set and an action button of its own.
  Object* view = MakeFill(overlay, "viewItem");
  Object* dim = MakeBox(view, "viewBackdrop", {0.5f, 0}, {0, (kCanvasHeight - kBarHeight) / 2},
                        {kCanvasWidth, kCanvasHeight - kBarHeight});
  AddPanel(dim, Palette::Ink.WithAlpha(0.45f));
  Object* cardObj = MakeBox(view, "itemCard", {0.5f, 0}, {0, 460}, {1400, 780});
  auto* bg = AddPanel(cardObj, Palette::White, 60);
  bg->outlineWidth = 14;
  bg->outline = color;
  bg->raycastTarget = true;
  auto* card = cardObj->AddComponent<ItemButton>();
  card->actionScreen = true;
  card->isStore = store;
  // The colour is kept on the card as well as given to the button below, so the two must come from
  // the same value.
  card->actionColor = store ? Palette::Grass : Palette::Berry;
  card->itemImage = MakeRef(AddPicture(cardObj, "cardImage", "", {0, 0.5f}, {300, 60}, {440, 440}));
  card->nameText = MakeRef(Label(cardObj, "cardName", "", {1, 1}, {-420, -110}, {760, 110}, 84));
  card->descriptionText = MakeRef(Label(cardObj, "cardDescription", "", {1, 1}, {-420, -270}, {760, 190}, 52));
  // What it does: "Restore" with a heart per heart, "Storage" with a backpack.
  Object* effect = MakeBox(cardObj, "effect", {1, 0.5f}, {-420, -40}, {760, 120});
  // The effect row belongs to the screen controller, not to the card. Its three pictures are 110
  // wide and 120 apart, which leaves gaps of 10 and room for at most three hearts or backpacks.
  screen->itemEffectTxt = MakeRef(AddText(MakeBox(effect, "itemEffectTxt", {0, 0.5f}, {130, 0}, {260, 100}), "", 54,
                                          Palette::Ink, TextAlign::Left));
  screen->effectImg1 = MakeRef(AddPicture(effect, "effectImg1", "", {0, 0.5f}, {350, 0}, {110, 110}));
  screen->effectImg2 = MakeRef(AddPicture(effect, "effectImg2", "", {0, 0.5f}, {470, 0}, {110, 110}));
  screen->effectImg3 = MakeRef(AddPicture(effect, "effectImg3", "", {0, 0.5f}, {590, 0}, {110, 110}));
  // Only the store's card has a price; in the backpack the card's costObject and costText are left
  // unset.
  if (store) AddPrice(cardObj, card, {-300, -300}, {340, 110}, 72);
  Button* action = MakeButton(cardObj, "actionButton", store ? "Buy" : "Use", {1, 0}, {-420, 130}, {420, 150},
                              card->actionColor, 86);
  // The card receives the button together with its two panels, found by child order. No listener
  // is attached here.
  card->actionButton = MakeRef(action);
  card->actionFace = MakeRef(Face(action));
  card->actionLip = MakeRef(Lip(action));
  Ref<ItemScreenController> s = MakeRef(screen);
  CloseButton(cardObj, "closeItem", {-40, -40})->AddListener([s] {
    if (ItemScreenController* c = s.get()) c->ClickExit();
  });
  // The controller opens and fills the view through these two references; the view stays hidden
  // until then.
  screen->viewItem = view->SelfRef();
  screen->itemCard = MakeRef(card);
  view->SetActive(false);
}

// The book panel: the viewer fills it; closing hides it.
void BuildBookViewer(Object* overlay, ItemScreenController* screen) {
  // Only the backpack calls this, so the store's controller has no bookViewer or bookMessage.
  Object* panel = MakeFill(overlay, "bookViewer");
  Object* dim = MakeBox(panel, "bookBackdrop", {0.5f, 0}, {0, (kCanvasHeight - kBarHeight) / 2},
                        {kCanvasWidth, kCanvasHeight - kBarHeight});
  AddPanel(dim, Palette::Ink.WithAlpha(0.85f));
  screen->bookMessage = MakeRef(Label(panel, "bookMessage", "This book cannot be opened yet.", {0.5f, 0.5f},
                                      {0, -70}, {1400, 120}, 64, Palette::White));
  Ref<ItemScreenController> s = MakeRef(screen);
  // The panel fills the whole overlay, the bar's strip included, so the button has to be moved
  // below it. Its centre lies 220 under the top and it is 130 high, so its upper edge is at 155,
  // just clear of the 140 strip.
  CloseButton(panel, "closeBook", {-90, -kBarHeight - 80})->AddListener([s] {
    if (ItemScreenController* c = s.get()) c->CloseBookViewer();
  });
  screen->bookViewer = panel->SelfRef();
  panel->SetActive(false);
}

// One filter button of the backpack. The effect string is what the grid filters by, and the
// callers must use the same words as the items' data: "Book", "Health" or "Storage". At 200 high
// and 220 apart, the three buttons stand 20 from each other.
CategoryToggle* Category(Object* parent, const std::string& name, const std::string& label, const std::string& icon,
                         float y, ItemScreenController* screen, ItemGrid* grid, const std::string& effect) {
  Object* o = MakeBox(parent, name, {0, 0.5f}, {190, y}, {300, 200});
  auto* panel = AddPanel(o, CategoryToggle::kOffColor, 40);
  panel->outlineWidth = 8;
  panel->outline = Palette::Berry;
  auto* toggle = o->AddComponent<CategoryToggle>();
  toggle->toggle = MakeRef(panel);
  AddPicture(o, name + "Icon", icon, {0.5f, 0.5f}, {0, 26}, {120, 120});
  Label(o, name + "Label", label, {0.5f, 0}, {0, 34}, {280, 60}, 44);
  Ref<ItemGrid> g = MakeRef(grid);
  Ref<ItemScreenController> s = MakeRef(screen);
  o->AddComponent<Button>()->AddListener([g, s, effect] {
    if (ItemGrid* x = g.get()) {
      // Back to the first page before filtering: a shorter list may not have the page that was
      // open.
      x->page = 0;
      x->UpdateItemsByEffect(effect);
    }
    // Comes after the filter has changed, so that the toggles are refreshed from the grid's new
    // state.
    if (ItemScreenController* c = s.get()) c->RefreshCategories();
  });
  return toggle;
}

// Carries the results of Build to the code that connects them. The pointers own nothing; the
// components belong to the scene's objects.
struct Built {
  ItemScreenController* store = nullptr;
  ItemScreenController* backpack = nullptr;
  ItemGrid* storeGrid = nullptr;
  ItemGrid* bag = nullptr;
};

// Puts both overlays together and returns their controllers and grids. Each half follows the same
// order: frame, controller, inactive grid, templates and references, arrows, item view, and last
// the grid is switched on.
Built Build(Object* storeOverlay, Object* bagOverlay) {
  Engine& e = storeOverlay->engine();
  Built b;

  // The backpack first: the store's grid checks ownership and room in it.
  {
    Object* card = Frame(bagOverlay, "Backpack", Palette::Berry);
    auto* screen = bagOverlay->AddComponent<ItemScreenController>();
    screen->isStore = false;
    screen->restoreSprite = LoadSpriteResource("Interface/heart", 256);
    screen->storageSprite = LoadSpriteResource("Items/backpack", 256);
    Object* gridObj = MakeBox(card, "bagGrid", {0.5f, 0.5f}, {170, -30}, {1400, 700});
    gridObj->SetActive(false);  // its start waits until the objects below are set
    auto* grid = gridObj->AddComponent<ItemGrid>();
    grid->isStore = false;
    grid->columns = 5;
    grid->rows = 2;
    // Five cells of 250 with four gaps of 26 take 1354 of the grid's 1400 width; two rows of 320
    // with a gap of 30 take 670 of its 700 height. Changing the columns or rows means doing this
    // sum again.
    grid->cellSize = {250, 320};
    grid->spacing = {26, 30};
    const Vec2 cell = grid->cellSize;
    Object* cellTemplate = ItemCellTemplate(e, cell, Palette::Berry);
    Object* emptyTemplate = EmptySlotTemplate(e, cell);
    grid->itemButtonTemplate = cellTemplate->SelfRef();
    grid->emptyItemButtonTemplate = emptyTemplate->SelfRef();
    // In the backpack the grid on show is also the inventory, so both references point to the same
    // one. The store sets them to different grids.
    screen->items = MakeRef(grid);
    screen->inventory = MakeRef(grid);
    PageArrows(card, grid, 400, 820);
    // How much room is left, since a cell can hold several hearts.
    Text* room = Label(card, "spacesText", "", {0.5f, 0}, {170, 50}, {1200, 70}, 50, Palette::Berry);
    Ref<Text> roomRef = MakeRef(room);
    Ref<ItemGrid> g = MakeRef(grid);
    // Adds the text about free space to the arrows' callback. The old function is copied into the
    // capture before the assignment replaces it, so PageArrows must have run already; otherwise
    // there would be nothing to pass on and the arrows would later overwrite this one.
    grid->onLayout = [arrows = grid->onLayout, roomRef, g] {
      if (arrows) arrows();
      Text* t = roomRef.get();
      ItemGrid* x = g.get();
      if (!t || !x) return;
      // With a limit of 20, a size of 18 gives "2 free spaces", 19 gives "1 free space", and 20 or
      // more counts as full, so a negative number is never written.
      const int free = x->inventoryLimit - x->inventorySize;
      t->text = free <= 0 ? "Your backpack is full" : free == 1 ? "1 free space" : std::to_string(free) + " free spaces";
    };
    screen->bookCategory = MakeRef(Category(card, "bookCategory", "Books", "Books/cover", 200, screen, grid, "Book"));
    screen->healthCategory =
        MakeRef(Category(card, "healthCategory", "Hearts", "Interface/heart", -20, screen, grid, "Health"));
    screen->storageCategory =
        MakeRef(Category(card, "storageCategory", "Bags", "Items/backpack", -240, screen, grid, "Storage"));
    Ref<ItemScreenController> s = MakeRef(screen);
    CloseButton(card, "closeBag", {-90, -90})->AddListener([s] {
      if (ItemScreenController* c = s.get()) c->ClickExit();
    });
    // The item view and the book panel are added to the overlay after the card, so they come later
    // among its children and can cover it.
    BuildItemView(bagOverlay, screen, false, Palette::Berry);
    BuildBookViewer(bagOverlay, screen);
    // Everything the grid reads, its templates, callback and screen, is set by now, so it may
    // start.
    gridObj->SetActive(true);
    b.backpack = screen;
    b.bag = grid;
  }
  {
    Object* card = Frame(storeOverlay, "Shop", Palette::Grass);
    auto* screen = storeOverlay->AddComponent<ItemScreenController>();
    screen->isStore = true;
    screen->showAvatar = true;
    screen->restoreSprite = LoadSpriteResource("Interface/heart", 256);
    screen->storageSprite = LoadSpriteResource("Items/backpack", 256);
    screen->avatar = MakeRef(AddPicture(card, "avatar", "", {0, 0.5f}, {250, -60}, {380, 640}));
    Object* gridObj = MakeBox(card, "storeGrid", {0.5f, 0.5f}, {200, -50}, {1300, 700});
    // Held back for the same reason as the backpack's grid: it needs its template and inventory
    // before it starts.
    gridObj->SetActive(false);
    auto* grid = gridObj->AddComponent<ItemGrid>();
    grid->isStore = true;
    grid->columns = 3;
    grid->rows = 2;
    grid->cellSize = {330, 340};
    grid->spacing = {40, 30};
    Object* cellTemplate = ItemCellTemplate(e, grid->cellSize, Palette::Grass);
    grid->itemButtonTemplate = cellTemplate->SelfRef();
    // The backpack's grid from the block above; it must exist by now, or the store would have no
    // inventory to check against.
    grid->inventory = MakeRef(b.bag);
    screen->items = MakeRef(grid);
    screen->inventory = MakeRef(b.bag);
    PageArrows(card, grid, 400, 840);
    Ref<ItemScreenController> s = MakeRef(screen);
    CloseButton(card, "closeStore", {-90, -90})->AddListener([s] {
      if (ItemScreenController* c = s.get()) c->ClickExit();
    });
    BuildItemView(storeOverlay, screen, true, Palette::Grass);
    gridObj->SetActive(true);
    b.store = screen;
    b.storeGrid = grid;
  }
  return b;
}

}  // namespace

// Needs the base scene's OverlayCanvas with an OverlayScreen that already holds both overlays. If
// one of them is missing, it logs an error and returns before any hook is set. Otherwise it builds
// the objects first and then fills the hooks through which other code reaches them.
void AddStoreToBaseScene(Scene& scene) {
  Object* canvas = scene.FindRoot("OverlayCanvas");
  auto* overlay = canvas ? canvas->GetComponent<OverlayScreen>() : nullptr;
  if (!overlay || !overlay->storeOverlay || !overlay->inventoryOverlay) {
    Log::Error("The store cannot be built: the base scene has no store and backpack overlays");
    return;
  }
  const Built b = Build(overlay->storeOverlay.get(), overlay->inventoryOverlay.get());
  // The hooks below are static and can outlive the scene, so they capture Refs and check them on
  // each call instead of keeping the raw pointers.
  Ref<ItemScreenController> store = MakeRef(b.store), backpack = MakeRef(b.backpack);
  Ref<ItemGrid> bag = MakeRef(b.bag);

  OverlayScreen::refreshStoreItems = [store] {
    if (ItemScreenController* s = store.get()) s->UpdateItems();
  };
  OverlayScreen::setGamePaused = [](bool paused) { GameUtils::PauseGame(paused); };
  // An item without an "_id" is not added, but the store is updated in either case. The store
  // comes second because its cells depend on what the backpack holds.
  GameHooks::addBookToBackpack = [bag, store](const nlohmann::json& item) {
    const std::string id = item.value("_id", std::string());
    if (ItemGrid* g = bag.get(); g && !id.empty()) g->AddItem(id, item);
    if (ItemScreenController* s = store.get()) s->UpdateItems();
  };
  TopBar::reloadBackpack = [bag] {
    if (ItemGrid* g = bag.get()) g->ForceStartInventory(true);
  };
  // The top bar calls this right after it has opened the backpack at the end of an alert. The
  // toggles are refreshed after the filter, as with a press on a category.
  TopBar::showBooksInBackpack = [bag, backpack] {
    if (ItemGrid* g = bag.get()) g->UpdateItemsByEffect("Book");
    if (ItemScreenController* s = backpack.get()) s->RefreshCategories();
  };
  // Needs no reference to a grid or controller, since OwnedItems is reached through a static call.
  Lumora::API::PlayerHooks::purchaseAnswered = [](const std::string& id, int status, const nlohmann::json& body) {
    OwnedItems::PurchaseAnswered(id, status, body);
  };
}

}  // namespace Marblemoor

/*
 * Shows one card for each player in the group's roster, followed by a card for adding a child, and
 * signs a chosen child in. Start fetches the groups, stores the last one's roster and ID for the
 * other screens, and has the cards drawn. Each card is a copy of the add card with its own text,
 * colour and listener. The arrows only change a scroll offset, which LateUpdate applies to the
 * content.
 */
#include "accounts/home/child_select_screen.h"

#include "accounts/home/home_screen_parts.h"
#include "platform/log.h"
#include "service/api_utils.h"
#include "service/group_api.h"
#include "service/player.h"
#include "service/user_api.h"
#include "shell/shell_hooks.h"
#include "shell/widgets.h"

namespace Marblemoor {

using namespace platform;
using namespace Lumora::UI;
using Lumora::API::GroupAPI;
using Lumora::API::HttpStatusCode;

namespace {
// The card's picture: a coloured disc with the child's initial, one colour
// per avatar key.
Color AvatarColor(const std::string& avatar) {
  // The hash only has to be stable, so that the same key keeps its colour. An empty key hashes to
  // 0 and gives Berry; "a" is 97, and 97 % 6 = 1 gives Blue.
  const Color colors[] = {Palette::Berry, Palette::Blue, Palette::Orange, Palette::Hill, Palette::Amber, Palette::Red};
  size_t h = 0;
  for (char c : avatar) h = h * 31 + static_cast<unsigned char>(c);
  return colors[h % 6];
}
}  // namespace

// Only the height comes from the add card; x depends on the slot number alone, so moving the add
// card along the row does not shift the others.
Vec2 ChildSelectScreen::CardPosition(int n, Vec2 addCard) {
  return {kFirstCardX + kCardSpacing * static_cast<float>(n), addCard.y};
}

namespace {
// Places a card: the rectangle's position, keeping its depth.
void PlaceCard(Object& card, Vec2 at) {
  if (auto* rt = RectTransform::Of(card)) rt->anchoredPosition = at;
}
Vec2 CardAt(const Object& card) {
  auto* rt = RectTransform::Of(card);
  return rt ? rt->anchoredPosition : Vec2{};
}
}  // namespace

void ChildSelectScreen::Awake() {
  // The offset is 0 at the start of the row and negative further along, so scrolling left stops at
  // 0.
  if (scrollLeft) scrollLeft->AddListener([this] { scroll_ = std::min(0.f, scroll_ + kCardSpacing); });
  if (scrollRight) scrollRight->AddListener([this] {
      // The extra 1 counts the add card. When the row fits within 1700 the limit is 0 and the
      // content cannot move.
      const float most = std::max(0.f, kCardSpacing * static_cast<float>(cards_ + 1) - 1700.f);
      scroll_ = std::max(-most, scroll_ - kCardSpacing);
    });
}

void ChildSelectScreen::Start() {
  PlayPhrase("findyourplayercard");
  if (addPlayerButton) {
    addPlayerButton->SetActive(true);
    if (auto* b = addPlayerButton->GetComponent<Button>()) {
      b->RemoveAllListeners();
      b->AddListener([] { GoTo("GoTo_AddChild"); });
    }
    // Puts the add card in the first slot until a reply arrives, so the screen can be used even if
    // the request fails.
    PlaceCard(*addPlayerButton, CardPosition(0, CardAt(*addPlayerButton)));
  }
  const nlohmann::json parent = Lumora::API::UserAPI::localparent.value_or(nlohmann::json::object());
  Ref<ChildSelectScreen> self = MakeRef(this);
  // The roster and group ID are shared, so they are stored even if the screen has gone by then;
  // only the drawing needs it.
  GroupAPI::groupsListForUser(TextOf(parent, "_id"), [self](HttpStatusCode status, nlohmann::json groups) {
    // A failed request or an empty list leaves the earlier roster and group ID untouched, and no
    // child cards are drawn.
    if (static_cast<int>(status) != 200 || !groups.is_array() || groups.empty()) return;
    const nlohmann::json& last = groups.back();
    roster = last.is_object() && last.contains("roster") ? last["roster"] : nlohmann::json::array();
    GroupAPI::groupID = TextOf(last, "_id");
    if (self) self->DrawCards();
  });
}

void ChildSelectScreen::DrawCards() {
  if (!addPlayerButton || !scrollContent) return;
  const Vec2 addAt = CardAt(*addPlayerButton);
  int n = 0;
  if (roster && roster->is_array()) {
    for (const auto& entry : *roster) {
      // Other users in the group are skipped without taking a slot, so n can fall behind the
      // position in the roster.
      if (TextOf(entry, "userType") != "Player") continue;
      Object* card = engine().Spawn(*addPlayerButton, scrollContent.get());
      PlaceCard(*card, CardPosition(n, addAt));
      card->SetLocalScale({1, 1, 1});
      card->SetName("childCard" + std::to_string(n));
      const std::string shownName = TextOf(entry, "firstName") + " " + TextOf(entry, "lastName");
      if (Object* label = card->FindChild("cardName")) {
        if (auto* t = label->GetComponent<Text>()) t->text = shownName;
      }
      if (Object* pic = card->FindChild("cardAvatar")) {
        if (auto* p = pic->GetComponent<Panel>()) p->color = AvatarColor(TextOf(entry, "avatar"));
        if (Object* initial = pic->FindChild("cardInitial"))
          if (auto* t = initial->GetComponent<Text>()) t->text = shownName.substr(0, 1);
      }
      if (auto* b = card->GetComponent<Button>()) {
        // The card is a copy of the add card, so listeners are cleared first; otherwise one that
        // came along could open the add-child screen.
        b->RemoveAllListeners();
        Ref<ChildSelectScreen> self = MakeRef(this);
        // The entry is captured by value because the shared roster can be replaced while the cards
        // are still on screen.
        b->AddListener([self, entry, shownName] {
          if (self) self->SelectChild(entry, shownName);
        });
      }
      ++n;
    }
  }
  // The scroll limit and LateUpdate both work from this count.
  cards_ = n;
  // The add card takes the slot after the last child: with three players in slots 0 to 2 it moves
  // to slot 3.
  PlaceCard(*addPlayerButton, CardPosition(n, addAt));
  addPlayerButton->SetAsLastSibling();
}

// Signs in with the user name and icon password from the roster entry. If that is refused, the
// screen stays as it is and only a log line is written.
void ChildSelectScreen::SelectChild(const nlohmann::json& entry, const std::string& shownName) {
  nlohmann::ordered_json body = {{"username", TextOf(entry, "username")}, {"password", TextOf(entry, "iconPassword")}};
  Lumora::API::UserAPI::Authenticate(body, [shownName](HttpStatusCode status, nlohmann::json answer) {
    if (static_cast<int>(status) != 200) {
      Log::Info("Wrong player code");
      return;
    }
    // The child's token becomes the current one before the profile load starts, and world select
    // opens only when that load reports back.
    Lumora::API::APIUtils::setCurrentAuthToken(Lumora::API::APIUtils::retrieveToken(answer));
    Lumora::API::Player::Init([] {
      ShellHooks::Call(ShellHooks::logAction, std::string("LOGGED_IN"));
      GoTo("GoTo_WorldSelect");
    });
  });
}

// Applies the offset every frame, so the arrow handlers need only change the number. Both arrows
// show or hide together, depending on whether the row is wider than 1700.
void ChildSelectScreen::LateUpdate() {
  if (scrollContent)
    if (auto* rt = RectTransform::Of(*scrollContent)) rt->anchoredPosition.x = scroll_;
  const bool overflow = kCardSpacing * static_cast<float>(cards_ + 1) > 1700.f;
  if (scrollLeft) scrollLeft->object().SetActive(overflow);
  if (scrollRight) scrollRight->object().SetActive(overflow);
}

void BuildChildSelectScreen(Scene& scene) {
  Object* canvas = MakeHomeCanvas(scene, "ChildSelectCanvas", false);
  auto* screen = canvas->AddComponent<ChildSelectScreen>();
  MakeTitle(canvas, "Find your player card!");
  MakeBackButton(canvas);
  // The scroll view: its content slides sideways under the arrows.
  Object* view = MakeBox(canvas, "scrollView", {0.5f, 0.5f}, {0, -40}, {1720, 620});
  Object* content = MakeBox(view, "content", {0, 0.5f}, {0, 0}, {1720, 620});
  // With the pivot on the left edge, an offset of 0 lines the content up with the view's left
  // side, so scroll_ can be used directly as x.
  RectTransform::Of(*content)->pivot = {0, 0.5f};
  screen->scrollContent = content->SelfRef();
  // The add-child card, also the pattern of every child card. Its
  // rectangle's left edge sits at the card position.
  Object* add = MakeBox(content, "addPlayerButton", {0, 0.5f}, {0, 0}, {420, 560});
  RectTransform::Of(*add)->pivot = {0, 0.5f};
  auto* face = AddPanel(add, Palette::Cream, 48);
  face->outlineWidth = 8;
  face->outline = Palette::Sun;
  // DrawCards finds the parts by the names cardAvatar, cardInitial and cardName. If one is renamed
  // only here, the child cards keep the "+" or "Add a child" of this pattern.
  Object* pic = MakeBox(add, "cardAvatar", {0.5f, 1}, {0, -170}, {240, 240});
  // The picture and its letter ignore presses so that these reach the button on the card itself.
  AddPanel(pic, Palette::Grass, 120)->raycastTarget = false;
  AddText(MakeFill(pic, "cardInitial"), "+", 150, Palette::White)->raycastTarget = false;
  AddText(MakeBox(add, "cardName", {0.5f, 0}, {0, 110}, {400, 120}), "Add a child", 52, Palette::Ink);
  add->AddComponent<Button>();
  screen->addPlayerButton = add->SelfRef();
  screen->scrollLeft = MakeRef(MakeButton(canvas, "scrollLeft", "<", {0, 0.5f}, {70, -40}, {100, 160}, Palette::Blue, 72));
  screen->scrollRight = MakeRef(MakeButton(canvas, "scrollRight", ">", {1, 0.5f}, {-70, -40}, {100, 160}, Palette::Blue, 72));
}

}  // namespace Marblemoor

/*
 * Builds the class cards from the lists EnterCode keeps and reopens the class whose card is
 * tapped. Start clones an inactive template once per remembered class and gives the clone its
 * code, name and picture. A tap only sets a flag and asks for a new network check;
 * ClassButton::Update sends the request once the network is verified. The answer goes into the
 * static PlayerSelectScreen::roster and EnterCode::groupID, which the following screens read.
 */
#include "accounts/signin/class_select_screen.h"

#include "accounts/avatar_controller.h"
#include "accounts/home/home_screen_parts.h"
#include "accounts/signin/enter_code.h"
#include "accounts/signin/player_select_screen.h"
#include "accounts/signin/sign_in_parts.h"
#include "game/game_utils.h"
#include "platform/reachability.h"
#include "service/group_api.h"
#include "shell/reachability_setup.h"
#include "platform/usage.h"
#include "shell/widgets.h"

namespace Marblemoor {

using namespace platform;
using namespace Lumora::UI;
using Lumora::API::HttpStatusCode;

// Removes at most one quote at each end. A lone quote mark ends as an empty string, because the
// second test looks at the already shortened name. Escapes inside the name stay as they are, so
// this serves only as the fallback when JSON parsing fails.
std::string ClassSelectScreen::ShownName(const std::string& saved) {
  std::string name = saved;
  if (!name.empty() && name.front() == '"') name.erase(0, 1);
  if (!name.empty() && name.back() == '"') name.pop_back();
  return name;
}

void ClassSelectScreen::Start() {
  if (!buttonTemplate || !buttonContainer) return;
  EnterCode::Load();
  const auto& codes = EnterCode::codeList;
  const auto& names = EnterCode::classList;
  const auto& pictures = EnterCode::avatarList;
  // The lists are saved separately and may differ in length, so the shorter of codes and names
  // sets the number of cards. With 3 codes and 2 names, 2 cards appear. A missing picture does not
  // drop a card; it is looked up with an empty key.
  const size_t count = std::min(codes.size(), names.size());
  const CardGrid grid = CardGrid::For(static_cast<int>(count));
  for (size_t i = 0; i < count; ++i) {
    Object* card = engine().Spawn(*buttonTemplate, buttonContainer.get());
    card->SetName("classButton" + std::to_string(i));
    card->SetActive(true);
    card->SetLocalScale({1, 1, 1});
    grid.Place(*card, static_cast<int>(i));
    auto* b = card->GetComponent<ClassButton>();
    if (!b) continue;
    b->classCode = codes[i];
    // The saved name is JSON string text; decode it, or show it as it is.
    std::string shown = ShownName(names[i]);
    try {
      auto parsed = nlohmann::json::parse(names[i]);
      if (parsed.is_string()) shown = parsed.get<std::string>();
    } catch (const std::exception&) {
    }
    if (b->classNameText) b->classNameText->text = shown;
    if (b->avatarImage) b->avatarImage->sprite = AvatarController::GetAvatar(i < pictures.size() ? pictures[i] : "");
    // The listener holds a Ref and tests it when the tap arrives, instead of relying on a raw
    // pointer to the card.
    Ref<ClassButton> self = MakeRef(b);
    if (auto* button = card->GetComponent<Button>()) button->AddListener([self] {
        if (self) self->SelectClass();
      });
  }
}

void ClassSelectScreen::GoToClassCode() { GoTo("GoTo_ClassCode"); }

void ClassSelectScreen::ClearAllClassCodes() {
  EnterCode::ClearClassCodes();
  GoTo("GoTo_ClassCode");
}

// Nothing is sent here. The new check is requested first, so that Update acts on its result and
// not on an older verified status.
void ClassButton::SelectClass() {
  if (auto* r = Reachability::Current()) r->forceReverification();
  submitStoredCode = true;
}

void ClassButton::Update() {
  // No connection test and no request runs while the wrong-code dialog is waiting for its OK.
  if (wrongCode) return;
  const ReachabilityStatus status = CurrentNetworkStatus();
  if (status == ReachabilityStatus::PendingVerification) return;
  if (submitStoredCode && status == ReachabilityStatus::NetVerified) {
    // Cleared before sending, otherwise each later frame would send the same request again while
    // the answer is under way.
    submitStoredCode = false;
    Send();
    return;
  }
  // Reached when there is nothing to submit or the network is not verified. A tap made meanwhile
  // stays recorded and is sent when the status becomes NetVerified.
  GameUtils::TestConnection();
}

void ClassButton::Send() {
  Ref<ClassButton> self = MakeRef(this);
  Lumora::API::GroupAPI::getGroupByGroupCode(classCode, [self](HttpStatusCode status, nlohmann::json answer) {
    if (!self) return;
    if (static_cast<int>(status) == 200 && answer.is_object()) {
      // Roster and group id must be in place before the scene change, since
      // PlayerSelectScreen::Start builds its cards from the roster. An answer without one gives an
      // empty array and so no cards.
      PlayerSelectScreen::roster = answer.contains("roster") ? answer["roster"] : nlohmann::json::array();
      EnterCode::groupID = EntryField(answer, "_id");
      GoTo("GoTo_PlayerSelect");
      self->engine().usage().Send("classSelect.success");
      return;
    }
    PlayBadCodeLine();
    // Holds Update back until OK clears it; the same card can then be tapped again.
    self->wrongCode = true;
    ShowInvalidCodeDialog([self] {
      if (self) self->wrongCode = false;
    });
    self->engine().usage().Send("classSelect.failed");
  });
}

// The copied references still name the template's text and image. Remapping makes them name the
// clone's own, so that Start fills each card and not the template.
void ClassButton::OnCloned(const CloneMap& map) {
  classNameText = map.Remap(classNameText);
  avatarImage = map.Remap(avatarImage);
}

void BuildClassSelectScreen(Scene& scene) {
  Object* canvas = MakeHomeCanvas(scene, "ClassSelectCanvas", false);
  auto* screen = canvas->AddComponent<ClassSelectScreen>();
  MakeTitle(canvas, "Find your class!");
  MakeBackButton(canvas);
  Object* container = MakeBox(canvas, "buttonContainer", {0.5f, 0.5f}, {0, -40}, {1800, 700});
  screen->buttonContainer = container->SelfRef();
  CardParts card = MakeCard(container, "classButtonTemplate");
  auto* button = card.root->AddComponent<ClassButton>();
  button->classNameText = MakeRef(card.name);
  button->avatarImage = MakeRef(card.picture);
  // The template sits in the same container as its clones and stays inactive so that it is not
  // shown; Start activates each clone.
  card.root->SetActive(false);
  screen->buttonTemplate = card.root->SelfRef();
  Ref<ClassSelectScreen> self = screen->SelfRef();
  MakeButton(canvas, "newClassButton", "New class code", {0.5f, 0}, {-330, 110}, {560, 130}, Palette::Blue, 52)
      ->AddListener([self] {
        if (self) self->GoToClassCode();
      });
  MakeButton(canvas, "forgetClassesButton", "Forget classes", {0.5f, 0}, {330, 110}, {560, 130}, Palette::Berry, 52)
      ->AddListener([self] {
        if (self) self->ClearAllClassCodes();
      });
}

}  // namespace Marblemoor

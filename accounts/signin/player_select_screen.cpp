/*
 * Shows the players of the static roster as cards and passes the tapped one on to the player code
 * screen. Start filters the roster, sizes the grid and clones an inactive template for each
 * player. The roster must be set before the scene opens, which the class code and class select
 * screens do. A tap stores the entry in EnterCode::selectedPlayer, from which the sign-in request
 * is built.
 */
#include "accounts/signin/player_select_screen.h"

#include "accounts/avatar_controller.h"
#include "accounts/home/home_screen_parts.h"
#include "accounts/signin/enter_code.h"
#include "accounts/signin/sign_in_parts.h"
#include "platform/usage.h"
#include "shell/widgets.h"

namespace Marblemoor {

using namespace platform;
using namespace Lumora::UI;

void PlayerSelectScreen::Start() {
  if (!buttonTemplate || !buttonContainer) return;
  // Filtered before any card is placed because the grid needs the final count. Of three entries
  // with one whose userType is not exactly "Player", the grid is laid out for two. A roster that
  // is not an array gives no cards.
  std::vector<nlohmann::json> players;
  if (roster.is_array())
    for (const auto& entry : roster)
      if (EntryField(entry, "userType") == "Player") players.push_back(entry);
  const CardGrid grid = CardGrid::For(static_cast<int>(players.size()));
  int n = 0;
  for (const auto& entry : players) {
    Object* card = engine().Spawn(*buttonTemplate, buttonContainer.get());
    card->SetName("playerCard" + std::to_string(n));
    card->SetActive(true);
    card->SetLocalScale({1, 1, 1});
    grid.Place(*card, n);
    if (auto* b = card->GetComponent<PlayerButton>()) {
      // The whole entry is kept, not just the name shown, because EnterCode::SendPlayerCode later
      // needs its "_id", "username" and "grade".
      b->player = entry;
      b->avatarString = EntryField(entry, "avatar");
      if (b->playerNameText) b->playerNameText->text = EntryField(entry, "firstName") + " " + EntryField(entry, "lastName");
      if (b->avatarImage) b->avatarImage->sprite = AvatarController::GetAvatar(b->avatarString);
      Ref<PlayerButton> self = MakeRef(b);
      if (auto* button = card->GetComponent<Button>()) button->AddListener([self] {
          if (self) self->SelectPlayer();
        });
    }
    ++n;
  }
  cards_ = n;
  PlayPhrase("findyourplayercard");
}

void PlayerButton::SelectPlayer() {
  engine().usage().Send("playerSelect.select");
  // Must be set before the scene change, since the next screen signs in whichever player is stored
  // here.
  EnterCode::selectedPlayer = player;
  GoTo("GoTo_PlayerCode");
}

// Points the clone at its own text and image; otherwise Start would write each name and picture
// into the template.
void PlayerButton::OnCloned(const CloneMap& map) {
  playerNameText = map.Remap(playerNameText);
  avatarImage = map.Remap(avatarImage);
}

void BuildPlayerSelectScreen(Scene& scene) {
  Object* canvas = MakeHomeCanvas(scene, "PlayerSelectCanvas", false);
  auto* screen = canvas->AddComponent<PlayerSelectScreen>();
  MakeTitle(canvas, "Find your player card!");
  MakeBackButton(canvas);
  Object* container = MakeBox(canvas, "buttonContainer", {0.5f, 0.5f}, {0, -60}, {1800, 860});
  screen->buttonContainer = container->SelfRef();
  CardParts card = MakeCard(container, "playerCardTemplate");
  auto* button = card.root->AddComponent<PlayerButton>();
  button->playerNameText = MakeRef(card.name);
  button->avatarImage = MakeRef(card.picture);
  // Keeps the template itself out of sight among the cards; Start activates the clones.
  card.root->SetActive(false);
  screen->buttonTemplate = card.root->SelfRef();
}

}  // namespace Marblemoor

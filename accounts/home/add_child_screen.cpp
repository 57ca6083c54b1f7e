/*
 * Checks the add-child form and sends the new child to the service as part of the group's whole
 * roster. A submit first makes sure a group is known, by using the stored ID, taking the last
 * listed group or creating one. It then updates the roster, reloads the parent's record and moves
 * to child select. The group ID, roster and parent are shared with the other screens, and each
 * reply starts the next step.
 */
#include "accounts/home/add_child_screen.h"

#include "accounts/home/child_select_screen.h"
#include "service/group_api.h"
#include "service/user_api.h"
#include "shell/text_field.h"
#include "shell/widgets.h"

namespace Marblemoor {

using namespace platform;
using namespace Lumora::UI;
using Lumora::API::GroupAPI;
using Lumora::API::HttpStatusCode;
using Lumora::API::UserAPI;

namespace {
// The order matters: StartingWorldOption switches on the position in this list, so moving or
// inserting a label changes the world that is offered.
const std::vector<std::string> kGrades = {"Pre-K", "K", "1", "2", "3+"};

// Replies can arrive after the screen is gone, so the reference is tested before the button is
// touched.
void Enable(const Ref<AddChildScreen>& self) {
  if (self && self->submitButton) self->submitButton->interactable = true;
}
}  // namespace

// Both numbers are zero-based positions, not labels. Grade option 2 (label "1") gives option 12,
// which is shown as world 13; option 4 ("3+") falls to the default, 24, which is world 25.
int AddChildScreen::StartingWorldOption(int gradeOption) {
  switch (gradeOption) {
    case 0: return 0;
    case 1: return 1;
    case 2: return 12;
    case 3: return 18;
    default: return 24;
  }
}

// Wires only the controls that are set by the time this runs.
void AddChildScreen::Awake() {
  if (submitButton) submitButton->AddListener([this] { AddPlayerButton(); });
  if (playerGrade) playerGrade->onValueChanged = [this](int g) { GradeChanged(g); };
}

void AddChildScreen::Start() {
  if (playerStartingWorld) {
    playerStartingWorld->options.clear();
    for (int w = 1; w <= 25; ++w) playerStartingWorld->options.push_back(std::to_string(w));
  }
  if (firstNamePrompt) firstNamePrompt->SetActive(false);
  if (lastNamePrompt) lastNamePrompt->SetActive(false);
  // Grade 0 and world 0 match StartingWorldOption(0), so the form starts out consistent before any
  // grade change.
  if (playerGrade) playerGrade->value = 0;
  if (playerStartingWorld) playerStartingWorld->value = 0;
}

// Replaces the starting world even if the parent had already picked one by hand.
void AddChildScreen::GradeChanged(int gradeOption) {
  if (playerStartingWorld) playerStartingWorld->SetValue(StartingWorldOption(gradeOption));
}

// ordered_json keeps insertion order, so the order of these assignments is the order of the keys
// that are sent.
nlohmann::ordered_json AddChildScreen::ChildEntry() const {
  std::string grade = playerGrade ? playerGrade->Current() : "";
  // Only this label differs from the value sent; the others go out as shown.
  if (grade == "3+") grade = "3";
  nlohmann::ordered_json e = nlohmann::ordered_json::object();
  e["grade"] = grade;
  e["existing"] = false;
  e["firstName"] = playerFirstName ? playerFirstName->text : "";
  e["lastName"] = playerLastName ? playerLastName->text : "";
  e["schools"] = nlohmann::ordered_json::object();
  e["userType"] = "Player";
  // Turns the zero-based option into a world number: option 12 is sent as 13.
  e["startingWorld"] = playerStartingWorld ? playerStartingWorld->value + 1 : 1;
  return e;
}

// The button is locked first so that a second press cannot start another submit. Each path that
// ends in an error must therefore enable it again.
void AddChildScreen::AddPlayerButton() {
  if (submitButton) submitButton->interactable = false;
  // Only empty text counts as missing; a name made of spaces passes.
  const bool noFirst = !playerFirstName || playerFirstName->text.empty();
  const bool noLast = !playerLastName || playerLastName->text.empty();
  if (noFirst || noLast) {
    if (firstNamePrompt) firstNamePrompt->SetActive(noFirst);
    if (lastNamePrompt) lastNamePrompt->SetActive(noLast);
    ShowErrorDialog("Missing Fields", "Error adding Child. First name and last name are required.");
    if (submitButton) submitButton->interactable = true;
    return;
  }
  if (firstNamePrompt) firstNamePrompt->SetActive(false);
  if (lastNamePrompt) lastNamePrompt->SetActive(false);
  // With a known group the listing is skipped, and UpdateRoster builds on whatever roster is
  // already stored.
  if (GroupAPI::groupID) {
    UpdateRoster(*GroupAPI::groupID);
    return;
  }
  // The callbacks hold a reference they can test, not a bare this, because the replies may outlive
  // the screen.
  Ref<AddChildScreen> self = MakeRef(this);
  const nlohmann::json parent = UserAPI::localparent.value_or(nlohmann::json::object());
  GroupAPI::groupsListForUser(TextOf(parent, "_id"), [self, parent](HttpStatusCode status, nlohmann::json groups) {
    // When there are several groups the last one is used, the same choice child select makes.
    if (static_cast<int>(status) == 200 && groups.is_array() && !groups.empty()) {
      const nlohmann::json& last = groups.back();
      // A group without a roster counts as having an empty one, so the new child becomes its first
      // entry.
      ChildSelectScreen::roster = last.is_object() && last.contains("roster") ? last["roster"] : nlohmann::json::array();
      GroupAPI::groupID = TextOf(last, "_id");
      if (self) self->UpdateRoster(*GroupAPI::groupID);
      return;
    }
    if (static_cast<int>(status) == 200) {  // no group yet (an empty list arrives as {"msg": ...})
      nlohmann::ordered_json group = nlohmann::ordered_json::object();
      group["active"] = true;
      group["gradeList"] = nlohmann::ordered_json::array();
      group["groupName"] = TextOf(parent, "firstName") + " " + TextOf(parent, "lastName") + "'s Group";
      GroupAPI::createGroup(group, [self](HttpStatusCode status, nlohmann::json made) {
        // Creation succeeds only with 201; the other calls here expect 200.
        if (static_cast<int>(status) != 201) {
          ShowErrorDialog("Error", "Error creating group for user.");
          Enable(self);
          return;
        }
        GroupAPI::groupID = TextOf(made, "_id");
        if (self) self->UpdateRoster(*GroupAPI::groupID);
      });
      return;
    }
    ShowErrorDialog("Error", "Error listing groups of users");
    Enable(self);
  });
}

// Sends the full list, old entries first and the new child last. The child is added to a copy, so
// the shared roster stays as it was if the update fails.
void AddChildScreen::UpdateRoster(const std::string&) {
  nlohmann::ordered_json users = nlohmann::ordered_json::array();
  if (ChildSelectScreen::roster && ChildSelectScreen::roster->is_array())
    for (const auto& entry : *ChildSelectScreen::roster) users.push_back(nlohmann::ordered_json::parse(entry.dump()));
  users.push_back(ChildEntry());
  Ref<AddChildScreen> self = MakeRef(this);
  GroupAPI::updateRoster(users, [self](HttpStatusCode status, nlohmann::json) {
    if (static_cast<int>(status) != 200) {
      Enable(self);
      ShowErrorDialog("Error", "Error adding child to group.");
      return;
    }
    // Runs only after the roster was accepted. The screen changes once the fresh parent record is
    // stored, so child select starts with current data.
    UserAPI::GetMe([self](HttpStatusCode status, nlohmann::json me) {
      if (static_cast<int>(status) != 200) {
        ShowErrorDialog("Error", "Error finding parent account.");
        Enable(self);
        return;
      }
      UserAPI::localparent = me;
      Enable(self);
      GoTo("GoTo_ChildSelect");
    });
  });
}

void BuildAddChildScreen(Scene& scene) {
  Object* canvas = MakeHomeCanvas(scene, "AddChildCanvas", true);
  auto* screen = canvas->AddComponent<AddChildScreen>();
  MakeTitle(canvas, "Add a child", -90);
  MakeBackButton(canvas);
  Object* card = MakeFormCard(canvas, {1500, 820}, -60);
  MakeCaption(card, "First name", {-360, 325}, 620);
  screen->playerFirstName = MakeRef(MakeTextField(card, "playerFirstName", "First name", {0.5f, 0.5f}, {-360, 240}, {620, 100}, 48));
  MakeCaption(card, "Last name", {360, 325}, 620);
  screen->playerLastName = MakeRef(MakeTextField(card, "playerLastName", "Last name", {0.5f, 0.5f}, {360, 240}, {620, 100}, 48));
  // Builds a hint under the name field at the same x. It is created visible, and Start hides it
  // until a submit finds that field empty.
  auto prompt = [&](const char* name, float x) {
    Object* p = MakeBox(card, name, {0.5f, 0.5f}, {x, 160}, {620, 50});
    AddText(p, "Please fill this in", 36, Palette::Red, TextAlign::Left);
    return p->SelfRef();
  };
  screen->firstNamePrompt = prompt("firstNamePrompt", -360);
  screen->lastNamePrompt = prompt("lastNamePrompt", 360);
  MakeCaption(card, "Grade", {-360, 60}, 620);
  OptionStepper* grade = MakeOptionStepper(card, "playerGrade", {-360, -30}, 620);
  grade->options = kGrades;
  screen->playerGrade = MakeRef(grade);
  MakeCaption(card, "Starting world", {360, 60}, 620);
  screen->playerStartingWorld = MakeRef(MakeOptionStepper(card, "playerStartingWorld", {360, -30}, 620));
  screen->submitButton =
      MakeRef(MakeButton(card, "submitButton", "Add this child", {0.5f, 0.5f}, {0, -270}, {620, 130}, Palette::Grass, 56));
}

}  // namespace Marblemoor

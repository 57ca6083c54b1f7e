/*
 * Creates a parent account and goes straight on into a signed-in session. RegisterUser takes one
 * snapshot of the form and uses it for three chained requests: register, authenticate, fetch the
 * profile. A failure at any of them shows its own error dialog, enables the submit button again
 * and ends the chain. Success replaces the device's session, stores the parent and opens the
 * add-child screen.
 */
#include "accounts/home/register_parent_screen.h"

#include "accounts/home/child_select_screen.h"
#include "accounts/home/home_screen_parts.h"
#include "accounts/home/signed_in_parent.h"
#include "service/api_utils.h"
#include "service/user_api.h"
#include "shell/text_field.h"
#include "shell/widgets.h"

namespace Marblemoor {

using namespace platform;
using namespace Lumora::UI;
using Lumora::API::HttpStatusCode;

namespace {
// A missing field counts as empty text, so Record() can always be built in full.
std::string Typed(const Ref<InputField>& f) { return f ? f->text : std::string(); }

// Called from service callbacks, which can arrive after the screen has closed; both the screen and
// its button are tested for that reason.
void Enable(const Ref<RegisterParentScreen>& self) {
  if (self && self->submitButton) self->submitButton->interactable = true;
}
}  // namespace

void RegisterParentScreen::Awake() {
  if (submitButton) submitButton->AddListener([this] { RegisterUser(); });
  // The tap only flips the flag. LateUpdate derives the mark from it each frame, so the two cannot
  // drift apart.
  if (marketingOptin) marketingOptin->AddListener([this] { receivePromotions = !receivePromotions; });
}

void RegisterParentScreen::LateUpdate() {
  if (marketingOptinMark) marketingOptinMark->text = receivePromotions ? "X" : "";
}

nlohmann::ordered_json RegisterParentScreen::Record() const {
  // An ordered_json keeps the order of insertion, whereas plain json would sort the keys by name.
  // Moving one of the lines below therefore changes the order that is sent.
  nlohmann::ordered_json r = nlohmann::ordered_json::object();
  r["avatar"] = "avatar-1";
  r["email"] = Typed(emailAddressInput);
  // The e-mail address doubles as the user name. The sign-in below and the remembered record both
  // take "username", so the two keys must stay equal.
  r["username"] = Typed(emailAddressInput);
  r["firstName"] = Typed(firstNameInput);
  r["lastName"] = Typed(lastNameInput);
  r["password"] = Typed(passwordInput);
  r["promoCode"] = Typed(promoInput);
  r["receivePromotions"] = receivePromotions;
  r["userType"] = "Parent";
  return r;
}

void RegisterParentScreen::RegisterUser() {
  // Stays disabled through all three requests, so that a second tap cannot register the same
  // address twice; each way out of the chain enables it again.
  if (submitButton) submitButton->interactable = false;
  // Taken once and copied into the callbacks: typing that happens during the requests cannot make
  // the sign-in differ from the account just registered.
  const nlohmann::ordered_json record = Record();
  Ref<RegisterParentScreen> self = MakeRef(this);
  Lumora::API::UserAPI::RegisterUser(record, [self, record](HttpStatusCode status, nlohmann::json answer) {
    // Registration answers 201 (created) on success, whereas the two later requests are checked
    // for 200.
    if (static_cast<int>(status) != 201) {
      Enable(self);
      std::string message;
      // The service's own explanation is added only when it is a string; otherwise message stays
      // empty and the dialog shows just the fixed sentence.
      if (answer.is_object())
        if (auto it = answer.find("message"); it != answer.end() && it->is_string()) message = it->get<std::string>();
      ShowErrorDialog("Error", "Error creating parent account. " + message);
      return;
    }
    // The whole record serves as the sign-in body, since it already holds "username" and
    // "password".
    Lumora::API::UserAPI::Authenticate(record, [self, record](HttpStatusCode status, nlohmann::json signIn) {
      if (static_cast<int>(status) != 200) {
        ShowErrorDialog("Error", "Error authenticating parent account.");
        Enable(self);
        return;
      }
      // Record() writes both values as strings, so these get calls cannot throw. The token must be
      // stored before GetMe, which receives none.
      StartParentSession(record["username"].get<std::string>(), record["password"].get<std::string>(),
                         Lumora::API::APIUtils::retrieveToken(signIn));
      Lumora::API::UserAPI::GetMe([self](HttpStatusCode status, nlohmann::json me) {
        if (static_cast<int>(status) != 200) {
          ShowErrorDialog("Error", "Error finding parent account.");
          Enable(self);
          return;
        }
        Lumora::API::UserAPI::localparent = me;
        // A roster left from another parent must not appear under this new account.
        ChildSelectScreen::roster.reset();
        GoTo("GoTo_AddChild");
        Enable(self);
      });
    });
  });
}

void BuildRegisterParentScreen(Scene& scene) {
  Object* canvas = MakeHomeCanvas(scene, "RegisterCanvas", true);
  auto* screen = canvas->AddComponent<RegisterParentScreen>();
  MakeTitle(canvas, "Make a home account", -90);
  MakeBackButton(canvas);
  Object* card = MakeFormCard(canvas, {1500, 820}, -60);
  // Places a caption and its field as a pair. The caption's centre is 85 above the field's: for a
  // field at y = 280 it is at 365, so the 56 high caption ends at 337, just above the field's top
  // edge at 330.
  auto field = [&](const char* name, const char* caption, const char* hint, Vec2 at, float width, bool secret = false) {
    MakeCaption(card, caption, {at.x, at.y + 85}, width);
    return MakeRef(MakeTextField(card, name, hint, {0.5f, 0.5f}, at, {width, 100}, 48, secret));
  };
  screen->firstNameInput = field("firstNameInput", "Your first name", "First name", {-360, 280}, 620);
  screen->lastNameInput = field("lastNameInput", "Your last name", "Last name", {360, 280}, 620);
  screen->emailAddressInput = field("emailAddressInput", "E-mail", "you@example.com", {-360, 90}, 620);
  screen->passwordInput = field("passwordInput", "Password (8 or more letters)", "Password", {360, 90}, 620, true);
  screen->promoInput = field("promoInput", "Promotion code (if you have one)", "Code", {-360, -100}, 620);
  Button* optin = MakeButton(card, "marketingOptin", "", {0.5f, 0.5f}, {90, -100}, {90, 90}, Palette::Blue, 56);
  screen->marketingOptin = MakeRef(optin);
  // The button's own label serves as the tick mark. It is created empty, which matches
  // receivePromotions being false at first.
  screen->marketingOptinMark = MakeRef(optin->Label());
  AddText(MakeBox(card, "optinText", {0.5f, 0.5f}, {420, -100}, {540, 100}), "Send me news by e-mail", 40, Palette::Ink,
          TextAlign::Left);
  screen->submitButton =
      MakeRef(MakeButton(card, "submitButton", "Make my account", {0.5f, 0.5f}, {0, -300}, {620, 130}, Palette::Grass, 56));
}

}  // namespace Marblemoor

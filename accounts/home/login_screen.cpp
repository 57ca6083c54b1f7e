/*
 * Signs a grown-up in and sends them on by account type. The text fields feed email and password,
 * Login authenticates with them, StartParentSession stores the session, and GetMe then fetches the
 * profile. A parent goes on to choose a child, while another kind of account starts playing as
 * itself. The steps are nested callbacks, since each needs the answer of the one before, and the
 * screen may be gone by the time they run.
 */
#include "accounts/home/login_screen.h"

#include "accounts/home/home_screen_parts.h"
#include "accounts/home/signed_in_parent.h"
#include "accounts/local_data_util.h"
#include "platform/log.h"
#include "platform/prefs.h"
#include "service/api_utils.h"
#include "service/group_api.h"
#include "service/player.h"
#include "service/player_hooks.h"
#include "service/user_api.h"
#include "shell/shell_hooks.h"
#include "shell/text_field.h"
#include "shell/widgets.h"

namespace Marblemoor {

using namespace platform;
using namespace Lumora::UI;
using Lumora::API::HttpStatusCode;

void LoginScreen::Awake() {
  // The members follow the fields on each change, so Login reads the two strings and never the
  // input fields.
  if (emailInput) emailInput->AddValueChanged([this](const std::string& t) { SetEmail(t); });
  if (passwordInput) passwordInput->AddValueChanged([this](const std::string& t) { SetPassword(t); });
  if (loginButton) loginButton->AddListener([this] { Login(); });
}

void LoginScreen::Start() { ClosePopup(); }

void LoginScreen::ClosePopup() {
  if (wrongPasswordDialog) wrongPasswordDialog->SetActive(false);
}

void LoginScreen::Login() {
  engine().usage().Send("teacherLogin.login");
  // Disabled while the request is under way, so a second tap cannot start a second sign-in; the
  // first answer enables it again, whatever its status.
  if (loginButton) loginButton->interactable = false;
  nlohmann::ordered_json body = {{"username", email}, {"password", password}};
  // The callback holds a Ref rather than this and tests it before each use, because the player can
  // leave the screen before the answer comes. The session is still started in that case.
  Ref<LoginScreen> self = MakeRef(this);
  // Copies of what was sent: the fields stay editable during the request, and the session must
  // remember the pair that the service accepted, not later typing.
  const std::string typedEmail = email, typedPassword = password;
  Lumora::API::UserAPI::Authenticate(body, [self, typedEmail, typedPassword](HttpStatusCode status, nlohmann::json answer) {
    if (self && self->loginButton) self->loginButton->interactable = true;
    if (static_cast<int>(status) != 200) {
      if (self && self->wrongPasswordDialog) self->wrongPasswordDialog->SetActive(true);
      return;
    }
    // Has to come before GetMe, which is given no token and so depends on the one stored here.
    StartParentSession(typedEmail, typedPassword, Lumora::API::APIUtils::retrieveToken(answer));
    Lumora::API::UserAPI::GetMe([](HttpStatusCode status, nlohmann::json me) {
      if (static_cast<int>(status) != 200) {
        Log::Info("error, unable to get user for token");
        return;
      }
      // The profile is kept only for a parent; localparent is set before the route so that the
      // next screen can find it.
      if (IsParent(me)) {
        Lumora::API::UserAPI::localparent = me;
        GoTo("GoTo_ChildSelect");
        return;
      }
      // A teacher plays under their own account.
      Lumora::API::Player::Logout();
      // Drops the profile of a parent who was signed in earlier, so that it does not linger beside
      // this account.
      Lumora::API::UserAPI::localparent.reset();
      ShellHooks::Call(ShellHooks::clearTopBarPlayer);
      // The world screen is opened from Init's callback, not after the call, so that it appears
      // only once the player has been set up and the most recently played world has been reset.
      Lumora::API::Player::Init([] {
        ShellHooks::Call(Lumora::API::PlayerHooks::resetMostRecentlyPlayedWorld);
        GoTo("GoTo_WorldSelect");
      });
    });
  });
}

void BuildLoginScreen(Scene& scene) {
  Object* canvas = MakeHomeCanvas(scene, "LoginCanvas", true);
  auto* screen = canvas->AddComponent<LoginScreen>();
  MakeTitle(canvas, "Grown-ups: sign in");
  MakeBackButton(canvas);
  Object* card = MakeFormCard(canvas, {1100, 700}, -40);
  MakeCaption(card, "E-mail", {-180, 270}, 700);
  screen->emailInput = MakeRef(MakeTextField(card, "emailInput", "you@example.com", {0.5f, 0.5f}, {0, 190}, {900, 110}));
  MakeCaption(card, "Password", {-180, 100}, 700);
  screen->passwordInput =
      MakeRef(MakeTextField(card, "passwordInput", "Password", {0.5f, 0.5f}, {0, 20}, {900, 110}, 52, true));
  screen->loginButton =
      MakeRef(MakeButton(card, "loginButton", "Sign in", {0.5f, 0.5f}, {0, -140}, {480, 130}, Palette::Grass, 60));
  Button* create =
      MakeButton(card, "registerButton", "New here? Make an account", {0.5f, 0.5f}, {0, -280}, {760, 100}, Palette::Blue, 44);
  create->AddListener([] { GoTo("GoTo_RegisterUser"); });

  // The panel shown when the service refuses the sign-in.
  Object* wrong = MakeFill(canvas, "wrongPasswordDialog");
  // Unlike the decorative panels of the canvas, this one leaves raycastTarget alone, so that the
  // dimmed form behind the message does not take taps. Its alpha of 0.62 keeps the form visible.
  AddPanel(MakeFill(wrong, "backdrop"), Color{0.08f, 0.08f, 0.16f, 0.62f});
  Object* box = MakeBox(wrong, "box", {0.5f, 0.5f}, {0, 0}, {1000, 460});
  auto* boxFace = AddPanel(box, Palette::Cream, 48);
  boxFace->outlineWidth = 8;
  boxFace->outline = Palette::Red;
  AddText(MakeBox(box, "text", {0.5f, 0.5f}, {0, 80}, {900, 200}),
          "That e-mail and password do not match. Please try again.", 48, Palette::Ink);
  Button* ok = MakeButton(box, "closeButton", "OK", {0.5f, 0.5f}, {0, -120}, {300, 120}, Palette::Grass, 56);
  ok->AddListener([screen] { screen->ClosePopup(); });
  screen->wrongPasswordDialog = wrong->SelfRef();
  // Built hidden. Login shows it when authentication fails, and ClosePopup hides it again for the
  // next try.
  wrong->SetActive(false);
}

}  // namespace Marblemoor

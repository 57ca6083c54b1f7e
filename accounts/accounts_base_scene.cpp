#include "accounts/accounts_base_scene.h"

#include "accounts/encryption.h"
#include "accounts/local_data_util.h"
#include "accounts/parent_lock.h"
#include "accounts/skill_testing_question.h"
#include "platform/engine.h"
#include "service/group_api.h"
#include "service/player_hooks.h"
#include "service/user_api.h"
#include "shell/shell_hooks.h"
#include "shell/ui_route_controller.h"

namespace Marblemoor {

namespace {
// Gives the route controller the parent gate's pop-up template once both
// exist (creation steps of the base scene run in order).
class ParentGateSetup : public platform::ComponentOf<ParentGateSetup> {
 protected:
  void Awake() override {
    if (auto* routes = Lumora::UI::UIRouteController::getInstance())
      if (!routes->skillQuestionPopUp) routes->skillQuestionPopUp = SkillTestingQuestion::BuildTemplate(engine())->SelfRef();
  }
};
}  // namespace

void AddAccountsToBaseScene(platform::Scene& scene, std::shared_ptr<platform::KeyStore> keyStore) {
  // A new base scene is a new run: nobody is signed in yet.
  Lumora::API::UserAPI::localparent.reset();
  Lumora::API::GroupAPI::groupID.reset();
  Encryption::SetKeyStore(keyStore ? std::move(keyStore) : platform::MakeDesktopKeyStore());
  platform::Engine::Current()->CreateObjectIn(scene, "LocalDataUtil")->AddComponent<LocalDataUtil>();
  platform::Engine::Current()->CreateObjectIn(scene, "ParentGate")->AddComponent<ParentGateSetup>();
  ParentLock::ResetRunState();
  Lumora::UI::ShellHooks::resumeRememberedSignIn = [] {
    if (auto* util = LocalDataUtil::getInstance()) util->Load();
  };
  Lumora::API::PlayerHooks::forgetRememberedSignIn = [] {
    if (auto* util = LocalDataUtil::getInstance()) util->Forget();
  };
  Lumora::UI::ShellHooks::parentSignedIn = [] { return Lumora::API::UserAPI::localparent.has_value(); };
}

}  // namespace Marblemoor

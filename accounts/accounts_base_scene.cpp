#include "accounts/accounts_base_scene.h"

#include "accounts/encryption.h"
#include "accounts/local_data_util.h"
#include "platform/engine.h"
#include "service/player_hooks.h"
#include "service/user_api.h"
#include "shell/shell_hooks.h"

namespace Marblemoor {

void AddAccountsToBaseScene(platform::Scene& scene, std::shared_ptr<platform::KeyStore> keyStore) {
  // A new base scene is a new run: nobody is signed in yet.
  Lumora::API::UserAPI::localparent.reset();
  Encryption::SetKeyStore(keyStore ? std::move(keyStore) : platform::MakeDesktopKeyStore());
  platform::Engine::Current()->CreateObjectIn(scene, "LocalDataUtil")->AddComponent<LocalDataUtil>();
  Lumora::UI::ShellHooks::resumeRememberedSignIn = [] {
    if (auto* util = LocalDataUtil::getInstance()) util->Load();
  };
  Lumora::API::PlayerHooks::forgetRememberedSignIn = [] {
    if (auto* util = LocalDataUtil::getInstance()) util->Forget();
  };
  Lumora::UI::ShellHooks::parentSignedIn = [] { return Lumora::API::UserAPI::localparent.has_value(); };
}

}  // namespace Marblemoor

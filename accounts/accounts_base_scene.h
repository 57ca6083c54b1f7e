#pragma once
// The accounts module's part of the base scene "UI": the remembered sign-in
// (LocalDataUtil) and the key store of its protected form.
#include <memory>

#include "platform/key_store.h"
#include "platform/scene.h"

namespace Marblemoor {

// keyStore: where the sign-in key is kept (none: the desktop store).
void AddAccountsToBaseScene(platform::Scene& scene, std::shared_ptr<platform::KeyStore> keyStore = nullptr);

}  // namespace Marblemoor

#pragma once
// Support's look into a remembered sign-in file: its form, user name and
// loadOnStart, never the password.
#include <ostream>
#include <string>

#include "platform/key_store.h"

namespace Marblemoor {

// Prints "form: protected|legacy", "username: ..." and "loadOnStart: ..."
// to out and returns 0; a file that cannot be read gets one line on err
// with the reason and returns 1.
int InspectSignInFile(const std::string& path, std::ostream& out, std::ostream& err,
                      std::shared_ptr<platform::KeyStore> keyStore);

}  // namespace Marblemoor

/*
 * Keeps one sign-in record in a file and turns it back into a live session. At start the stored
 * "PlayerType" decides: "Home" leads to Load, where Recover reads the file and restores the
 * password, and SignIn authenticates with it and requests a screen by account type. Save writes
 * the record after a sign-in with a password, and Forget clears its loadOnStart flag. The members
 * data and haveRecord_ mirror the file, which lets Forget work without reading it again.
 */
#include "accounts/local_data_util.h"

#include "accounts/encryption.h"
#include "accounts/utf8_text.h"
#include "platform/log.h"
#include "platform/prefs.h"
#include "service/api_utils.h"
#include "service/player.h"
#include "service/player_hooks.h"
#include "service/user_api.h"
#include "shell/shell_hooks.h"
#include "shell/ui_route_controller.h"

namespace Marblemoor {

using platform::Log;

namespace {
void RequestRoute(const std::string& route) {
  if (auto* routes = Lumora::UI::UIRouteController::getInstance()) routes->RequestRoute(route);
}
void SetPlayerType(const char* type) {
  if (auto* e = platform::Engine::Current()) e->prefs().SetString("PlayerType", type);
}
}  // namespace

std::string LocalDataUtil::FilePath() const { return engine().dataDir() + "/" + SignInFile::kFileName; }

void LocalDataUtil::Start() { InitLocalData(engine().prefs().GetString("PlayerType")); }

void LocalDataUtil::InitLocalData(const std::string& playerType) {
  // Starts from an empty mirror, so that a record held from before cannot be taken for the file's.
  data = LocalData{};
  haveRecord_ = false;
  Log::Info("LocalDataUtil: --- PlayerType is " + playerType);
  if (playerType == "Student") {
    if (Lumora::UI::ShellHooks::hasSavedClassCodes && Lumora::UI::ShellHooks::hasSavedClassCodes())
      if (auto* routes = Lumora::UI::UIRouteController::getInstance()) routes->RequestRoute("GoTo_ClassSelect", 0.5f);
  } else if (playerType == "Home") {
    Load();
  }
}

std::string LocalDataUtil::GenerateKey(const std::string& username) {
  // Works on decoded characters, not bytes: an accented letter stored as two bytes counts once,
  // and cutting a long name cannot split it. Old passwords are decrypted with this key, so any
  // change to the cutting or filling makes them unreadable.
  std::u32string chars = DecodeUtf8(username);
  if (chars.size() > kLegacyKeyChars) chars.resize(kLegacyKeyChars);
  while (chars.size() < kLegacyKeyChars) chars.push_back(static_cast<char32_t>(kLegacyKeyFiller));
  return EncodeUtf8(chars);
}

void LocalDataUtil::Save(const std::string& username, const std::string& password) {
  std::string why;
  // When protection fails nothing is written, and both the file and the mirror keep their earlier
  // record.
  auto protectedText = Encryption::Encrypt(password, &why);
  if (!protectedText) {
    Log::Error("The sign-in cannot be remembered: " + why);
  } else {
    LocalData record{username, *protectedText, true};
    if (SignInFile::Write(FilePath(), record, &why)) {
      // Updated only after the write has succeeded, so data never holds a sign-in that the file
      // lacks.
      data = std::move(record);
      haveRecord_ = true;
    } else {
      Log::Error("The sign-in cannot be remembered: " + why);
    }
  }
  // Set even if the record could not be stored, because the player is signed in at home either
  // way.
  SetPlayerType("Home");
}

// Returns true only when password holds the plain text. The record may be filled even on false,
// for example when decryption fails, and Load makes use of that. With logMissing false, an absent
// or incomplete record is passed over silently.
bool LocalDataUtil::Recover(LocalData& record, std::string& password, bool logMissing) {
  const std::string path = FilePath();
  SignInRead read = SignInFile::Read(path);
  if (read.status == SignInRead::Status::Missing) {
    if (logMissing) Log::Info("Local data file does not exist!");
    return false;
  }
  if (read.status == SignInRead::Status::Unreadable) {
    Log::Warning("Local data file cannot be read: " + read.error);
    return false;
  }
  record = read.data;
  // Both parts are dereferenced further down, and the legacy key is made from the user name, so a
  // record lacking either one stops here.
  if (!record.username || !record.password) {
    if (logMissing) Log::Info("Local data does not exist!");
    return false;
  }
  std::string why;
  if (read.form == SignInForm::Protected) {
    auto plain = Encryption::Decrypt(*record.password, &why);
    if (!plain) {
      Log::Warning("The remembered password cannot be recovered: " + why);
      return false;
    }
    password = std::move(*plain);
    return true;
  }
  bool ok = false;
  password = Encryption::DecryptLegacy(*record.password, GenerateKey(*record.username), &ok);
  if (!ok) return false;  // logged by DecryptLegacy
  // From now on the record is kept in the protected form.
  auto protectedText = Encryption::Encrypt(password, &why);
  // Changes are made on a copy, so that record still matches the file if the new form cannot be
  // written.
  LocalData converted = record;
  if (protectedText) converted.password = *protectedText;
  if (protectedText && SignInFile::Write(path, converted, &why)) {
    record = std::move(converted);
  } else {
    // Not a failure of the sign-in: the password is already recovered, and the next read of the
    // file tries the conversion again.
    Log::Warning("The remembered sign-in stays in its earlier form: " + why);
  }
  return true;
}

void LocalDataUtil::Load() {
  std::string password;
  LocalData record;
  const bool usable = Recover(record, password, true);
  // A record whose password could not be recovered is mirrored too, so that Forget can still clear
  // its flag.
  if (record.username || record.password) {
    data = record;
    haveRecord_ = true;
  }
  if (!usable) return;
  // The user name is certain to be present here, since Recover returns true only for a record with
  // both parts.
  SignIn(*record.username, std::move(password));
}

void LocalDataUtil::Forget() {
  if (!haveRecord_) {
    // A record written by an earlier run: update the file's.
    std::string password;
    LocalData record;
    // On false nothing is written, so a sign-out on a device without a record does not create a
    // file.
    if (!Recover(record, password, false)) return;
    data = record;
    haveRecord_ = true;
  }
  data.loadOnStart = false;
  std::string why;
  if (!SignInFile::Write(FilePath(), data, &why)) Log::Warning("The sign-out cannot be remembered: " + why);
}

void LocalDataUtil::SignIn(std::string username, std::string password) {
  loading_ = true;
  nlohmann::ordered_json body = {{"username", std::move(username)}, {"password", std::move(password)}};
  Lumora::API::UserAPI::Authenticate(body, [](Lumora::API::HttpStatusCode status, nlohmann::json answer) {
    // Looks the object up again instead of capturing this, as it may be gone when the service
    // answers. It runs on a refused sign-in or on GetMe's answer, so loading_ spans both requests.
    auto done = [] {
      if (auto* self = getInstance()) self->loading_ = false;
    };
    if (static_cast<int>(status) != 200) {
      Log::Info("Saved user not applicable!!!");
      done();
      return;
    }
    const std::string token = Lumora::API::APIUtils::retrieveToken(answer);
    // Both tokens are stored before GetMe, which is not handed one.
    Lumora::API::APIUtils::setParentAuthToken(token);
    Lumora::API::APIUtils::setCurrentAuthToken(token);
    Lumora::API::UserAPI::GetMe([done](Lumora::API::HttpStatusCode status, nlohmann::json me) {
      done();
      if (static_cast<int>(status) != 200) {
        Log::Info("error, unable to get user for token");
        return;
      }
      // A profile that is not an object gives end(), fails the test below and is treated like an
      // account that is not a parent's.
      auto type = me.is_object() ? me.find("userType") : me.end();
      if (type != me.end() && type->is_string() && *type == "Parent") {
        Lumora::API::UserAPI::localparent = me;
        RequestRoute("GoTo_ChildSelect");
      } else {
        Lumora::API::Player::Init([] {
          RequestRoute("GoTo_WorldSelect");
          if (Lumora::API::PlayerHooks::resetMostRecentlyPlayedWorld) Lumora::API::PlayerHooks::resetMostRecentlyPlayedWorld();
        });
      }
      // Resuming leaves the other preferences in place, unlike StartParentSession, which deletes
      // them all first.
      SetPlayerType("Home");
    });
  });
}

}  // namespace Marblemoor

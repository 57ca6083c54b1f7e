#pragma once
// The remembered sign-in of a parent or teacher: written after every such
// sign-in to "playerInfo.dat" in the data folder, and signed in again from
// it on the next start, from the home account button and after a home
// child signs out of world select.
#include <string>

#include "accounts/local_data.h"
#include "accounts/sign_in_file.h"
#include "shell/class_singleton.h"

namespace Marblemoor {

class LocalDataUtil : public Lumora::UI::ClassSingleton<LocalDataUtil> {
 public:
  // The filler of legacy keys made from names shorter than 32 characters.
  static constexpr char kLegacyKeyFiller = '~';
  static constexpr size_t kLegacyKeyChars = 32;

  // The record in memory: empty until one is read or written.
  LocalData data;

  // The start-up resume for the stored player type.
  void InitLocalData(const std::string& playerType);
  // Remembers a sign-in (password kept in protected form) and stores
  // "PlayerType" = "Home".
  void Save(const std::string& username, const std::string& password);
  // Marks the remembered sign-in as signed out, keeping its name and password.
  void Forget();
  // Signs the remembered account in again. Every failure ends with one log
  // line and leaves the user where they are.
  void Load();

  // The legacy key text: the user name's first 32 characters, padded with
  // the filler.
  static std::string GenerateKey(const std::string& username);

  std::string FilePath() const;
  bool loading() const { return loading_; }

 protected:
  void Start() override;

 private:
  // The record in the file (or in memory once read) in protected form;
  // converts a legacy record. False (logged) when there is none to use.
  bool Recover(LocalData& record, std::string& password, bool logMissing);
  void SignIn(std::string username, std::string password);

  bool haveRecord_ = false;  // data was read or written in this run
  bool loading_ = false;
};

}  // namespace Marblemoor

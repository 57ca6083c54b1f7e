#pragma once
// Share and rate links for grown-ups: a social network's feed dialog, a
// short-message service's compose page, a new e-mail and the app's page in
// the app store. Each builds an address and hands it to the device, which
// opens the browser or the mail program. Whether one exists is not
// checked.
#include <string>

#include "platform/engine.h"

namespace Marblemoor {

struct ShareSettings {
  std::string feedDialogUrl = "https://www.facebook.com/dialog/feed";
  std::string feedAppId = "0";
  std::string feedRedirect = "https://www.facebook.com/";
  std::string composeUrl = "https://twitter.com/intent/tweet";
  std::string storeUrl = "https://apps.apple.com";
  std::string storeId = "0";
  // The maker's web address; empty: the setting "webSite".
  std::string makerUrl;
  std::string makerName = "Marblemoor";
  std::string caption =
      "Marblemoor is a reading game where children build words from sounds, and parents and teachers can watch "
      "their reading grow.";
  std::string composeText = "Try Marblemoor, a friendly game that helps children learn to read!";
  std::string related = "related text";
  std::string mailSubject = "Try Marblemoor, a new reading game for children\n";
  std::string mailBody;  // empty: the default letter (DefaultMailBody)
};

class Share : public platform::ComponentOf<Share> {
 public:
  ShareSettings settings;

  void ShareOnFacebook();
  void ShareOnFacebook(const std::string& link, const std::string& name, const std::string& caption,
                       const std::string& description, const std::string& picture, const std::string& redirect);
  void ShareOnTwitter();
  void ShareOnTwitter(const std::string& text, const std::string& url, const std::string& related,
                      const std::string& lang);
  void ShareOnEmail();
  void ShareOnEmail(const std::string& email, const std::string& subject, const std::string& body);
  void RateApp();

  // Form-escapes the text, then every "+" becomes "%20" (a mail program
  // shows "+" as it stands).
  static std::string MyEscapeURL(const std::string& text);
  // The default letter: what Marblemoor is, where to get it, and why we make it.
  std::string DefaultMailBody() const;
  std::string MakerUrl() const;
};

}  // namespace Marblemoor

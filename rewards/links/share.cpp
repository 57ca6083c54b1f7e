/*
 * Builds web and mail addresses from the settings and hands them to the device. The overloads
 * without arguments fill in values from the settings and call the longer ones, which escape each
 * value as they join it. Web queries use FormEscape directly, while mail links go through
 * MyEscapeURL.
 */
#include "rewards/links/share.h"

#include "platform/device.h"
#include "rewards/links/url_escape.h"
#include "shell/config.h"

namespace Marblemoor {

using platform::Device;

std::string Share::MyEscapeURL(const std::string& text) {
  std::string escaped = FormEscape(text);
  std::string out;
  // Each space grows by two characters, so the spare 8 covers four of them; with more, the string
  // simply grows.
  out.reserve(escaped.size() + 8);
  for (char c : escaped) {
    // A plus sign in the original text is already "%2B" by now, so one found here stands for a
    // space: "a b+c" became "a+b%2Bc" and ends as "a%20b%2Bc".
    if (c == '+') out += "%20";
    else out += c;
  }
  return out;
}

std::string Share::MakerUrl() const {
  // The component's own address wins over the configured one, and the result is empty when neither
  // is there.
  if (!settings.makerUrl.empty()) return settings.makerUrl;
  return Lumora::UI::Config::Get("webSite").value_or("");
}

std::string Share::DefaultMailBody() const {
  // A letter from the settings is used as it stands, without the maker's address being added.
  if (!settings.mailBody.empty()) return settings.mailBody;
  const std::string site = MakerUrl();
  return "Hello!\n\n"
         "I found Marblemoor, a game that helps children of three to eight learn to read. Children build words from "
         "their sounds, pop bubbles, sort and match, and earn Marbles and picture books as they go.\n\n"
         "You can get it here: " + site + "\n\n"
         "Marblemoor is made so that every child can enjoy reading: it has no advertising and nothing in it costs "
         "real money.\n";
}

void Share::ShareOnFacebook() {
  ShareOnFacebook(MakerUrl(), settings.makerName, settings.caption, "", "", settings.feedRedirect);
}

void Share::ShareOnFacebook(const std::string& link, const std::string& name, const std::string& caption,
                            const std::string& description, const std::string& picture, const std::string& redirect) {
  // The "?" is added here and the base address is not escaped, so feedDialogUrl has to come
  // without a query of its own. The same holds for composeUrl.
  Device::OpenUrl(settings.feedDialogUrl + "?app_id=" + FormEscape(settings.feedAppId) + "&link=" + FormEscape(link) +
                  "&name=" + FormEscape(name) + "&caption=" + FormEscape(caption) +
                  "&description=" + FormEscape(description) + "&picture=" + FormEscape(picture) +
                  "&redirect_uri=" + FormEscape(redirect));
}

void Share::ShareOnTwitter() { ShareOnTwitter(settings.composeText, MakerUrl(), settings.related, "en"); }

void Share::ShareOnTwitter(const std::string& text, const std::string& url, const std::string& related,
                           const std::string& lang) {
  Device::OpenUrl(settings.composeUrl + "?text=" + FormEscape(text) + "&url=" + FormEscape(url) +
                  "&related=" + FormEscape(related) + "&lang=" + FormEscape(lang));
}

void Share::ShareOnEmail() { ShareOnEmail("", settings.mailSubject, DefaultMailBody()); }

void Share::ShareOnEmail(const std::string& email, const std::string& subject, const std::string& body) {
  // Escaping keeps an "&" in the letter from starting a new field, and its line breaks travel as
  // "%0A".
  Device::OpenUrl("mailto:" + MyEscapeURL(email) + "?subject=" + MyEscapeURL(subject) + "&body=" + MyEscapeURL(body));
}

void Share::RateApp() { Device::OpenUrl(settings.storeUrl + "/app/" + settings.storeId); }

}  // namespace Marblemoor

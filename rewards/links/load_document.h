#pragma once
// A page of built-in text documents (the privacy and terms texts): when the
// screen starts it makes its page visit, then puts document i into text
// field i, as many as there are both.
#include <string>
#include <vector>

#include "platform/engine.h"
#include "platform/ui.h"
#include "shell/page_visit.h"

namespace Marblemoor {

struct TextDocument {
  std::string name;  // resource path
  std::string text;
};

class LoadDocument : public platform::ComponentOf<LoadDocument, Lumora::UI::PageVisit> {
 public:
  static constexpr const char* kPrivacy = "Documents/privacy";
  static constexpr const char* kTerms = "Documents/terms";

  std::vector<TextDocument> documents;
  std::vector<platform::Ref<platform::Text>> containers;

  // The built-in document at a resource path; one log line and an empty
  // text when it is missing.
  static TextDocument Load(const std::string& path);

 protected:
  void Start() override;
};

// The "Documents" screen: the privacy and terms texts side by side.
void RegisterDocumentsScene(platform::Engine& engine);

}  // namespace Marblemoor

/*
 * Reads the built-in texts while the scene is being built and copies them into text fields when
 * the page starts. The scene function fills both lists in the same order, privacy and then terms,
 * because Start pairs them by index alone.
 */
#include "rewards/links/load_document.h"

#include <algorithm>

#include "platform/log.h"
#include "platform/resources.h"
#include "shell/widgets.h"

namespace Marblemoor {

using namespace platform;
using namespace Lumora::UI;

TextDocument LoadDocument::Load(const std::string& path) {
  auto text = Resources::ReadText(path);
  if (!text) Log::Warning("No built-in document \"" + path + "\"");
  return {path, text.value_or("")};
}

void LoadDocument::Start() {
  PageVisit::Start();
  const size_t n = std::min(documents.size(), containers.size());
  // A field that no longer exists is skipped without shifting the documents after it.
  for (size_t i = 0; i < n; ++i)
    if (Text* field = containers[i].get()) field->text = documents[i].text;
}

void RegisterDocumentsScene(Engine& engine) {
  engine.RegisterScene("Documents", [](Scene& scene) {
    Object* canvas = MakeCanvas(scene, "DocumentsCanvas", 0);
    canvas->SetTag("UIScreen");
    AddPanel(MakeFill(canvas, "background"), Palette::Sky)->raycastTarget = false;
    auto* page = canvas->AddComponent<LoadDocument>();
    page->prefs.displayBackButton = true;
    page->documents = {LoadDocument::Load(LoadDocument::kPrivacy), LoadDocument::Load(LoadDocument::kTerms)};
    for (int i = 0; i < 2; ++i) {
      // The offsets lie 950 apart and a sheet is 920 wide, which leaves a gap of 30 between the
      // two.
      const float x = i == 0 ? -475.f : 475.f;
      Object* sheet = MakeBox(canvas, i == 0 ? "privacySheet" : "termsSheet", {0.5f, 0}, {x, 480}, {920, 900});
      auto* paper = AddPanel(sheet, Palette::Cream, 40);
      paper->outlineWidth = 8;
      paper->outline = Palette::Blue;
      paper->raycastTarget = false;
      Object* body = MakeBox(sheet, i == 0 ? "privacyText" : "termsText", {0.5f, 0.5f}, {0, 0}, {860, 850});
      // The field stays blank until Start fills it. Pushing in loop order is what puts the privacy
      // field at 0 and the terms field at 1.
      page->containers.push_back(MakeRef(AddText(body, "", 24, Palette::Ink, TextAlign::Left)));
    }
  });
}

}  // namespace Marblemoor

/*
 * Builds a text box out of a panel, an input field and a text, and keeps the look in step with the
 * input. The InputField holds the real text; each LateUpdate derives the displayed string, its
 * colour and the outline from it, so writing to the displayed text directly does not last.
 */
#include "shell/text_field.h"

#include "shell/widgets.h"

namespace Lumora::UI {

using namespace platform;

std::string TextFieldView::Shown() const {
  if (!field) return "";
  const std::string& t = field->text;
  std::string out;
  // Tested before the secret branch, so a password box shows its hint in plain letters.
  if (t.empty() && !field->focused()) return hint;
  if (secret) {
    // UTF-8 continuation bytes have the form 10xxxxxx and are skipped: "é" is C3 A9, C3 counts, A9
    // does not, giving one dot.
    for (unsigned char c : t)
      if ((c & 0xC0) != 0x80) out += "\xE2\x80\xA2";  // one dot a character
  } else {
    out = t;
  }
  if (field->focused()) out += "|";
  return out;
}

void TextFieldView::LateUpdate() {
  if (!shown || !field) return;
  shown->text = Shown();
  const bool hinting = field->text.empty() && !field->focused();
  shown->color = hinting ? Palette::Ink.WithAlpha(0.45f) : Palette::Ink;
  if (frame) frame->outline = field->focused() ? Palette::Blue : Palette::Ink.WithAlpha(0.35f);
}

// Without this a cloned box would go on reading and painting the parts of its original.
void TextFieldView::OnCloned(const CloneMap& map) {
  field = map.Remap(field);
  shown = map.Remap(shown);
  frame = map.Remap(frame);
}

InputField* MakeTextField(Object* parent, const std::string& name, const std::string& hint, Vec2 anchor,
                          Vec2 position, Vec2 size, float fontSize, bool secret) {
  Object* box = MakeBox(parent, name, anchor, position, size);
  auto* frame = AddPanel(box, Palette::White, 24);
  frame->outlineWidth = 6;
  frame->outline = Palette::Ink.WithAlpha(0.35f);
  auto* field = box->AddComponent<InputField>();
  Object* textObj = MakeBox(box, name + "Text", {0.5f, 0.5f}, {0, 0}, {size.x - 48, size.y});
  auto* text = AddText(textObj, hint, fontSize, Palette::Ink, TextAlign::Left);
  auto* view = box->AddComponent<TextFieldView>();
  view->field = MakeRef(field);
  view->shown = MakeRef(text);
  view->frame = MakeRef(frame);
  view->hint = hint;
  view->secret = secret;
  // Matches what LateUpdate picks for an empty, unfocused field, so the hint is already pale
  // before the first update.
  text->color = Palette::Ink.WithAlpha(0.45f);
  return field;
}

}  // namespace Lumora::UI

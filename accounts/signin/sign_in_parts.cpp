/*
 * Builds the picture-and-name cards of the sign-in screens and lays them out in centred rows.
 * MakeCard fixes the inside of a card by anchors, so CardGrid::Place can later resize and move the
 * root alone. A grid comes from CardGrid::For, whose count and columns Place then uses for each
 * card index.
 */
#include "accounts/signin/sign_in_parts.h"

#include <algorithm>

#include "shell/widgets.h"

namespace Marblemoor {

using namespace platform;
using namespace Lumora::UI;

CardParts MakeCard(Object* parent, const std::string& name) {
  CardParts parts;
  parts.root = MakeBox(parent, name, {0.5f, 0.5f}, {0, 0}, {380, 400});
  auto* face = AddPanel(parts.root, Palette::Cream, 40);
  face->outlineWidth = 8;
  face->outline = Palette::Sun;
  Object* pic = MakeBox(parts.root, "cardAvatar", {0.5f, 1}, {0, -0.42f * 400 + 0}, {260, 260});
  // Spread anchors with a zero sizeDelta tie the picture to the card's own size. They replace the
  // fixed box made above, so the picture shrinks when Place sets a smaller card.
  RectTransform::Of(*pic)->anchorMin = {0.15f, 0.3f};
  RectTransform::Of(*pic)->anchorMax = {0.85f, 0.96f};
  RectTransform::Of(*pic)->sizeDelta = {0, 0};
  RectTransform::Of(*pic)->anchoredPosition = {0, 0};
  parts.picture = pic->AddComponent<Image>();
  parts.picture->raycastTarget = false;
  Object* label = MakeBox(parts.root, "cardName", {0.5f, 0}, {0, 0}, {0, 0});
  RectTransform::Of(*label)->anchorMin = {0.03f, 0.02f};
  RectTransform::Of(*label)->anchorMax = {0.97f, 0.3f};
  parts.name = AddText(label, "", 48, Palette::Ink);
  parts.name->raycastTarget = false;
  parts.root->AddComponent<Button>();
  return parts;
}

CardGrid CardGrid::For(int count) {
  CardGrid g;
  g.count = count;
  if (count <= 4) {
    g.columns = std::max(1, count);
  } else if (count <= 8) {
    g.columns = 4;
    g.size = {360, 330};
    g.spacing = {400, 370};
  } else {
    g.columns = 6;
    g.size = {270, 150};
    g.spacing = {290, 165};
  }
  return g;
}

// With 7 cards in 4 columns, n = 5 is row 1, column 1 of a row of 3: x = (1 - 1) * 400 = 0 and y =
// (0.5 - 1) * 370 = -185. A short last row is thus centred.
void CardGrid::Place(Object& card, int n) const {
  auto* rt = RectTransform::Of(card);
  if (!rt) return;
  const int rows = (count + columns - 1) / std::max(1, columns);
  const int row = n / columns, col = n % columns;
  const int inRow = std::min(columns, count - row * columns);
  rt->sizeDelta = size;
  rt->anchoredPosition = {(static_cast<float>(col) - (inRow - 1) / 2.f) * spacing.x,
                          ((rows - 1) / 2.f - static_cast<float>(row)) * spacing.y};
  // Small cards keep the name beside a small picture readable.
  if (Object* label = card.FindChild("cardName"))
    if (auto* t = label->GetComponent<Text>()) t->fontSize = size.y < 200 ? 36 : 48;
}

const CodePicture& CodePictureOf(int code) {
  static const CodePicture pictures[kCodePictures] = {
      {"ack", Palette::Orange}, {"bood", Palette::Blue},  {"caga", Palette::Berry},
      {"dindow", Palette::Grass}, {"elp", Palette::Amber}, {"frug", Palette::Red},
  };
  // Out-of-range codes take the nearest end: -1 gives entry 0, 9 gives entry 5.
  return pictures[std::clamp(code, 0, kCodePictures - 1)];
}

std::shared_ptr<Sprite> CodeSprite(int code) {
  return LoadSpriteResource(std::string("ThemeArt/Monsters/") + CodePictureOf(code).art + "/happy", 256);
}

}  // namespace Marblemoor

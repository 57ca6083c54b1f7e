#pragma once
// What the student sign-in screens share: the card (a picture over a
// name), the grid that lays cards out by how many there are, and the six
// code pictures.
#include <memory>
#include <string>

#include "platform/image.h"
#include "platform/ui.h"

namespace Marblemoor {

struct CardParts {
  platform::Object* root = nullptr;
  platform::Image* picture = nullptr;
  platform::Text* name = nullptr;
};
// A card with a Button, centred in its parent; the grid moves it.
CardParts MakeCard(platform::Object* parent, const std::string& name);

// Few cards are big; a whole class of thirty fits at a smaller size.
struct CardGrid {
  int columns = 4;
  platform::Vec2 size{380, 400}, spacing{420, 440};
  static CardGrid For(int count);
  void Place(platform::Object& card, int n) const;
  int count = 0;
};

// The code pictures: a picture, its colour and the number it stands for.
struct CodePicture {
  const char* art;
  platform::Color color;
};
const CodePicture& CodePictureOf(int code);
constexpr int kCodePictures = 6;
constexpr int kCodeSlots = 4;
std::shared_ptr<platform::Sprite> CodeSprite(int code);

}  // namespace Marblemoor

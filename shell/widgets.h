#pragma once
// Small builders for screens made in code, with the game's look: warm
// colours, big rounded buttons, the Andika font.
#include <string>

#include "platform/ui.h"

namespace Lumora::UI {

namespace Palette {
inline const platform::Color Ink = platform::Color::Rgb(51, 51, 77);
inline const platform::Color Cream = platform::Color::Rgb(255, 250, 238);
inline const platform::Color Sky = platform::Color::Rgb(120, 200, 245);
inline const platform::Color Grass = platform::Color::Rgb(118, 196, 98);
inline const platform::Color Hill = platform::Color::Rgb(88, 170, 80);
inline const platform::Color Sun = platform::Color::Rgb(255, 205, 70);
inline const platform::Color Orange = platform::Color::Rgb(255, 140, 50);
inline const platform::Color Berry = platform::Color::Rgb(230, 80, 120);
inline const platform::Color Blue = platform::Color::Rgb(60, 130, 220);
inline const platform::Color Red = platform::Color::Rgb(220, 70, 60);
inline const platform::Color Amber = platform::Color::Rgb(245, 170, 30);
inline const platform::Color White = platform::Color::Rgb(255, 255, 255);
}  // namespace Palette

// A canvas root object (full screen).
platform::Object* MakeCanvas(platform::Scene& scene, const std::string& name, int sortOrder);
// A UI object placed at an anchor with a position and size.
platform::Object* MakeBox(platform::Object* parent, const std::string& name, platform::Vec2 anchor,
                          platform::Vec2 position, platform::Vec2 size);
// A full-size child.
platform::Object* MakeFill(platform::Object* parent, const std::string& name);
platform::Panel* AddPanel(platform::Object* o, platform::Color color, float radius = 0);
// A full-screen picture (a 1920 x 1080 SVG drawn at the canvas's size) that
// lets touches through; null, and nothing added, when the picture is missing.
platform::Object* AddArtLayer(platform::Object* parent, const std::string& name, const std::string& picture);
// A picture in a box that lets touches through, rasterised about `side`
// pixels across; an empty name leaves it without a sprite (set later).
platform::Image* AddPicture(platform::Object* parent, const std::string& name, const std::string& picture,
                            platform::Vec2 anchor, platform::Vec2 position, platform::Vec2 size, int side = 256);
platform::Text* AddText(platform::Object* o, const std::string& text, float size,
                        platform::Color color = Palette::Ink, platform::TextAlign align = platform::TextAlign::Center);
// A rounded button with a text label child named "<name>Label".
platform::Button* MakeButton(platform::Object* parent, const std::string& name, const std::string& label,
                             platform::Vec2 anchor, platform::Vec2 position, platform::Vec2 size,
                             platform::Color color, float fontSize = 56);

}  // namespace Lumora::UI

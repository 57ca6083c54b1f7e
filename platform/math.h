/*
 * Small value types for points, colors and rectangles, whose operators and helpers return new
 * values and leave their operands unchanged.
 */
#pragma once
#include <cmath>

namespace platform {

struct Vec2 {
  float x = 0, y = 0;
  friend Vec2 operator+(Vec2 a, Vec2 b) { return {a.x + b.x, a.y + b.y}; }
  friend Vec2 operator-(Vec2 a, Vec2 b) { return {a.x - b.x, a.y - b.y}; }
  friend Vec2 operator*(Vec2 a, float s) { return {a.x * s, a.y * s}; }
  friend bool operator==(Vec2, Vec2) = default;
};

struct Vec3 {
  float x = 0, y = 0, z = 0;
  friend Vec3 operator+(Vec3 a, Vec3 b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
  friend Vec3 operator-(Vec3 a, Vec3 b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
  friend Vec3 operator*(Vec3 a, float s) { return {a.x * s, a.y * s, a.z * s}; }
  friend bool operator==(Vec3, Vec3) = default;
  float Length() const { return std::sqrt(x * x + y * y + z * z); }
  static float Distance(Vec3 a, Vec3 b) { return (a - b).Length(); }
  // t is not clamped: from x 2 to 6, 0.5 gives 4 and 1.5 runs on to 8.
  static Vec3 Lerp(Vec3 a, Vec3 b, float t) { return a + (b - a) * t; }
};

// Float RGBA, 0..1.
struct Color {
  float r = 1, g = 1, b = 1, a = 1;
  friend bool operator==(Color, Color) = default;
  // Channels run 0 to 255 but alpha 0 to 1: Rgb(255, 51, 0) gives {1, 0.2, 0, 1}.
  static Color Rgb(int r, int g, int b, float a = 1) { return {r / 255.f, g / 255.f, b / 255.f, a}; }
  Color WithAlpha(float alpha) const { return {r, g, b, alpha}; }
  // Alpha is kept, and a factor above 1 can push channels past 1.
  Color Scaled(float f) const { return {r * f, g * f, b * f, a}; }
};

// Axis-aligned rectangle: x, y of the lower-left corner (y up), width, height.
struct Rect {
  float x = 0, y = 0, w = 0, h = 0;
  // Edges count as inside, so a point on a border shared by two rectangles is in both.
  bool Contains(Vec2 p) const { return p.x >= x && p.x <= x + w && p.y >= y && p.y <= y + h; }
  Vec2 Center() const { return {x + w / 2, y + h / 2}; }
  friend bool operator==(Rect, Rect) = default;
};

}  // namespace platform

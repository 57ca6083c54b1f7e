#pragma once
// The text of a filling question laid out character by character: the
// text with gaps read into lines of characters, every gap named after the
// option it expects, lines too wide for the screen wrapped at a space, and
// every character placed (left-aligned from the top for a sentence, centred
// for a word).
//
// The text with gaps: a digit N (1 to 9) is a gap N characters wide ("0"
// is dropped: it is no gap and digits never stand for themselves); "$"
// ends a line; "*" is shown as ","; backslashes are dropped; every other
// character is shown as it is.
#include <functional>
#include <string>
#include <vector>

#include "platform/math.h"

namespace Marblemoor {

enum class FillTextKind { Sentence, Word, None };

struct FillGlyph {
  std::string shown;        // the character, or N underscores for a gap
  int gap = 0;              // N for a gap of N characters, 0 for a character
  std::string expects;      // a gap's name: the id of the option that fills it
  float width = 0;          // touch-area width
  platform::Vec2 position;  // centre, in the game object's space
  bool IsSpace() const { return gap == 0 && shown == " "; }
};

struct FillLine {
  std::vector<FillGlyph> glyphs;
  float width = 0;  // the summed touch-area widths
};

struct FillTextStyle {
  // Touch-area width of one character (a space included).
  std::function<float(const std::string&)> characterWidth;
  float cellWidth = 1;   // one character of a gap: a gap N is N cells wide
  float cellHeight = 1;  // the touch-area height of every object
  // Lines whose summed widths pass this wrap at a space (0: never).
  float maxLineWidth = 0;
};

// Objects advance by 2 / 2.75 of their touch-area width.
inline constexpr float kFillStepDivisor = 2.75f;

// Drops backslashes, turns "*" into ",", splits at "$"; each line is its
// list of characters (UTF-8 code points).
std::vector<std::vector<std::string>> MasterBreakdown(const std::string& wordOrdering);

// The lines of characters and gaps with their widths, the gaps named: in a
// sentence gap k expects answerOrdering[k] (empty when there is none); in
// a word it expects answerOrdering[k] while there is one, else
// answerOrdering[0]. Kind None has no lines.
std::vector<FillLine> BuildFillLines(const std::string& wordOrdering, const std::vector<std::string>& answerOrdering,
                                     FillTextKind kind, const FillTextStyle& style);

// Breaks every line wider than maxLineWidth at its last space that fits
// (the space goes); a word wider than a whole line is cut where it stops
// fitting. A gap is never cut.
void WrapFillLines(std::vector<FillLine>& lines, float maxLineWidth);

// Places the objects: a sentence's first line at y 2.85 starting at
// x -4.25; a word's first line at y (lines x 0.5) + 0.6, each line centred
// on x 0. An object of width w stands at start + w / 2.75 and the next
// starts 2w / 2.75 further; each line is 2.35 first-object heights below
// the one before.
void PlaceFillLines(std::vector<FillLine>& lines, FillTextKind kind, float firstHeight);

// All of it: lines, wrapping, places.
std::vector<FillLine> LayOutFillText(const std::string& wordOrdering, const std::vector<std::string>& answerOrdering,
                                     FillTextKind kind, const FillTextStyle& style);

// Where the options stand, before the shuffle: up to four in one row at
// y -3.5, five or more in a top row of ceil(n / 2) at y -2.75 and a bottom
// row of the rest at y -4, each row centred with 3 between centres.
std::vector<platform::Vec3> FillOptionPlaces(size_t n);

// An option's text split at "_" into the pieces it writes into the gaps.
std::vector<std::string> FillPieces(const std::string& optionText);

}  // namespace Marblemoor

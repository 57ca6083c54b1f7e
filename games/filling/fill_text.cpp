/*
 * Turns the marked-up text of a filling question into lines of placed glyphs, without touching any
 * scene object. LayOutFillText runs the steps in their required order: read the markup, measure
 * and name the gaps, wrap, then place. Wrapping has to come before placing, because the number of
 * lines sets where a word starts and each line's width sets its left edge. FillOptionPlaces and
 * FillPieces stand apart and serve the option tiles.
 */
#include "games/filling/fill_text.h"

#include <cmath>

namespace Marblemoor {

using platform::Vec2;
using platform::Vec3;

namespace {
// The length of the UTF-8 sequence that starts with this byte (1 for a
// stray continuation byte, so broken text still advances).
size_t SequenceLength(unsigned char lead) {
  // The tests run from the highest lead byte down, so each needs just a lower bound: 0xE2 fails
  // the first, passes the second and gives 3.
  if (lead >= 0xF0) return 4;
  if (lead >= 0xE0) return 3;
  if (lead >= 0xC0) return 2;
  return 1;
}

float Width(const std::vector<FillGlyph>& glyphs, size_t from, size_t to) {
  float w = 0;
  for (size_t i = from; i < to; ++i) w += glyphs[i].width;
  return w;
}

// The width is summed before the glyphs are moved out; the other way round it would be 0.
FillLine MakeLine(std::vector<FillGlyph> glyphs) {
  FillLine line;
  line.width = Width(glyphs, 0, glyphs.size());
  line.glyphs = std::move(glyphs);
  return line;
}
}  // namespace

// The result has at least one line, even for an empty text, and "$$" leaves an empty line between
// its neighbours.
std::vector<std::vector<std::string>> MasterBreakdown(const std::string& wordOrdering) {
  std::vector<std::vector<std::string>> lines(1);
  for (size_t i = 0; i < wordOrdering.size();) {
    // A sequence cut off at the end of the text is clamped to the bytes that remain.
    const size_t n = std::min(SequenceLength(static_cast<unsigned char>(wordOrdering[i])), wordOrdering.size() - i);
    std::string ch = wordOrdering.substr(i, n);
    i += n;
    if (ch == "\\") continue;
    if (ch == "$") {
      lines.emplace_back();
      continue;
    }
    lines.back().push_back(ch == "*" ? std::string(",") : std::move(ch));
  }
  return lines;
}

std::vector<FillLine> BuildFillLines(const std::string& wordOrdering, const std::vector<std::string>& answerOrdering,
                                     FillTextKind kind, const FillTextStyle& style) {
  std::vector<FillLine> out;
  if (kind == FillTextKind::None) return out;
  // Counts gaps across the whole text, not per line, so answers keep matching after a "$".
  size_t gaps = 0;
  for (const auto& characters : MasterBreakdown(wordOrdering)) {
    std::vector<FillGlyph> glyphs;
    for (const std::string& ch : characters) {
      FillGlyph g;
      if (ch.size() == 1 && ch[0] >= '0' && ch[0] <= '9') {
        // Each digit is read by itself: "12" is a gap of 1 followed by a gap of 2, and "10" is a
        // single gap of 1.
        if (ch[0] == '0') continue;
        g.gap = ch[0] - '0';
        g.shown = std::string(static_cast<size_t>(g.gap), '_');
        g.width = style.cellWidth * static_cast<float>(g.gap);
        if (kind == FillTextKind::Sentence) {
          if (gaps < answerOrdering.size()) g.expects = answerOrdering[gaps];
        } else if (!answerOrdering.empty()) {
          // With answers {"b"} the text "1t1" gives two gaps that both expect "b", so one option
          // can serve the whole word.
          g.expects = gaps < answerOrdering.size() ? answerOrdering[gaps] : answerOrdering[0];
        }
        ++gaps;
      } else {
        g.shown = ch;
        g.width = style.characterWidth ? style.characterWidth(ch) : style.cellWidth;
      }
      glyphs.push_back(std::move(g));
    }
    out.push_back(MakeLine(std::move(glyphs)));
  }
  return out;
}

// With widths of 1 and a limit of 5, "the cat sat" first fits "the c", steps back to the space at
// index 3 and emits "the"; "cat sat" is then split the same way into "cat" and "sat".
void WrapFillLines(std::vector<FillLine>& lines, float maxLineWidth) {
  if (maxLineWidth <= 0) return;
  std::vector<FillLine> wrapped;
  for (FillLine& line : lines) {
    std::vector<FillGlyph> rest = std::move(line.glyphs);
    bool broken = false;
    while (Width(rest, 0, rest.size()) > maxLineWidth) {
      broken = true;
      // The longest head that fits, and the last space inside it.
      size_t fits = 0;
      float w = 0;
      while (fits < rest.size() && w + rest[fits].width <= maxLineWidth) w += rest[fits++].width;
      size_t space = fits;  // a space just past the head also ends it
      while (space > 0 && !(space < rest.size() && rest[space].IsSpace())) --space;
      size_t headEnd = 0, tailStart = 0;
      if (space > 0) {
        headEnd = space;
        tailStart = space + 1;
      } else {
        // Taking at least one glyph makes the loop end even when a single glyph, such as a long
        // gap, is wider than the limit.
        headEnd = tailStart = std::max<size_t>(fits, 1);  // a word longer than a line
      }
      std::vector<FillGlyph> head(std::make_move_iterator(rest.begin()),
                                  std::make_move_iterator(rest.begin() + static_cast<std::ptrdiff_t>(headEnd)));
      rest.erase(rest.begin(), rest.begin() + static_cast<std::ptrdiff_t>(tailStart));
      while (!head.empty() && head.back().IsSpace()) head.pop_back();
      while (!rest.empty() && rest.front().IsSpace()) rest.erase(rest.begin());
      wrapped.push_back(MakeLine(std::move(head)));
    }
    // A line that was empty from the start is kept and still takes up its height; one used up by
    // breaking adds no blank line.
    if (!rest.empty() || !broken) wrapped.push_back(MakeLine(std::move(rest)));
  }
  lines = std::move(wrapped);
}

void PlaceFillLines(std::vector<FillLine>& lines, FillTextKind kind, float firstHeight) {
  const bool sentence = kind == FillTextKind::Sentence;
  float y = sentence ? 2.85f : static_cast<float>(lines.size()) * 0.5f + 0.6f;
  for (FillLine& line : lines) {
    // A word is centred: its objects cover 2 / 2.75 of the summed widths.
    float start = sentence ? -4.25f : -line.width / kFillStepDivisor;
    for (FillGlyph& g : line.glyphs) {
      // The position is the glyph's centre, half a step in. A width of 2.75 puts it 1 past the
      // start and moves the start on by 2.
      g.position = {start + g.width / kFillStepDivisor, y};
      start += 2 * g.width / kFillStepDivisor;
    }
    y -= 2.35f * firstHeight;
  }
}

std::vector<FillLine> LayOutFillText(const std::string& wordOrdering, const std::vector<std::string>& answerOrdering,
                                     FillTextKind kind, const FillTextStyle& style) {
  std::vector<FillLine> lines = BuildFillLines(wordOrdering, answerOrdering, kind, style);
  WrapFillLines(lines, style.maxLineWidth);
  PlaceFillLines(lines, kind, style.cellHeight);
  return lines;
}

// Three options stand at x -3, 0 and 3. Five give three on top at the same places and two below at
// -1.5 and 1.5.
std::vector<Vec3> FillOptionPlaces(size_t n) {
  std::vector<Vec3> places;
  auto row = [&places](size_t count, float y) {
    for (size_t i = 0; i < count; ++i)
      places.push_back({1.5f * (1 - static_cast<float>(count)) + 3 * static_cast<float>(i), y, 0});
  };
  if (n <= 4) {
    row(n, -3.5f);
  } else {
    const size_t top = (n + 1) / 2;
    row(top, -2.75f);
    row(n - top, -4);
  }
  return places;
}

// Empty pieces are kept so that positions match gaps: "_a" gives "" and "a", and an empty text
// gives one empty piece.
std::vector<std::string> FillPieces(const std::string& optionText) {
  std::vector<std::string> pieces(1);
  for (char c : optionText) {
    if (c == '_') pieces.emplace_back();
    else pieces.back() += c;
  }
  return pieces;
}

}  // namespace Marblemoor

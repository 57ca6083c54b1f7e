// The text of a filling question laid out character by character: lines,
// gaps and their names, wrapping, places, and the option places.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "games/filling/fill_text.h"

namespace {

using namespace Marblemoor;

// Every character one unit wide, a gap cell two: widths tell characters
// from cells.
FillTextStyle Style(float maxLineWidth = 0) {
  FillTextStyle s;
  s.characterWidth = [](const std::string&) { return 1.f; };
  s.cellWidth = 2;
  s.cellHeight = 0.5f;
  s.maxLineWidth = maxLineWidth;
  return s;
}

std::string Shown(const FillLine& line) {
  std::string out;
  for (const FillGlyph& g : line.glyphs) out += g.gap ? "[" + g.shown + "]" : g.shown;
  return out;
}

std::vector<std::string> Texts(const std::vector<FillLine>& lines) {
  std::vector<std::string> out;
  for (const auto& l : lines) out.push_back(Shown(l));
  return out;
}

std::vector<std::string> GapNames(const std::vector<FillLine>& lines) {
  std::vector<std::string> out;
  for (const auto& l : lines)
    for (const auto& g : l.glyphs)
      if (g.gap) out.push_back(g.expects);
  return out;
}

TEST(FillText, LinesGapsAndPunctuation) {
  struct Case {
    std::string text;
    FillTextKind kind;
    std::vector<std::string> answers;
    std::vector<std::string> lines;
    std::vector<std::string> gaps;
  } cases[] = {
      // Two lines joined by "$", each ending in a gap and a full stop.
      {"I see 3.$It is 1.", FillTextKind::Sentence, {"w.cat", "w.a"}, {"I see [___].", "It is [_]."}, {"w.cat", "w.a"}},
      // A gap at the start and one at the end of a sentence.
      {"3 sat on 2", FillTextKind::Sentence, {"w.cat", "w.it"}, {"[___] sat on [__]"}, {"w.cat", "w.it"}},
      // "*" is a comma, backslashes go, other punctuation stays.
      {"Yes* Sam\\'s 3!?", FillTextKind::Sentence, {"w.hat"}, {"Yes, Sam's [___]!?"}, {"w.hat"}},
      // Letters beyond ASCII stay one character each.
      {"caf1", FillTextKind::Word, {"g.e"}, {"caf[_]"}, {"g.e"}},
      // "0" is no gap and shows nothing.
      {"a0b", FillTextKind::Word, {"g.x"}, {"ab"}, {}},
      // A sentence with more gaps than answers leaves the extra gap unnamed.
      {"1 and 1", FillTextKind::Sentence, {"w.a"}, {"[_] and [_]"}, {"w.a", ""}},
      // A word names its later gaps after the first answer when the answers
      // run out: one split-vowel option fills both gaps.
      {"c1k1", FillTextKind::Word, {"g.a_e"}, {"c[_]k[_]"}, {"g.a_e", "g.a_e"}},
      {"1o1", FillTextKind::Word, {"g.d", "g.g"}, {"[_]o[_]"}, {"g.d", "g.g"}},
      // Another answer type has no lines at all.
      {"c1t", FillTextKind::None, {"g.a"}, {}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    const auto lines = BuildFillLines(c.text, c.answers, c.kind, Style());
    EXPECT_EQ(Texts(lines), c.lines);
    EXPECT_EQ(GapNames(lines), c.gaps);
  }
  // Widths: a character its own width, a gap N cells; the line their sum.
  const auto lines = BuildFillLines("I see 3.$It is 1.", {"a", "b"}, FillTextKind::Sentence, Style());
  ASSERT_EQ(lines.size(), 2u);
  const FillGlyph& three = lines[0].glyphs[6];
  EXPECT_EQ(three.gap, 3);
  EXPECT_EQ(three.shown, "___");
  EXPECT_FLOAT_EQ(three.width, 6);
  EXPECT_FLOAT_EQ(lines[0].width, 6 + 6 + 1);
  EXPECT_EQ(lines[1].glyphs[6].gap, 1);
  EXPECT_FLOAT_EQ(lines[1].glyphs[6].width, 2);
  // "é" is two bytes but one character.
  EXPECT_EQ(MasterBreakdown("caf\xC3\xA9")[0].size(), 4u);
}

TEST(FillText, LongLinesWrapAtASpace) {
  struct Case {
    std::string text;
    float max;
    std::vector<std::string> lines;
  } cases[] = {
      // Short enough: untouched.
      {"the cat sat", 11, {"the cat sat"}},
      // The long word goes whole to the next line; the space goes.
      {"the elephant", 9, {"the", "elephant"}},
      {"a cat sat on the mat", 8, {"a cat", "sat on", "the mat"}},
      // A space right after what fits ends the line there.
      {"abc def", 3, {"abc", "def"}},
      // A gap moves as one piece; it is never cut.
      {"we like 3 a lot", 12, {"we like", "[___] a lot"}},
      // A word wider than a whole line is cut where it stops fitting.
      {"supercalifragilistic", 8, {"supercal", "ifragili", "stic"}},
      // Lines broken by "$" wrap on their own.
      {"one two$three four five", 10, {"one two", "three four", "five"}},
      // Spaces at the break do not start or end a line.
      {"ab   cd", 2, {"ab", "cd"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    auto lines = LayOutFillText(c.text, {"x"}, FillTextKind::Sentence, Style(c.max));
    EXPECT_EQ(Texts(lines), c.lines);
    for (const auto& l : lines) EXPECT_LE(l.width, c.max);
  }
  // A gap wider than a line stands alone on its line, whole.
  auto lines = LayOutFillText("ab 9 c", {"x"}, FillTextKind::Sentence, Style(4));
  EXPECT_EQ(Texts(lines), (std::vector<std::string>{"ab", "[_________]", "c"}));
}

TEST(FillText, SentencesStartLeftFromTheTopWordsAreCentred) {
  // A sentence: the first line at y 2.85 from x -4.25, each object at
  // start + w / 2.75, the next start 2w / 2.75 on; lines 2.35 heights apart.
  auto sentence = LayOutFillText("ab 1$c", {"x"}, FillTextKind::Sentence, Style());
  ASSERT_EQ(sentence.size(), 2u);
  const auto& first = sentence[0].glyphs;
  EXPECT_FLOAT_EQ(first[0].position.x, -4.25f + 1 / 2.75f);
  EXPECT_FLOAT_EQ(first[1].position.x, -4.25f + 2 / 2.75f + 1 / 2.75f);
  EXPECT_FLOAT_EQ(first[3].position.x, -4.25f + 6 / 2.75f + 2 / 2.75f);  // the gap, two wide
  EXPECT_FLOAT_EQ(first[0].position.y, 2.85f);
  EXPECT_FLOAT_EQ(sentence[1].glyphs[0].position.x, -4.25f + 1 / 2.75f);
  EXPECT_FLOAT_EQ(sentence[1].glyphs[0].position.y, 2.85f - 2.35f * 0.5f);

  // A word: the first line at (lines x 0.5) + 0.6, each line centred.
  struct Case {
    std::string text;
    float firstY;
  } words[] = {{"c1t", 1.1f}, {"sh1p$1ip", 1.6f}};
  for (const Case& c : words) {
    SCOPED_TRACE(c.text);
    auto lines = LayOutFillText(c.text, {"x"}, FillTextKind::Word, Style());
    EXPECT_FLOAT_EQ(lines[0].glyphs[0].position.y, c.firstY);
    for (const auto& line : lines) {
      const FillGlyph& a = line.glyphs.front();
      const FillGlyph& b = line.glyphs.back();
      const float left = a.position.x - a.width / 2.75f;
      const float right = b.position.x + b.width / 2.75f;
      EXPECT_NEAR(left, -right, 1e-5);
    }
  }
}

TEST(FillText, OptionPlacesMakeOneRowOrTwo) {
  struct Case {
    size_t n;
    std::vector<platform::Vec3> places;
  } cases[] = {
      {1, {{0, -3.5f, 0}}},
      {4, {{-4.5f, -3.5f, 0}, {-1.5f, -3.5f, 0}, {1.5f, -3.5f, 0}, {4.5f, -3.5f, 0}}},
      // Five: a top row of three at y -2.75, a bottom row of two at y -4.
      {5, {{-3, -2.75f, 0}, {0, -2.75f, 0}, {3, -2.75f, 0}, {-1.5f, -4, 0}, {1.5f, -4, 0}}},
      {6, {{-3, -2.75f, 0}, {0, -2.75f, 0}, {3, -2.75f, 0}, {-3, -4, 0}, {0, -4, 0}, {3, -4, 0}}},
      {0, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.n);
    const auto places = FillOptionPlaces(c.n);
    ASSERT_EQ(places.size(), c.places.size());
    for (size_t i = 0; i < places.size(); ++i) {
      EXPECT_FLOAT_EQ(places[i].x, c.places[i].x);
      EXPECT_FLOAT_EQ(places[i].y, c.places[i].y);
      EXPECT_FLOAT_EQ(places[i].z, 0);
    }
  }
}

TEST(FillText, AnOptionSplitsIntoItsPieces) {
  EXPECT_EQ(FillPieces("a_e"), (std::vector<std::string>{"a", "e"}));
  EXPECT_EQ(FillPieces("sh"), (std::vector<std::string>{"sh"}));
  EXPECT_EQ(FillPieces("a__e"), (std::vector<std::string>{"a", "", "e"}));
}

}  // namespace

/*
 * Checks how the text of a tune becomes notes with pitches, start ticks and lengths, and how
 * mistakes in it are reported. Most cases hand a short table straight to ParseTuneText; the
 * include cases write real files to a temporary folder and use ParseTuneFile, since an include is
 * resolved from the file that names it. Positions are compared in ticks, as multiples of
 * kTicksPerBeat, so they are exact. Bad input must end in a TuneError, whose message is compared
 * where the wording matters.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>

#include "note_table.h"

namespace {

using mmsynth::kTicksPerBeat;
using mmsynth::ParseTuneText;
using mmsynth::TuneError;

// Room for two bars of four beats; a test that adds tracks to it has to fill all eight beats.
const char* kHeader = "tempo 120\nbeats 4\nbars 2\n";

// Equal temperament from A4 = 440 Hz, a factor of 2^(1/12) per semitone: Bb3 lies 11 semitones
// below, 440 / 2^(11/12) = 233.08.
TEST(NoteFrequency, NamesToHertz) {
  struct Case {
    const char* name;
    double hz;
  } cases[] = {{"A4", 440.0}, {"C4", 261.626}, {"A3", 220.0}, {"Bb3", 233.082}, {"F#5", 739.989}, {"C0", 16.352}};
  for (auto& c : cases) EXPECT_NEAR(mmsynth::NoteFrequency(c.name), c.hz, 0.01) << c.name;
  // Unknown letter, missing octave, missing letter, unknown accidental, two-digit octave and empty
  // name must all throw.
  for (const char* bad : {"H4", "C", "4", "Cx4", "C10", ""}) EXPECT_THROW(mmsynth::NoteFrequency(bad), TuneError) << bad;
}

TEST(NoteTable, ReadsNotesChordsRestsAndRepeats) {
  auto tune = ParseTuneText(std::string(kHeader) +
                            "loop off\n"
                            "track a bell vol 0.3 release 0.2\n"
                            "| C4:1 E4+G4:1/2 r:1/2 C5:2@0.5 |  # a comment, and C#4 below is a note\n"
                            "| C#4:4 |\n"
                            "track b bass\n"
                            "x2 | C2:4 |\n");
  EXPECT_EQ(tune.bars, 2);
  EXPECT_FALSE(tune.loop);
  ASSERT_EQ(tune.tracks.size(), 2u);
  const auto& a = tune.tracks[0];
  EXPECT_DOUBLE_EQ(a.volume, 0.3);
  EXPECT_DOUBLE_EQ(a.release, 0.2);
  // A chord and a rest each take one entry: C4, the chord, the rest and C5 in the first bar, then
  // C#4 in the second.
  ASSERT_EQ(a.notes.size(), 5u);
  EXPECT_EQ(a.notes[1].freqs.size(), 2u);                  // the chord
  EXPECT_TRUE(a.notes[2].freqs.empty());                   // the rest
  EXPECT_EQ(a.notes[3].start, kTicksPerBeat * 2);          // after 1 + 1/2 + 1/2 beats
  EXPECT_DOUBLE_EQ(a.notes[3].velocity, 0.5);
  EXPECT_NEAR(a.notes[4].freqs[0], 277.18, 0.01);          // C#4 survived the comment rule
  EXPECT_EQ(tune.tracks[1].notes.size(), 2u);              // x2
  EXPECT_EQ(tune.tracks[1].notes[1].start, 4 * kTicksPerBeat);
}

TEST(NoteTable, ShortTracksRepeatToFillTheTune) {
  auto tune = ParseTuneText("tempo 100\nbeats 3\nbars 4\ntrack d block\n| C5:1 r:2 |\n");
  ASSERT_EQ(tune.tracks[0].notes.size(), 8u);  // note and rest, four times
  // The last entry is the rest of the fourth bar: three bars of three beats, then one beat of C5,
  // so it starts at beat 10 counted from 0.
  EXPECT_EQ(tune.tracks[0].notes.back().start, 3 * 3 * kTicksPerBeat + kTicksPerBeat);
  EXPECT_EQ(tune.tracks[0].length, tune.TotalTicks());
}

// Each table is wrong in one way, and the message must contain the given words. The first case
// also pins the "<text>:5:" prefix, the source name and the line counted from 1.
TEST(NoteTable, RejectsMistakesWithTheLine) {
  struct Case {
    const char* text;
    const char* message;
  } cases[] = {
      {"tempo 120\nbeats 4\nbars 1\ntrack a bell\n| C4:1 C4:1 C4:1 |\n", "<text>:5: bar holds 3"},
      {"tempo 120\nbeats 4\nbars 1\ntrack a bell\n| C4:1 C4:3\n", "ends with |"},
      {"tempo 120\nbeats 4\nbars 1\ntrack a bell\n| C4 C4:3 |\n", "lacks :length"},
      {"tempo 120\nbeats 4\nbars 1\ntrack a bell\n| C4:1/7 C4:3 |\n", "whole number of ticks"},
      {"tempo 120\nbeats 4\nbars 1\ntrack a bell\n| Q4:4 |\n", "bad pitch"},
      {"tempo 120\nbeats 4\nbars 3\ntrack a bell\n| C4:4 | C4:4 |\n", "does not fill"},
      {"tempo 120\nbeats 4\nbars 1\ntrack a bell wobble 2\n| C4:4 |\n", "unknown track setting"},
      {"tempo 120\nbeats 4\ntrack a bell\n| C4:4 |\n", "no 'bars'"},
      {"tempo 120\nbeats 4\nbars 1\n", "no tracks"},
      {"tempo 120\nbars 1\ntrack a bell\n| C4:4 |\ntempo 90\n", "settings come before"},
      {"tempo 1000\nbars 1\ntrack a bell\n| C4:4 |\n", "tempo out of"},
      {"tempo 120\nbars 1\nloop maybe\ntrack a bell\n| C4:4 |\n", "loop is on or off"},
      {"tempo 120\nbars 1\ntrack a bell\n| C4:4@3 |\n", "velocity"},
  };
  // EXPECT_THROW cannot look at the message, hence the try block; ADD_FAILURE reports a table that
  // was accepted and the loop goes on.
  for (auto& c : cases) {
    try {
      ParseTuneText(c.text);
      ADD_FAILURE() << "accepted: " << c.text;
    } catch (const TuneError& e) {
      EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
    }
  }
}

TEST(NoteTable, IncludesAreReadRelativeToTheFileAndListed) {
  // A folder left by an interrupted run does no harm: create_directories accepts it and each
  // ofstream overwrites its file.
  auto dir = std::filesystem::temp_directory_path() / "mm_note_table_test";
  std::filesystem::create_directories(dir / "parts");
  // The stream is a temporary, destroyed at the end of the statement, so the file is flushed and
  // closed before the parser opens it.
  std::ofstream(dir / "parts" / "melody.txt") << "| C5:2 D5:2 |\n";
  std::ofstream(dir / "tune.txt") << "tempo 120\nbeats 4\nbars 1\ntrack m bell\ninclude parts/melody.txt\n";
  auto tune = mmsynth::ParseTuneFile((dir / "tune.txt").string());
  ASSERT_EQ(tune.tracks.size(), 1u);
  EXPECT_EQ(tune.tracks[0].notes.size(), 2u);
  // Both files are listed, the included one second. Only its name is compared, so the form of the
  // stored path stays free.
  ASSERT_EQ(tune.files.size(), 2u);
  EXPECT_EQ(std::filesystem::path(tune.files[1]).filename(), "melody.txt");

  // A file that includes itself must be refused, not read for ever.
  std::ofstream(dir / "loop.txt") << "include loop.txt\n";
  EXPECT_THROW(mmsynth::ParseTuneFile((dir / "loop.txt").string()), TuneError);
  std::ofstream(dir / "missing.txt") << "include nowhere.txt\n";
  EXPECT_THROW(mmsynth::ParseTuneFile((dir / "missing.txt").string()), TuneError);
  std::filesystem::remove_all(dir);
}

}  // namespace

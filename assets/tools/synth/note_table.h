#pragma once
// Note tables: the text files under assets/music/ that describe one tune.
//
//   # comment (a # that starts a word)
//   tempo 105            beats per minute
//   beats 4              beats per bar
//   bars 8               length of the tune in bars
//   loop on              on: a seamless loop; off: a one-shot with its tail
//   peak 0.8             loudest sample after mixing (0..1)
//   loudness -20         level the mix to this integrated loudness (LUFS)
//                        instead; peak is then a ceiling it may not pass
//   reverb 0.15          wet share of the room (0..1)
//   include parts/x.txt  read another file here (relative to this one)
//
//   track melody bell vol 0.5
//   | E5:1 G5:1 A5:2 | C6:2@0.8 r:2 |
//   x2 | C3:2 G2:2 | F2:4 |
//
// A note is PITCH:BEATS[@VELOCITY]; PITCH is a name like C4, F#3, Bb2, a
// chord like C4+E4+G4, or r for a rest. BEATS is a whole, decimal or
// fraction ("1/3"). Every bar between bars signs must hold exactly `beats`
// beats; "xN" in front of a line repeats its bars N times. A track shorter
// than the tune repeats when its length divides the tune's length.
#include <stdexcept>
#include <string>
#include <vector>

namespace mmsynth {

// Positions and lengths in ticks of a beat, so bar sums are exact.
inline constexpr int kTicksPerBeat = 480;

struct Note {
  std::vector<double> freqs;  // empty for a rest
  int start = 0;              // ticks from the start of the track
  int length = 0;             // ticks
  double velocity = 1.0;
};

struct Track {
  std::string name;
  std::string instrument;
  double volume = 0.5;
  double release = -1.0;  // seconds; negative: the instrument's own
  std::vector<Note> notes;
  int length = 0;  // ticks
};

struct Tune {
  double tempo = 120.0;
  int beats = 4;
  int bars = 0;
  bool loop = true;
  double peak = 0.8;
  double loudness = 0;  // LUFS; 0: level by peak
  double reverb = 0.12;
  std::vector<Track> tracks;
  std::vector<std::string> files;  // every file read, the main one first

  int TotalTicks() const { return bars * beats * kTicksPerBeat; }
  double SecondsPerTick() const { return 60.0 / tempo / kTicksPerBeat; }
};

struct TuneError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// Parses a note table; errors name the file and line.
Tune ParseTuneFile(const std::string& path);
Tune ParseTuneText(const std::string& text, const std::string& name = "<text>");

// Frequency of a note name ("A4" = 440 Hz); throws TuneError when malformed.
double NoteFrequency(const std::string& name);

}  // namespace mmsynth

/*
 * Turns the text of a note table into a Tune in two stages. Collect first flattens the text and
 * its includes into one list of lines, each tagged with the place it came from. Build then walks
 * that list once, choosing by the first word of each line whether it holds a setting, a track or
 * bars of notes. Order matters, since bars are checked against the beats known when they are read.
 * After the last line Build repeats short tracks until they fill the tune. Bad input ends the
 * parse with a TuneError, so a caller gets a whole Tune or none.
 */
#include "note_table.h"

#include <cctype>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace mmsynth {

namespace {

// Keeps its own origin because lines of several files end up in one list, where a position alone
// would no longer tell which file to name in an error.
struct Line {
  std::string text;
  std::string where;  // "file:line"
};

[[noreturn]] void Fail(const std::string& where, const std::string& what) { throw TuneError(where + ": " + what); }

// The second argument is the place to blame: the including line for an include, or the path itself
// for the main file. Binary mode leaves a carriage return at the line end, which Words later drops
// as whitespace.
std::string ReadFile(const std::string& path, const std::string& where) {
  std::ifstream in(path, std::ios::binary);
  if (!in) Fail(where, "cannot read " + path);
  std::ostringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

std::vector<std::string> Words(const std::string& s) {
  std::istringstream in(s);
  std::vector<std::string> out;
  for (std::string w; in >> w;) out.push_back(w);
  return out;
}

// Splices included files into one list of lines.
void Collect(const std::string& text, const std::string& name, const std::filesystem::path& dir,
             std::vector<Line>& out, std::vector<std::string>& files, int depth) {
  // The main text is depth 0, so eight levels of includes pass and a ninth fails. This is also
  // what stops a file that includes itself.
  if (depth > 8) Fail(name, "includes nested too deeply");
  std::istringstream in(text);
  std::string raw;
  int number = 0;
  while (std::getline(in, raw)) {
    ++number;
    std::string where = name + ":" + std::to_string(number);
    // A comment starts with # at the start of a word (C#4 is a note).
    for (size_t h = raw.find('#'); h != std::string::npos; h = raw.find('#', h + 1))
      if (h == 0 || std::isspace(static_cast<unsigned char>(raw[h - 1]))) {
        // In "C#4:1 # high" the first # follows a C and stays, while the second follows a space
        // and cuts the rest.
        raw.erase(h);
        break;
      }
    auto words = Words(raw);
    // Dropping blank lines here is what lets Build read the first word of a line without checking
    // that there is one.
    if (words.empty()) continue;
    if (words[0] == "include") {
      if (words.size() != 2) Fail(where, "include takes one file name");
      auto path = (dir / words[1]).lexically_normal();
      // Listed before it is read and without looking for duplicates, so a file included twice
      // appears twice.
      files.push_back(path.string());
      Collect(ReadFile(path.string(), where), path.string(), path.parent_path(), out, files, depth + 1);
      continue;
    }
    out.push_back({raw, where});
  }
}

double Number(const std::string& s, const std::string& where, const char* what) {
  try {
    size_t used = 0;
    double v = std::stod(s, &used);
    // stod stops quietly at the first character it can't use, so "1.5x" would pass as 1.5 without
    // the length check. The throw lands in the catch below, giving this case the same message as
    // stod's own failures.
    if (used != s.size() || !std::isfinite(v)) throw std::invalid_argument(s);
    return v;
  } catch (const std::exception&) {
    Fail(where, std::string("bad ") + what + " '" + s + "'");
  }
}

// Beats ("1", "0.5", "3/2") to ticks; must come out whole.
int Ticks(const std::string& s, const std::string& where) {
  double beats;
  if (auto slash = s.find('/'); slash != std::string::npos) {
    double num = Number(s.substr(0, slash), where, "length");
    double den = Number(s.substr(slash + 1), where, "length");
    // Checked before the division, so a zero denominator never gets that far.
    if (den <= 0) Fail(where, "bad length '" + s + "'");
    beats = num / den;
  } else {
    beats = Number(s, where, "length");
  }
  double ticks = beats * kTicksPerBeat;
  // "1/3" gives 160 ticks and passes, with the tolerance absorbing rounding in the division. "1/7"
  // gives about 68.57 and is refused, because rounding it would make bar sums inexact.
  if (ticks <= 0 || std::fabs(ticks - std::round(ticks)) > 1e-6)
    Fail(where, "length '" + s + "' is not a whole number of ticks");
  return static_cast<int>(std::lround(ticks));
}

Note ParseNote(const std::string& token, int start, const std::string& where) {
  auto colon = token.find(':');
  if (colon == std::string::npos) Fail(where, "note '" + token + "' lacks :length");
  std::string pitch = token.substr(0, colon);
  std::string rest = token.substr(colon + 1);
  Note n;
  n.start = start;
  if (auto at = rest.find('@'); at != std::string::npos) {
    n.velocity = Number(rest.substr(at + 1), where, "velocity");
    if (n.velocity < 0 || n.velocity > 2) Fail(where, "velocity out of 0..2 in '" + token + "'");
    rest.erase(at);
  }
  n.length = Ticks(rest, where);
  // A rest leaves freqs empty but keeps its length, so it still moves the position within the bar.
  if (pitch != "r") {
    std::stringstream parts(pitch);
    for (std::string p; std::getline(parts, p, '+');) {
      try {
        n.freqs.push_back(NoteFrequency(p));
      } catch (const TuneError& e) {
        // NoteFrequency doesn't know where the name was written, so its error is thrown again with
        // the file and line in front.
        Fail(where, e.what());
      }
    }
  }
  return n;
}

// One line of bars: "| a b | c d |", optionally preceded by "xN".
void ParseBars(const std::vector<std::string>& words, const Line& line, int beats, Track& track) {
  size_t i = 0;
  int times = 1;
  if (!words.empty() && words[0].size() > 1 && words[0][0] == 'x' && std::isdigit(static_cast<unsigned char>(words[0][1]))) {
    times = static_cast<int>(Number(words[0].substr(1), line.where, "repeat count"));
    if (times < 1 || times > 64) Fail(line.where, "repeat count out of 1..64");
    i = 1;
  }
  if (i >= words.size() || words[i] != "|") Fail(line.where, "a line of notes starts with |");
  std::vector<Note> once;
  // Both count ticks from the start of this line, not of the track. barStart moves up to pos at
  // each closing bar sign.
  int pos = 0, barStart = 0;
  for (++i; i < words.size(); ++i) {
    if (words[i] == "|") {
      // With 4 beats a bar must come to 1920 ticks. An empty bar between two signs counts as 0
      // beats and fails too.
      if (pos - barStart != beats * kTicksPerBeat)
        Fail(line.where, "bar holds " + std::to_string((pos - barStart) / double(kTicksPerBeat)) + " beats, not " +
                             std::to_string(beats));
      barStart = pos;
      continue;
    }
    Note n = ParseNote(words[i], pos, line.where);
    pos += n.length;
    once.push_back(n);
  }
  // Notes after the last bar sign would otherwise escape the length check.
  if (pos != barStart) Fail(line.where, "a line of notes ends with |");
  for (int t = 0; t < times; ++t) {
    for (Note n : once) {
      // Notes were placed relative to the line, so each copy is shifted by the track length so
      // far. For "x2" with two bars of 4 beats, the second copy starts 3840 ticks after the first.
      n.start += track.length;
      track.notes.push_back(n);
    }
    track.length += pos;
  }
}

Tune Build(const std::vector<Line>& lines) {
  Tune tune;
  Track* track = nullptr;
  for (const auto& line : lines) {
    auto w = Words(line.text);
    const std::string& key = w[0];
    auto arg = [&](size_t k) -> const std::string& {
      if (w.size() <= k) Fail(line.where, "'" + key + "' lacks a value");
      return w[k];
    };
    if (key == "|" || (key.size() > 1 && key[0] == 'x' && std::isdigit(static_cast<unsigned char>(key[1])))) {
      if (!track) Fail(line.where, "notes before the first track");
      ParseBars(w, line, tune.beats, *track);
    } else if (key == "track") {
      Track t;
      t.name = arg(1);
      t.instrument = arg(2);
      // Settings come as pairs of name and value; a name left without a value fails in arg.
      for (size_t k = 3; k < w.size(); k += 2) {
        double v = Number(arg(k + 1), line.where, w[k].c_str());
        if (w[k] == "vol") t.volume = v;
        else if (w[k] == "release") t.release = v;
        else Fail(line.where, "unknown track setting '" + w[k] + "'");
      }
      tune.tracks.push_back(t);
      // Taken again after each push_back, since a growing vector may move its tracks and leave an
      // older pointer dangling.
      track = &tune.tracks.back();
    } else if (track) {
      // Changing the beats after a track has begun would leave its earlier bars checked against
      // another length.
      Fail(line.where, "settings come before the first track ('" + key + "')");
    } else if (key == "tempo") {
      tune.tempo = Number(arg(1), line.where, "tempo");
      if (tune.tempo < 20 || tune.tempo > 400) Fail(line.where, "tempo out of 20..400");
    } else if (key == "beats") {
      tune.beats = static_cast<int>(Number(arg(1), line.where, "beats"));
      if (tune.beats < 1 || tune.beats > 16) Fail(line.where, "beats out of 1..16");
    } else if (key == "bars") {
      tune.bars = static_cast<int>(Number(arg(1), line.where, "bars"));
      if (tune.bars < 1 || tune.bars > 256) Fail(line.where, "bars out of 1..256");
    } else if (key == "loop") {
      if (arg(1) != "on" && arg(1) != "off") Fail(line.where, "loop is on or off");
      tune.loop = arg(1) == "on";
    } else if (key == "peak") {
      tune.peak = Number(arg(1), line.where, "peak");
      if (tune.peak <= 0 || tune.peak > 1) Fail(line.where, "peak out of 0..1");
    } else if (key == "loudness") {
      tune.loudness = Number(arg(1), line.where, "loudness");
      if (tune.loudness < -50 || tune.loudness > -5) Fail(line.where, "loudness out of -50..-5 LUFS");
    } else if (key == "reverb") {
      tune.reverb = Number(arg(1), line.where, "reverb");
      if (tune.reverb < 0 || tune.reverb > 1) Fail(line.where, "reverb out of 0..1");
    } else {
      Fail(line.where, "unknown setting '" + key + "'");
    }
  }
  // Zero can only mean that the setting is missing, because a written value must lie in 1..256.
  if (tune.bars == 0) Fail(lines.empty() ? "<tune>" : lines.front().where, "the tune has no 'bars'");
  if (tune.tracks.empty()) Fail(lines.back().where, "the tune has no tracks");
  const int total = tune.TotalTicks();
  for (auto& t : tune.tracks) {
    if (t.length == 0) throw TuneError("track '" + t.name + "' has no notes");
    // With 8 bars of 4 beats the total is 15360 ticks. A track of 3840 ticks fits four times,
    // while one of 5 beats (2400) leaves a remainder and is refused.
    if (t.length > total || total % t.length != 0)
      throw TuneError("track '" + t.name + "' is " + std::to_string(t.length / kTicksPerBeat) +
                      " beats long, which does not fill the tune's " + std::to_string(total / kTicksPerBeat) +
                      " beats");
    // The copy is needed because the loop appends to t.notes, which would invalidate iterators
    // into it. The offset starts at one track length, as the first pass is already there.
    std::vector<Note> once = t.notes;
    for (int offset = t.length; offset < total; offset += t.length)
      for (Note n : once) {
        n.start += offset;
        t.notes.push_back(n);
      }
    t.length = total;
  }
  return tune;
}

}  // namespace

double NoteFrequency(const std::string& name) {
  static const int kSemis[] = {9, 11, 0, 2, 4, 5, 7};  // A B C D E F G from C
  if (name.size() < 2) throw TuneError("bad pitch '" + name + "'");
  char letter = static_cast<char>(std::toupper(static_cast<unsigned char>(name[0])));
  if (letter < 'A' || letter > 'G') throw TuneError("bad pitch '" + name + "'");
  int semi = kSemis[letter - 'A'];
  // Accidentals add up, so "C##4" is two semitones above C4. A b after the letter is a flat: "Bb2"
  // gives 11 - 1 = 10.
  size_t i = 1;
  while (i < name.size() && (name[i] == '#' || name[i] == 'b')) semi += name[i++] == '#' ? 1 : -1;
  if (i >= name.size()) throw TuneError("pitch '" + name + "' lacks an octave");
  int octave = 0;
  for (; i < name.size(); ++i) {
    if (!std::isdigit(static_cast<unsigned char>(name[i]))) throw TuneError("bad pitch '" + name + "'");
    octave = octave * 10 + (name[i] - '0');
  }
  if (octave > 9) throw TuneError("pitch '" + name + "' out of range");
  // A4 gives 5 * 12 + 9 = 69, which the next line maps to 440 Hz. The octave belongs to the
  // letter, so "Cb4" gives 59, the same as B3.
  int midi = (octave + 1) * 12 + semi;
  return 440.0 * std::pow(2.0, (midi - 69) / 12.0);
}

Tune ParseTuneText(const std::string& text, const std::string& name) {
  std::vector<Line> lines;
  // The name stands first in the list although no file of that name is read. Relative includes are
  // looked up from the current working directory.
  std::vector<std::string> files{name};
  Collect(text, name, std::filesystem::current_path(), lines, files, 0);
  Tune t = Build(lines);
  t.files = files;
  return t;
}

// Unlike ParseTuneText, it resolves includes against the folder of the file itself, so the result
// doesn't depend on where the program was started.
Tune ParseTuneFile(const std::string& path) {
  std::vector<Line> lines;
  std::vector<std::string> files{path};
  Collect(ReadFile(path, path), path, std::filesystem::path(path).parent_path(), lines, files, 0);
  Tune t = Build(lines);
  t.files = files;
  return t;
}

}  // namespace mmsynth

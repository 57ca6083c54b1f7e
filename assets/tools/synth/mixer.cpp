/*
 * Renders the notes of a tune into one dry buffer, adds the room, and scales the result to the
 * tune's peak or loudness. Loops and one-shots share the first and last stages but part in
 * between: a loop keeps its exact length and wraps its tails, while a one-shot grows to hold them
 * and is then trimmed and faded. Levelling comes last because the room and the offset removal
 * change the peak.
 */
#include "mixer.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <stdexcept>

#include "loudness.h"

namespace mmsynth {

namespace {

// A small mono room (parallel damped combs into two allpasses).
class Room {
 public:
  // Delay lengths are in samples and differ from each other, so the echoes don't pile up at the
  // same moments. The zeroed lines make a new room start silent.
  Room() {
    static const std::array<int, 4> kCombs{1116, 1277, 1422, 1557};
    static const std::array<int, 2> kAllpasses{556, 341};
    for (size_t i = 0; i < kCombs.size(); ++i) combs_[i].line.assign(kCombs[i], 0.0);
    for (size_t i = 0; i < kAllpasses.size(); ++i) allpasses_[i].line.assign(kAllpasses[i], 0.0);
  }
  // Takes one sample and returns only the room's share; the caller mixes in the dry sound. State
  // carries over between calls, so samples must come in order.
  double Process(double x) {
    double sum = 0;
    for (auto& c : combs_) {
      double y = c.line[c.pos];
      // Low-pass inside the feedback path: high frequencies lose more on each pass. The two
      // weights add up to 1, so kFeedback below 1 is what makes the echoes die away.
      c.lp = y * (1 - kDamp) + c.lp * kDamp;
      c.line[c.pos] = x + c.lp * kFeedback;
      c.pos = (c.pos + 1) % c.line.size();
      sum += y;
    }
    double y = sum * 0.25;
    for (auto& a : allpasses_) {
      double b = a.line[a.pos];
      double out = b - y;
      a.line[a.pos] = y + b * 0.5;
      a.pos = (a.pos + 1) % a.line.size();
      y = out;
    }
    return y;
  }

 private:
  static constexpr double kFeedback = 0.8;
  static constexpr double kDamp = 0.35;
  struct Comb {
    std::vector<double> line;
    size_t pos = 0;
    double lp = 0;
  };
  struct Allpass {
    std::vector<double> line;
    size_t pos = 0;
  };
  std::array<Comb, 4> combs_;
  std::array<Allpass, 2> allpasses_;
};

// An FNV-style hash of the three indices, so a note gets the same seed on each run while
// neighbouring notes and chord voices get different ones. Adding 1 keeps index 0 from leaving the
// hash input at zero.
uint32_t Seed(size_t track, size_t note, size_t voice) {
  uint32_t h = 2166136261u;
  for (size_t v : {track, note, voice}) {
    h ^= static_cast<uint32_t>(v + 1);
    h *= 16777619u;
  }
  return h;
}

}  // namespace

size_t LoopSamples(const Tune& tune) {
  return static_cast<size_t>(std::llround(tune.TotalTicks() * tune.SecondsPerTick() * kSampleRate));
}

std::vector<float> Mix(const Tune& tune) {
  const size_t loopLen = LoopSamples(tune);
  const double secondsPerTick = tune.SecondsPerTick();
  std::vector<double> dry(loopLen, 0.0);
  for (size_t ti = 0; ti < tune.tracks.size(); ++ti) {
    const Track& track = tune.tracks[ti];
    if (!IsInstrument(track.instrument)) throw TuneError("track '" + track.name + "': unknown instrument '" +
                                                         track.instrument + "'");
    for (size_t ni = 0; ni < track.notes.size(); ++ni) {
      const Note& note = track.notes[ni];
      if (note.freqs.empty()) continue;
      // Computed from the note's absolute position, so rounding errors don't add up along the
      // track.
      size_t start = static_cast<size_t>(std::llround(note.start * secondsPerTick * kSampleRate));
      // Dividing by the square root keeps chords from growing much louder than single notes: with
      // four voices each plays at half the track volume. Notes without frequencies were skipped
      // above, so the divisor is at least 1.
      double gain = track.volume / std::sqrt(static_cast<double>(note.freqs.size()));
      for (size_t vi = 0; vi < note.freqs.size(); ++vi) {
        NoteRequest req;
        req.freq = note.freqs[vi];
        req.seconds = note.length * secondsPerTick;
        req.velocity = note.velocity;
        req.release = track.release;
        req.seed = Seed(ti, ni, vi);
        auto samples = RenderNote(track.instrument, req);
        if (!tune.loop && start + samples.size() > dry.size()) dry.resize(start + samples.size(), 0.0);
        for (size_t i = 0; i < samples.size(); ++i) {
          size_t at = start + i;
          // With a loop of 1000 samples, a note starting at 900 and 250 long fills 900 to 999 and
          // then 0 to 149.
          if (tune.loop) at %= loopLen;  // tails fold back onto the start
          dry[at] += gain * samples[i];
        }
      }
    }
  }

  std::vector<double> out(dry.size(), 0.0);
  // A reverb of 0.4 mixes 0.8 of the dry sound with 0.4 of the room.
  const double wet = tune.reverb;
  if (tune.loop) {
    // Run the room over three laps and keep the last: its state at the seam
    // is the steady state of the loop, so the room also wraps round.
    Room room;
    for (int lap = 0; lap < 3; ++lap)
      for (size_t i = 0; i < loopLen; ++i) {
        double r = room.Process(dry[i]);
        if (lap == 2) out[i] = dry[i] * (1 - wet * 0.5) + r * wet;
      }
    // Subtracting one constant leaves the seam as it is; a filter with memory, as used for
    // one-shots, would start from zero state and could put a step there.
    double mean = 0;
    for (double v : out) mean += v;
    mean /= out.empty() ? 1 : out.size();
    for (double& v : out) v -= mean;
  } else {
    // Silence appended for the room to ring out in: 0.8 s with reverb, 0.02 s without.
    dry.resize(dry.size() + static_cast<size_t>(kSampleRate * (wet > 0 ? 0.8 : 0.02)), 0.0);
    out.assign(dry.size(), 0.0);
    Room room;
    double x1 = 0, y1 = 0;
    for (size_t i = 0; i < dry.size(); ++i) {
      double v = dry[i] * (1 - wet * 0.5) + room.Process(dry[i]) * wet;
      double y = v - x1 + 0.9995 * y1;  // blocks any DC
      x1 = v;
      y1 = y;
      out[i] = y;
    }
    // Drop the silent end, then fade the last few milliseconds.
    size_t end = out.size();
    // The trim threshold is a thousandth of the peak, 60 dB down. A wholly silent tune has
    // threshold 0 and is not trimmed.
    double peak = 0;
    for (double v : out) peak = std::max(peak, std::fabs(v));
    while (end > 1 && std::fabs(out[end - 1]) < peak * 1e-3) --end;
    out.resize(end);
    // A fiftieth of a second, or the whole sound if shorter. The factor is 0 at the last sample
    // and rises going backwards.
    size_t fade = std::min<size_t>(out.size(), kSampleRate / 50);
    for (size_t i = 0; i < fade; ++i) out[out.size() - 1 - i] *= static_cast<double>(i) / fade;
  }

  double peak = 0;
  for (double v : out) peak = std::max(peak, std::fabs(v));
  double scale = peak > 0 ? tune.peak / peak : 0.0;
  // A loudness of 0 means none was asked for, and the peak alone sets the level.
  if (tune.loudness != 0 && peak > 0) {
    std::vector<float> unit(out.size());
    for (size_t i = 0; i < out.size(); ++i) unit[i] = static_cast<float>(out[i] / peak);
    const double lufs = IntegratedLoudness(unit, kSampleRate);
    if (!std::isfinite(lufs)) throw TuneError("the tune is silent: it has no loudness to level");
    // Loudness was measured on a copy scaled to peak 1, so the gain is divided by the peak to fit
    // the unscaled samples. Target -16 and measured -10 give a gain of about 0.5, which is also
    // the resulting peak. A result over tune.peak is refused, not turned down.
    scale = std::pow(10.0, (tune.loudness - lufs) / 20) / peak;
    if (peak * scale > tune.peak + 1e-9) {
      char msg[160];
      std::snprintf(msg, sizeof msg, "at %.1f LUFS the tune peaks at %.2f, over its peak %.2f: lower the loudness",
                    tune.loudness, peak * scale, tune.peak);
      throw TuneError(msg);
    }
  }
  std::vector<float> result(out.size());
  for (size_t i = 0; i < out.size(); ++i) result[i] = static_cast<float>(out[i] * scale);
  return result;
}

}  // namespace mmsynth

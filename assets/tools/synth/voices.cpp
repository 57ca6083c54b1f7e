/*
 * Renders single notes as one channel of float samples. RenderNote looks the instrument up in a
 * map and calls the function stored there, which passes its fixed settings to one of a few
 * generators: summed sines, a plucked string, FM or percussion. A generator first settles the
 * length of the note with its tail, then fills the samples one by one as tone times envelope times
 * velocity. Phases, filters and noise live inside the call, so notes don't affect each other and
 * an equal request gives equal samples.
 */
#include "voices.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <map>
#include <stdexcept>

namespace mmsynth {

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr double kTwoPi = 2 * kPi;
constexpr double kDt = 1.0 / kSampleRate;

// Small deterministic noise source (xorshift), values in [-1, 1].
struct Noise {
  uint32_t s;
  // Shifts and xors turn zero into zero again, so a zero seed would give a constant instead of
  // noise. It is replaced by a fixed nonzero value.
  explicit Noise(uint32_t seed) : s(seed ? seed : 0x9e3779b9u) {}
  double operator()() {
    s ^= s << 13;
    s ^= s >> 17;
    s ^= s << 5;
    return s / 2147483648.0 - 1.0;
  }
};

// Raised-cosine ramp 0..1 over `len` seconds: no corner, so no click.
double Ramp(double t, double len) {
  // The test for len comes first so that a zero length means no ramp rather than a division by
  // zero. A negative t gives 0, which the delayed vibrato in Additive relies on.
  if (len <= 0 || t >= len) return 1.0;
  if (t <= 0) return 0.0;
  return 0.5 - 0.5 * std::cos(kPi * t / len);
}

// Attack, hold for `hold` seconds, then a smooth release to exact silence.
double HoldEnvelope(double t, double attack, double hold, double release) {
  // The attack goes on rising into the release, so a note shorter than its attack has no jump.
  // With an attack of 0.1 s and a hold of 0.05 s the release starts from half level.
  double a = Ramp(t, attack);
  if (t <= hold) return a;
  double r = t - hold;
  if (r >= release) return 0.0;
  return a * (0.5 + 0.5 * std::cos(kPi * r / release));
}

// A percussive tail that ends at exact silence over its last `fade` seconds.
double EndFade(double t, double total, double fade) {
  double left = total - t;
  if (left <= 0) return 0.0;
  if (left >= fade) return 1.0;
  return 0.5 - 0.5 * std::cos(kPi * left / fade);
}

// Rounds up so the tail isn't cut short, and gives at least one sample so the result is never
// empty.
size_t Count(double seconds) { return static_cast<size_t>(std::max(1.0, std::ceil(seconds * kSampleRate))); }

// A requested release of 0 becomes 5 ms, since dropping to silence at once would click.
double Release(const NoteRequest& n, double own) { return n.release >= 0 ? std::max(0.005, n.release) : own; }

// Sum of sine partials {ratio, amplitude, decay time constant (0: none)}.
struct Partial {
  double ratio, amp, tau;
};

// The length is hold plus release, which maxTail may cut down when at least one partial decays.
// Partials with a tau of 0 sound at full level until the release.
std::vector<float> Additive(const NoteRequest& n, const std::vector<Partial>& partials, double attack,
                            double release, double maxTail, double vibratoDepth = 0, double vibratoDelay = 0) {
  double rel = Release(n, release);
  double total = n.seconds + rel;
  bool decaying = false;
  for (auto& p : partials) decaying = decaying || p.tau > 0;
  // A bell held for 1 s with a requested release of 3 s would last 4 s, and its maxTail of 2.0
  // cuts that to 3 s. A maxTail of 0 means no cap.
  if (decaying && maxTail > 0) total = std::min(total, std::max(n.seconds, 0.05) + maxTail);
  std::vector<float> out(Count(total));
  std::vector<double> phase(partials.size(), 0.0);
  for (size_t i = 0; i < out.size(); ++i) {
    double t = i * kDt;
    double vib = 1.0;
    // The depth is a share of the frequency, so 0.004 bends a 440 Hz note by up to 1.76 Hz each
    // way. It swells in over 0.3 s once the delay has passed.
    if (vibratoDepth > 0) vib += vibratoDepth * Ramp(t - vibratoDelay, 0.3) * std::sin(kTwoPi * 5.2 * t);
    double s = 0;
    for (size_t k = 0; k < partials.size(); ++k) {
      const auto& p = partials[k];
      double f = n.freq * p.ratio * vib;
      // The limit is 19845 Hz, just below half the sample rate, above which a partial would fold
      // back as a false lower tone. The bell's partial at 5.4 thus drops out for notes from 3675
      // Hz up.
      if (f >= kSampleRate * 0.45) continue;
      // The phase is summed step by step because the vibrato changes f; computing it from t would
      // make the phase jump.
      phase[k] += kTwoPi * f * kDt;
      double a = p.amp * (p.tau > 0 ? std::exp(-t / p.tau) : 1.0);
      s += a * std::sin(phase[k]);
    }
    double env = HoldEnvelope(t, attack, n.seconds, rel) * EndFade(t, total, 0.02);
    out[i] = static_cast<float>(s * env * n.velocity);
  }
  return out;
}

// Plucked string (Karplus-Strong): warm, ukulele or harp like.
std::vector<float> Pluck(const NoteRequest& n, double brightness, double maxTail) {
  double rel = Release(n, 0.12);
  double total = std::min(n.seconds + rel, n.seconds + maxTail);
  total = std::max(total, 0.05);
  std::vector<float> out(Count(total));
  // One trip around the delay line is one period of the tone. At 440 Hz that is about 100.23
  // samples: the line holds 100, and the allpass makes up the remaining 0.23 with a coefficient of
  // about 0.63.
  double period = kSampleRate / n.freq;
  size_t len = std::max<size_t>(2, static_cast<size_t>(period));
  double frac = period - len;  // first-order allpass keeps the tuning
  double apC = (1 - frac) / (1 + frac);
  std::vector<double> line(len);
  Noise noise(n.seed);
  double lp = 0;
  for (auto& v : line) {  // softened noise burst: fewer harsh highs
    lp += brightness * (noise() - lp);
    v = lp;
  }
  // The averaging in the loop below hardly damps a constant offset, so one left in the burst would
  // linger under the note.
  double mean = 0;
  for (double v : line) mean += v;
  mean /= len;
  for (auto& v : line) v -= mean;
  size_t idx = 0;
  double apX = 0, apY = 0;
  double decay = 0.996;
  for (size_t i = 0; i < out.size(); ++i) {
    double t = i * kDt;
    double cur = line[idx];
    double next = line[(idx + 1) % len];
    // Averaging two neighbours dulls high partials faster than low ones, which gives the string
    // its darkening tail. The decay factor takes a little more off on each trip.
    double avg = 0.5 * (cur + next) * decay;
    double y = apC * avg + apX - apC * apY;  // fractional delay
    apX = avg;
    apY = y;
    // The slot is overwritten only after cur and next were read, and the output uses the old
    // value. The new one is heard a full trip later.
    line[idx] = y;
    idx = (idx + 1) % len;
    double env = HoldEnvelope(t, 0.002, n.seconds, rel) * EndFade(t, total, 0.01);
    out[i] = static_cast<float>(cur * env * n.velocity * 1.6);
  }
  return out;
}

// Two-operator FM with a decaying index: soft electric-piano or bell tones.
std::vector<float> Fm(const NoteRequest& n, double ratio, double index0, double index1, double indexTau,
                      double ampTau, double attack, double release, double maxTail) {
  double rel = Release(n, release);
  double total = std::min(n.seconds + rel, std::max(n.seconds, 0.05) + maxTail);
  std::vector<float> out(Count(total));
  double pc = 0, pm = 0;
  for (size_t i = 0; i < out.size(); ++i) {
    double t = i * kDt;
    // The index sets how bright the tone is and settles separately from the loudness. For the
    // celesta it starts at 1.2 and has fallen to about 0.47 after 0.08 s, on its way to 0.05.
    double index = index1 + (index0 - index1) * std::exp(-t / indexTau);
    pm += kTwoPi * n.freq * ratio * kDt;
    pc += kTwoPi * n.freq * kDt;
    double s = std::sin(pc + index * std::sin(pm));
    double env = HoldEnvelope(t, attack, n.seconds, rel) * std::exp(-t / ampTau) * EndFade(t, total, 0.02);
    out[i] = static_cast<float>(s * env * n.velocity);
  }
  return out;
}

// Length and pitch are fixed: of the request only the velocity matters, so a short hold doesn't
// cut the drum off.
std::vector<float> Kick(const NoteRequest& n) {
  double total = 0.32;
  std::vector<float> out(Count(total));
  double ph = 0;
  for (size_t i = 0; i < out.size(); ++i) {
    double t = i * kDt;
    // The pitch drops from 142 Hz towards 52 Hz and has reached about 85 Hz after 35 ms.
    double f = 52 + 90 * std::exp(-t / 0.035);
    ph += kTwoPi * f * kDt;
    double env = Ramp(t, 0.003) * std::exp(-t / 0.09) * EndFade(t, total, 0.03);
    out[i] = static_cast<float>(std::sin(ph) * env * n.velocity);
  }
  return out;
}

// Filtered noise: `hp` sets how much low end is taken out.
std::vector<float> NoiseHit(const NoteRequest& n, double tau, double total, double hp, double attack) {
  std::vector<float> out(Count(total));
  Noise noise(n.seed);
  double x1 = 0, y1 = 0, lp = 0;
  for (size_t i = 0; i < out.size(); ++i) {
    double t = i * kDt;
    double x = noise();
    // A steady input cancels in x - x1, so y dies away. The nearer hp is to 1, the more low end
    // stays: the shaker's 0.97 keeps more than the brush's 0.9.
    double y = hp * (y1 + x - x1);  // one-pole high-pass
    x1 = x;
    y1 = y;
    lp += 0.55 * (y - lp);  // and a gentle top cut
    double env = Ramp(t, attack) * std::exp(-t / tau) * EndFade(t, total, 0.01);
    out[i] = static_cast<float>(lp * env * n.velocity * 0.6);
  }
  return out;
}

// Sleigh bells: a cluster of high inharmonic partials that shimmer.
std::vector<float> Jingle(const NoteRequest& n) {
  double total = 0.35;
  static const double kRatios[] = {1.0, 1.19, 1.47, 1.73, 2.11, 2.54};
  std::vector<float> out(Count(total));
  Noise noise(n.seed);
  double jitter[6];
  // The seed shifts each partial by up to 1 percent, so different seeds give slightly different
  // hits. The same generator then supplies the hiss below, so adding a draw here would change
  // every later sample.
  for (double& j : jitter) j = 1.0 + 0.01 * noise();
  for (size_t i = 0; i < out.size(); ++i) {
    double t = i * kDt;
    double s = 0;
    // Adding k starts the partials at different phases, so they don't all rise together. The
    // highest lies near 10.8 kHz, well below half the sample rate.
    for (int k = 0; k < 6; ++k) s += std::sin(kTwoPi * 4200 * kRatios[k] * jitter[k] * t + k);
    double trem = 0.6 + 0.4 * std::sin(kTwoPi * 23 * t);
    double env = Ramp(t, 0.002) * std::exp(-t / 0.07) * EndFade(t, total, 0.02);
    out[i] = static_cast<float>((s / 6 * trem + 0.25 * noise()) * env * n.velocity * 0.5);
  }
  return out;
}

using Voice = std::function<std::vector<float>(const NoteRequest&)>;

// Built on the first call and shared afterwards. Additive's numbers after the partials are attack,
// release and maxTail, then optional vibrato depth and delay. The names here are what a track line
// may use as its instrument.
const std::map<std::string, Voice>& Voices() {
  static const std::map<std::string, Voice> voices{
      // Music-box / glockenspiel: sine-like with a bright strike.
      {"bell", [](const NoteRequest& n) {
         return Additive(n, {{1, 1.0, 1.1}, {2, 0.22, 0.45}, {3, 0.1, 0.25}, {5.4, 0.06, 0.08}}, 0.002, 0.35, 2.0);
       }},
      // Celesta: rounder than the bell, shorter.
      {"celesta", [](const NoteRequest& n) {
         return Fm(n, 4.0, 1.2, 0.05, 0.08, 0.6, 0.002, 0.2, 1.4);
       }},
      {"epiano", [](const NoteRequest& n) { return Fm(n, 1.0, 1.6, 0.25, 0.25, 1.4, 0.004, 0.22, 2.5); }},
      {"marimba", [](const NoteRequest& n) {
         return Additive(n, {{1, 1.0, 0.45}, {3.93, 0.3, 0.05}, {9.2, 0.08, 0.015}}, 0.0015, 0.25, 0.9);
       }},
      {"flute", [](const NoteRequest& n) {
         return Additive(n, {{1, 1.0, 0}, {2, 0.22, 0}, {3, 0.07, 0}, {4, 0.02, 0}}, 0.06, 0.12, 0, 0.004, 0.25);
       }},
      // Accordion-like reed: two slightly apart voices make it breathe.
      {"reed", [](const NoteRequest& n) {
         // Each harmonic is doubled 0.35 percent higher. At 440 Hz the pair lies 1.54 Hz apart,
         // which is heard as a slow beating.
         std::vector<Partial> p;
         for (int k = 1; k <= 8; ++k) {
           p.push_back({double(k), 0.55 / k, 0});
           p.push_back({k * 1.0035, 0.45 / k, 0});
         }
         return Additive(n, p, 0.03, 0.1, 0);
       }},
      {"pad", [](const NoteRequest& n) {
         // Three copies of each harmonic, one a little flat and one a little sharp, drift against
         // each other and thicken the sound.
         std::vector<Partial> p;
         for (int k = 1; k <= 6; ++k)
           for (double d : {0.996, 1.0, 1.004}) p.push_back({k * d, 0.33 / std::pow(k, 1.6), 0});
         return Additive(n, p, 0.35, 0.6, 0);
       }},
      {"bass", [](const NoteRequest& n) {
         return Additive(n, {{1, 1.0, 2.5}, {2, 0.35, 0.8}, {3, 0.1, 0.3}, {4, 0.12, 0.03}}, 0.008, 0.07, 0);
       }},
      {"sine", [](const NoteRequest& n) { return Additive(n, {{1, 1.0, 0}}, 0.01, 0.08, 0); }},
      {"softsine", [](const NoteRequest& n) { return Additive(n, {{1, 1.0, 0}, {2, 0.08, 0}}, 0.03, 0.18, 0); }},
      {"pluck", [](const NoteRequest& n) { return Pluck(n, 0.5, 1.2); }},
      {"harp", [](const NoteRequest& n) { return Pluck(n, 0.35, 2.0); }},
      {"kick", [](const NoteRequest& n) { return Kick(n); }},
      {"shaker", [](const NoteRequest& n) { return NoiseHit(n, 0.025, 0.12, 0.97, 0.006); }},
      {"brush", [](const NoteRequest& n) { return NoiseHit(n, 0.06, 0.25, 0.9, 0.01); }},
      {"block", [](const NoteRequest& n) {
         return Additive(n, {{1, 1.0, 0.045}, {2.7, 0.35, 0.02}}, 0.001, 0.05, 0.2);
       }},
      {"jingle", [](const NoteRequest& n) { return Jingle(n); }},
  };
  return voices;
}

}  // namespace

const std::vector<std::string>& InstrumentNames() {
  // Copied from the map once, so the names come in alphabetical order.
  static const std::vector<std::string> names = [] {
    std::vector<std::string> v;
    for (auto& [k, _] : Voices()) v.push_back(k);
    return v;
  }();
  return names;
}

bool IsInstrument(const std::string& name) { return Voices().count(name) > 0; }

std::vector<float> RenderNote(const std::string& instrument, const NoteRequest& note) {
  auto it = Voices().find(instrument);
  if (it == Voices().end()) throw std::invalid_argument("unknown instrument '" + instrument + "'");
  return it->second(note);
}

}  // namespace mmsynth

// mmlevel: integrated loudness of WAV files, and levelling to a target.
//   mmlevel IN.wav OUT.wav LUFS CEILING   scale IN to LUFS; fails when its
//                                         peak would pass CEILING (0..1)
//   mmlevel --at-most IN OUT LUFS CEILING the same, but a sound whose peak
//                                         would pass CEILING is scaled to
//                                         the ceiling instead (short, spiky
//                                         speech sounds end a little quieter)
//   mmlevel --measure FILE.wav...         prints LUFS and peak dBFS per file
// Reads and writes 16-bit mono PCM (what speak.sh and mmsynth make).
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "loudness.h"
#include "wav_file.h"

namespace {
double Db(double v) { return v > 0 ? 20 * std::log10(v) : -INFINITY; }

int Measure(int argc, char** argv) {
  int status = 0;
  for (int i = 2; i < argc; ++i) {
    int rate = 0;
    auto s = mmsynth::ReadWav(argv[i], &rate);
    if (s.empty()) {
      std::fprintf(stderr, "mmlevel: %s is not a 16-bit mono WAV\n", argv[i]);
      status = 1;
      continue;
    }
    std::printf("%7.1f LUFS %7.1f dBFS  %s\n", mmsynth::IntegratedLoudness(s, rate), Db(mmsynth::SamplePeak(s)),
                argv[i]);
  }
  return status;
}
}  // namespace

int main(int argc, char** argv) {
  if (argc >= 3 && std::string(argv[1]) == "--measure") return Measure(argc, argv);
  const bool atMost = argc == 6 && std::string(argv[1]) == "--at-most";
  if (atMost) {
    --argc;
    ++argv;
  }
  if (argc != 5) {
    std::fprintf(stderr,
                 "usage: mmlevel [--at-most] IN.wav OUT.wav LUFS CEILING | mmlevel --measure FILE.wav...\n");
    return 2;
  }
  const double target = std::atof(argv[3]), ceiling = std::atof(argv[4]);
  int rate = 0;
  auto s = mmsynth::ReadWav(argv[1], &rate);
  if (s.empty()) {
    std::fprintf(stderr, "mmlevel: %s is not a 16-bit mono WAV\n", argv[1]);
    return 1;
  }
  const double lufs = mmsynth::IntegratedLoudness(s, rate);
  if (!std::isfinite(lufs)) {
    std::fprintf(stderr, "mmlevel: %s is silent\n", argv[1]);
    return 1;
  }
  double gain = std::pow(10.0, (target - lufs) / 20);
  const double peak = mmsynth::SamplePeak(s) * gain;
  if (peak > ceiling && atMost) {
    gain *= ceiling / peak;
  } else if (peak > ceiling) {
    std::fprintf(stderr, "mmlevel: %s at %.1f LUFS would peak at %.1f dBFS, over the ceiling %.1f dBFS\n", argv[1],
                 target, Db(peak), Db(ceiling));
    return 1;
  }
  for (float& v : s) v = static_cast<float>(v * gain);
  if (!mmsynth::WriteWav(argv[2], s, rate)) {
    std::fprintf(stderr, "mmlevel: cannot write %s\n", argv[2]);
    return 1;
  }
  return 0;
}

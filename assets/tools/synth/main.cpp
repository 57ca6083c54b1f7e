// mmsynth: renders one note table to a WAV file.
//   mmsynth TUNE.txt OUT.wav [--depfile OUT.d]
// The depfile lists the included note tables, so the build system knows to
// render again when any of them changes.
#include <cstdio>
#include <fstream>
#include <string>

#include "mixer.h"
#include "note_table.h"
#include "wav_file.h"

int main(int argc, char** argv) {
  if (argc != 3 && !(argc == 5 && std::string(argv[3]) == "--depfile")) {
    std::fprintf(stderr, "usage: mmsynth TUNE.txt OUT.wav [--depfile OUT.d]\n");
    return 2;
  }
  const std::string in = argv[1], out = argv[2];
  try {
    mmsynth::Tune tune = mmsynth::ParseTuneFile(in);
    auto samples = mmsynth::Mix(tune);
    if (!mmsynth::WriteWav(out, samples, mmsynth::kSampleRate)) {
      std::fprintf(stderr, "mmsynth: cannot write %s\n", out.c_str());
      return 1;
    }
    if (argc == 5) {
      std::ofstream dep(argv[4], std::ios::trunc);
      dep << out << ":";
      for (auto& f : tune.files) dep << " " << f;
      dep << "\n";
      if (!dep) {
        std::fprintf(stderr, "mmsynth: cannot write %s\n", argv[4]);
        return 1;
      }
    }
  } catch (const std::exception& e) {
    std::fprintf(stderr, "mmsynth: %s\n", e.what());
    return 1;
  }
  return 0;
}

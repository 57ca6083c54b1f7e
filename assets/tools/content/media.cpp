/*
 * Makes sound and picture files by running shell commands, skipping those whose recorded key still
 * equals their present input. MakeMedia first lists the jobs on one thread and writes the shared
 * settings files, then sets aside the outputs that are up to date. Workers share the rest through
 * one atomic index, and a key is recorded only after its job succeeds, so a failed job runs again
 * next time. Removing leftover files comes last and is reached only when no job failed.
 */
#include "media.h"

#include "tables.h"

#include <atomic>
#include <fstream>
#include <functional>
#include <mutex>
#include <set>
#include <sstream>
#include <stdexcept>
#include <thread>
#include <vector>

namespace mmcontent {
namespace fs = std::filesystem;
namespace {

// Writes only when the text differs, so unchanged files keep their times.
void WriteIfChanged(const fs::path& p, const std::string& text) {
  if (fs::exists(p) && ReadFile(p) == text) return;
  fs::create_directories(p.parent_path());
  std::ofstream(p, std::ios::binary) << text;
}

// Single quotes make the shell take spaces and $ literally. A quote inside the path would end the
// quoting early, so such a path is refused.
std::string Quote(const fs::path& p) {
  const std::string s = p.string();
  if (s.find('\'') != std::string::npos) throw std::runtime_error("paths may not contain quotes: " + s);
  return "'" + s + "'";
}

// make runs on a worker thread, so it may write only files that belong to its own job.
struct Job {
  fs::path output;
  std::string key;  // everything the output is made from
  std::function<void()> make;
};

}  // namespace

MediaCount MakeMedia(const MediaSetup& setup, const std::map<std::string, MediaLine>& voice,
                     const std::map<std::string, std::string>& svgs) {
  // Part of each sound's key: editing the settings or the script, or switching between peak and
  // loudness levelling, remakes all sounds.
  const std::string voiceKey =
      ReadFile(setup.voice) + ReadFile(setup.speak) + (setup.level.empty() ? "peak" : "loudness");
  std::vector<Job> jobs;
  std::set<fs::path> wanted;
  std::set<fs::path> confs;
  for (const auto& [name, line] : voice) {
    const fs::path out = setup.out / "audio" / (name + ".wav");
    const fs::path text = setup.work / "voice" / (name + ".txt");
    const fs::path conf = setup.work / "voice" / ("speed" + std::to_string(line.speed) + ".conf");
    // Double square brackets tell espeak-ng to read phoneme codes instead of spelling.
    const std::string spoken = line.phonemes ? "[[" + line.text + "]]" : line.text;
    wanted.insert(out);
    // One settings file per speed, shared by the lines of that speed: written
    // here, before the jobs run in parallel, so no job reads one half-written.
    // Item sounds include isolated speech sounds, some short and spiky:
    // levelled by loudness, they stop at the ceiling.
    if (confs.insert(conf).second)
      WriteIfChanged(conf, ReadFile(setup.voice) + "\nRATE=" + std::to_string(line.speed) + "\nLEVEL_AT_MOST=1\n");
    // Name, text and paths are copied, as they end with this turn of the loop; setup outlives the
    // workers, which are joined before MakeMedia returns.
    jobs.push_back({out, voiceKey + "\n" + spoken + "\n" + std::to_string(line.speed), [=, &setup] {
                      WriteIfChanged(text, spoken + "\n");
                      const std::string cmd = "sh " + Quote(setup.speak) + " " + Quote(conf) + " " + Quote(text) + " " +
                                              Quote(out) + (setup.level.empty() ? "" : " " + Quote(setup.level)) +
                                              " >/dev/null 2>&1";
                      if (std::system(cmd.c_str()) != 0) throw std::runtime_error("speaking " + name + " failed: " + cmd);
                    }});
  }
  for (const auto& [name, svg] : svgs) {
    const fs::path out = setup.out / "sprites" / (name + ".png");
    const fs::path src = setup.work / "svg" / (name + ".svg");
    wanted.insert(out);
    jobs.push_back({out, svg, [=] {
                      WriteIfChanged(src, svg);
                      // The picture appears under its final name only once complete. A .part file
                      // left by a failed run is not in wanted, so the next successful run removes
                      // it.
                      const std::string cmd = "rsvg-convert -w 256 -h 256 " + Quote(src) + " -o " + Quote(out) + ".part && mv " +
                                              Quote(out) + ".part " + Quote(out);
                      if (std::system(cmd.c_str()) != 0) throw std::runtime_error("drawing " + name + " failed: " + cmd);
                    }});
  }
  fs::create_directories(setup.out / "audio");
  fs::create_directories(setup.out / "sprites");
  fs::create_directories(setup.work / "keys");
  MediaCount count;
  std::vector<Job*> todo;
  for (Job& j : jobs) {
    const fs::path keyFile = setup.work / "keys" / (j.output.parent_path().filename().string() + "_" + j.output.filename().string());
    if (fs::exists(j.output) && fs::exists(keyFile) && ReadFile(keyFile) == j.key) {
      ++count.kept;
    } else {
      // The pointers stay valid because jobs no longer grows from here on.
      todo.push_back(&j);
    }
  }
  std::atomic<size_t> next{0};
  std::mutex failMutex;
  std::string failure;
  auto worker = [&] {
    // Each index is handed out once, so no two workers run the same job.
    for (size_t i = next++; i < todo.size(); i = next++) {
      Job& j = *todo[i];
      try {
        j.make();
        const fs::path keyFile =
            setup.work / "keys" / (j.output.parent_path().filename().string() + "_" + j.output.filename().string());
        std::ofstream(keyFile, std::ios::binary) << j.key;
      } catch (const std::exception& e) {
        std::lock_guard lock(failMutex);
        if (failure.empty()) failure = e.what();
        // Stops further jobs from being taken; those already running still finish.
        next = todo.size();
      }
    }
  };
  std::vector<std::thread> threads;
  // hardware_concurrency may return 0, which must still give one worker.
  for (int i = 0; i < std::max(1, setup.jobs); ++i) threads.emplace_back(worker);
  for (auto& t : threads) t.join();
  // Thrown here, after the joins, because an exception leaving a worker thread would end the
  // program.
  if (!failure.empty()) throw std::runtime_error(failure);
  count.made = static_cast<int>(todo.size());
  // Files no table names any more go, so the folder holds what the game names.
  for (const char* dir : {"audio", "sprites"}) {
    for (const auto& e : fs::directory_iterator(setup.out / dir)) {
      if (!wanted.count(e.path())) {
        fs::remove(e.path());
        ++count.removed;
      }
    }
  }
  return count;
}

}  // namespace mmcontent

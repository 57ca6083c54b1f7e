// A school district's morning against a running service (one instance, or
// many behind a load balancer): N classes of 30 children. Each child's
// tablet finds the class by its code, signs in with the player code, reads
// the profile, the worlds, a world's stages and the first stage's items,
// opens a stage attempt, plays (think times), posts the stage result and
// closes the attempt. Sign-ins are spread evenly over the ramp time.
//
//   district-load --url http://127.0.0.1:8080 [--classes 100] [--ramp 240]
//                 [--play 40] [--workers 96] [--seed 1]
//   district-load --url ... --classes N --players-out FILE
//       only makes the classes, signs every child in and writes a
//       "token id" line per child (for bench/scale-table.sh's wrk runs)
//
// The classes are made first through the same service (a teacher each,
// with a roster of 30); that part is not measured. Prints sign-ins per
// second, p50/p95/p99/max per route and every error; exits 1 on any error.
#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <map>
#include <memory>
#include <mutex>
#include <nlohmann/json.hpp>
#include <queue>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/http_client.h"

namespace {

using nlohmann::json;
using Clock = std::chrono::steady_clock;

// Plays many children against a service from one process and measures the answers. main first
// makes the classes with eight threads and gathers their children in one vector, then either
// writes a player list and ends, or starts the measured run. In that run Timeline holds pairs of
// due time and child index; a worker takes the next due child, runs one step of its calls, and
// puts it back with a think time until the child is through. A child is in the queue or with one
// worker, never both, so its fields need no lock. Timeline and Stats are shared and lock
// themselves.
struct Options {
  std::string host = "127.0.0.1";
  int port = 8080;
  int classes = 100;
  double rampSeconds = 240;  // sign-ins spread over this time
  double playSeconds = 40;   // a stage's play, on average
  // Calls block their thread, so this is also the highest number of steps that can run at once.
  // Waiting children take up no worker.
  int workers = 96;
  // Goes into the teachers' names, the shuffle of the children and each worker's random numbers.
  unsigned seed = 1;
  std::string playersOut;  // only make the classes, sign every child in, write "token id" lines here
};

// Status stays 0 and body stays null when no HTTP answer came. Text keeps the raw body for
// messages, also when it is not JSON.
struct Answer {
  int status = 0;
  json body;
  std::string text;
};

// Latencies and errors per route, from every worker.
class Stats {
 public:
  // Failed calls are timed like the others, so they count in the percentiles too. Only the first
  // 20 problems are kept as text, but the error counters go on counting.
  void Add(const std::string& route, double ms, bool ok, const std::string& problem) {
    std::lock_guard lock(mutex_);
    Route& r = routes_[route];
    r.ms.push_back(ms);
    if (!ok) {
      ++r.errors;
      if (problems_.size() < 20) problems_.push_back(route + ": " + problem);
    }
  }
  // Sorts each route's times in place, prints a line for each route and one for all together, and
  // returns the number of errors, which main uses for the exit code.
  int Print() {
    std::lock_guard lock(mutex_);
    int errors = 0;
    std::printf("%-28s %8s %8s %8s %8s %8s %7s\n", "route", "count", "p50 ms", "p95 ms", "p99 ms", "max ms", "errors");
    for (auto& [name, r] : routes_) {
      std::sort(r.ms.begin(), r.ms.end());
      // Takes the sample at q times the count, rounded down: with 50 samples p95 is 47.5, so index
      // 47, the 48th smallest. The min keeps the index inside the list should q reach 1.
      auto at = [&](double q) { return r.ms.empty() ? 0 : r.ms[std::min(r.ms.size() - 1, size_t(q * r.ms.size()))]; };
      std::printf("%-28s %8zu %8.1f %8.1f %8.1f %8.1f %7d\n", name.c_str(), r.ms.size(), at(0.50), at(0.95), at(0.99),
                  r.ms.empty() ? 0 : r.ms.back(), r.errors);
      errors += r.errors;
    }
    // Percentiles of routes cannot be combined into one for the whole, so the samples themselves
    // are pooled and sorted again.
    std::vector<double> all;
    for (auto& [name, r] : routes_) all.insert(all.end(), r.ms.begin(), r.ms.end());
    std::sort(all.begin(), all.end());
    if (!all.empty()) {
      std::printf("%-28s %8zu %8.1f %8.1f %8.1f %8.1f %7d\n", "all routes", all.size(), all[all.size() / 2],
                  all[std::min(all.size() - 1, size_t(0.95 * all.size()))],
                  all[std::min(all.size() - 1, size_t(0.99 * all.size()))], all.back(), errors);
    }
    for (const std::string& problem : problems_) std::printf("error: %s\n", problem.c_str());
    return errors;
  }

 private:
  struct Route {
    std::vector<double> ms;
    int errors = 0;
  };
  std::mutex mutex_;
  std::map<std::string, Route> routes_;
  std::vector<std::string> problems_;
};

// One tablet's connection (kept alive, as the game's is).
class Tablet {
 public:
  // With null stats the calls are made but not recorded; making the classes and writing the player
  // list work this way.
  Tablet(const Options& options, Stats* stats) : client_(options.host, options.port), stats_(stats) {
    // Kept alive and with TCP_NODELAY, as the game's HTTP client is.
    client_.SetTimeout(std::chrono::seconds(60));
  }
  // Sends one request and waits for its answer. The time covers the sending and receiving only, as
  // the JSON is parsed after the clock is read. A GET drops the body, so its callers leave it out.
  Answer Call(const std::string& route, const std::string& method, const std::string& path, const json& body = {}) {
    testsupport::HttpHeaders headers;
    if (!token.empty()) headers.emplace_back("Authorization", token);
    const auto start = Clock::now();
    const testsupport::HttpAnswer res = client_.Send(method, path, method == "GET" ? "" : body.dump(), headers);
    const double ms = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
    Answer answer;
    if (res) {
      answer.status = res.status;
      answer.text = res.body;
      // Parses without exceptions: text that is not JSON gives a discarded value, for which
      // is_object() and is_array() are false.
      answer.body = json::parse(res.body, nullptr, false);
    }
    // Any 2xx counts as a success here, while the steps in main ask for exactly 200 where they
    // need the answer to go on.
    const bool ok = answer.status >= 200 && answer.status < 300;
    if (stats_) {
      stats_->Add(route, ms, ok,
                  res ? std::to_string(answer.status) + " " + answer.text.substr(0, 200)
                      : "no answer (" + res.error + ")");
    }
    return answer;
  }
  // Set by the caller after a sign-in. While it is empty, requests go out without an Authorization
  // header.
  std::string token;

 private:
  testsupport::HttpClient client_;
  // Not owned; null means that nothing is recorded.
  Stats* stats_;
};

// What one child carries from step to step. The tablet is made only for the measured run, and the
// ids are filled in by the steps that receive them.
struct Child {
  std::string classCode;
  json entry;  // the roster entry: username, playerCode, ...
  std::unique_ptr<Tablet> tablet;
  // The number of the next step, from 0 (class code) to 4 (stage result).
  int step = 0;
  std::string attemptId;
  int levelId = 0;
  int stageId = 0;
  Clock::time_point signInStarted;
};

// Makes a class through the service: a teacher, the class, 30 children.
bool MakeClass(const Options& options, int n, std::vector<Child>& children) {
  // Null stats keep this preparation out of the measured routes.
  Tablet teacher(options, nullptr);
  // Class 7 with seed 1 starts with "teacher7-1", so names differ between classes and between
  // seeds.
  const std::string name = "teacher" + std::to_string(n) + "-" + std::to_string(options.seed) + "@district.example";
  // The answer is not looked at: the sign-in right after it decides whether the teacher can be
  // used.
  teacher.Call("", "POST", "/user/registeruser",
               {{"username", name}, {"email", name}, {"password", "a long password"}, {"userType", "Teacher"},
                {"firstName", "T"}, {"lastName", std::to_string(n)}});
  Answer in = teacher.Call("", "POST", "/user/authenticate", {{"username", name}, {"password", "a long password"}});
  if (in.status != 200) {
    std::fprintf(stderr, "teacher %d cannot sign in: %d %s\n", n, in.status, in.text.c_str());
    return false;
  }
  // Must be set before the next calls, which then carry it as the teacher's authorization.
  teacher.token = in.body["token"];
  Answer group = teacher.Call("", "POST", "/group", {{"groupName", "Room " + std::to_string(n)}});
  json roster = json::array();
  for (int i = 0; i < 30; ++i) roster.push_back({{"firstName", "Kid" + std::to_string(i)}, {"lastName", "C" + std::to_string(n)}});
  Answer made = teacher.Call("", "POST", "/group/" + group.body.value("_id", "") + "/roster", roster);
  if (made.status != 200) {
    std::fprintf(stderr, "class %d was not made: %d %s\n", n, made.status, made.text.c_str());
    return false;
  }
  // Walks the roster from the answer rather than the one sent, because the usernames and player
  // codes needed for signing in are only in the answer.
  for (const json& entry : made.body["roster"]) {
    Child child;
    child.classCode = group.body["groupCode"];
    child.entry = entry;
    children.push_back(std::move(child));
  }
  return true;
}

// A timeline of children's next steps, worked off by a pool of threads.
class Timeline {
 public:
  // Wakes one worker, which looks at the queue again; the new entry may be due sooner than the one
  // it was waiting for.
  void At(Clock::time_point when, size_t child) {
    std::lock_guard lock(mutex_);
    queue_.push({when, child});
    changed_.notify_one();
  }
  // The next due child, or false once everything is done.
  bool Next(size_t& child, double& lateMs) {
    std::unique_lock lock(mutex_);
    while (true) {
      // An empty queue is not the end while active_ is above zero: a child in the middle of a step
      // may still be put back.
      if (queue_.empty()) {
        if (active_ == 0) return false;
        changed_.wait(lock);
        continue;
      }
      // Copied, because the wait below releases the lock and the top may be another entry
      // afterwards. The loop then starts over and reads it anew.
      const auto due = queue_.top().first;
      if (Clock::now() < due) {
        changed_.wait_until(lock, due);
        continue;
      }
      child = queue_.top().second;
      queue_.pop();
      // How long after its due time the step was picked up; it grows when all workers are busy.
      lateMs = std::chrono::duration<double, std::milli>(Clock::now() - due).count();
      ++active_;
      return true;
    }
  }
  // Wakes all the waiting workers, since the last call brings the count to zero and each of them
  // has to see that to leave Next.
  void Done() {
    std::lock_guard lock(mutex_);
    --active_;
    changed_.notify_all();
  }
  // Takes no lock, so it has to be called before the workers start.
  void Begin(int n) { active_ += n; }

 private:
  using Entry = std::pair<Clock::time_point, size_t>;
  // std::priority_queue puts the largest entry on top; comparing the other way round brings up the
  // earliest time.
  struct Later {
    bool operator()(const Entry& a, const Entry& b) const { return a.first > b.first; }
  };
  std::mutex mutex_;
  std::condition_variable changed_;
  std::priority_queue<Entry, std::vector<Entry>, Later> queue_;
  // Children not yet through plus steps being run. With two children it starts at 2, is 3 during a
  // step, returns to 2 when the child is put back, and falls to 1 when a child ends.
  int active_ = 0;
};

// Reads the arguments as pairs of name and value over the defaults in Options. An unknown name
// ends the program with code 2.
Options Parse(int argc, char** argv) {
  Options o;
  for (int i = 1; i + 1 < argc; i += 2) {
    const std::string name = argv[i], value = argv[i + 1];
    if (name == "--url") {
      const std::string rest = value.substr(value.find("://") + 3);
      o.host = rest.substr(0, rest.find(':'));
      o.port = std::stoi(rest.substr(rest.find(':') + 1));
    } else if (name == "--classes") {
      o.classes = std::stoi(value);
    } else if (name == "--ramp") {
      o.rampSeconds = std::stod(value);
    } else if (name == "--play") {
      o.playSeconds = std::stod(value);
    } else if (name == "--workers") {
      o.workers = std::stoi(value);
    } else if (name == "--players-out") {
      o.playersOut = value;
    } else if (name == "--seed") {
      o.seed = static_cast<unsigned>(std::stoul(value));
    } else {
      std::fprintf(stderr, "unknown option %s\n", name.c_str());
      std::exit(2);
    }
  }
  return o;
}

}  // namespace

int main(int argc, char** argv) {
  std::setvbuf(stdout, nullptr, _IOLBF, 0);  // progress lines show as they come, also in a log file
  const Options options = Parse(argc, argv);
  std::vector<Child> children;
  std::printf("making %d classes of 30 at %s:%d ...\n", options.classes, options.host.c_str(), options.port);
  {
    std::vector<std::thread> makers;
    std::mutex mutex;
    std::atomic<int> next{0}, failed{0};
    for (int t = 0; t < 8; ++t) {
      makers.emplace_back([&] {
        // The shared counter hands each class number to one thread; a thread stops once its number
        // reaches the class count.
        for (int n = next++; n < options.classes; n = next++) {
          std::vector<Child> made;
          if (!MakeClass(options, n, made)) ++failed;
          // Locked only for the move into the shared list, so the threads make their classes side
          // by side.
          std::lock_guard lock(mutex);
          for (Child& child : made) children.push_back(std::move(child));
        }
      });
    }
    for (std::thread& maker : makers) maker.join();
    // A failed class does not stop the other threads, but the run ends here, before anything is
    // measured with too few children.
    if (failed > 0) return 1;
  }

  // The other mode: signs each child in with eight threads, writes the list and returns without a
  // measured run.
  if (!options.playersOut.empty()) {
    FILE* out = std::fopen(options.playersOut.c_str(), "w");
    if (!out) return 1;
    std::atomic<int> failed{0};
    std::atomic<size_t> next{0};
    std::mutex mutex;
    std::vector<std::thread> signers;
    for (int t = 0; t < 8; ++t) {
      signers.emplace_back([&] {
        for (size_t i = next++; i < children.size(); i = next++) {
          Tablet tablet(options, nullptr);
          Answer in = tablet.Call("", "POST", "/user/authenticate",
                                  {{"username", children[i].entry["username"]}, {"password", children[i].entry["playerCode"]}});
          // A failed sign-in may have no JSON object as its body; the token then stays empty and
          // the child is counted as failed below.
          tablet.token = in.body.is_object() ? in.body.value("token", "") : "";
          const std::string id = tablet.Call("", "GET", "/user").body.value("_id", "");
          if (in.status != 200 || id.empty()) {
            ++failed;
            continue;
          }
          std::lock_guard lock(mutex);
          std::fprintf(out, "%s %s\n", tablet.token.c_str(), id.c_str());
        }
      });
    }
    for (std::thread& signer : signers) signer.join();
    std::fclose(out);
    std::printf("%zu players signed in, %d failed\n", children.size() - failed, failed.load());
    return failed == 0 ? 0 : 1;
  }

  Stats stats;
  std::mt19937 random(options.seed);
  // Mixes the classes, so that classmates do not all arrive one after another. The list's order
  // before this depends on the eight threads, so the same seed need not give the same order.
  std::shuffle(children.begin(), children.end(), random);
  Timeline timeline;
  const auto start = Clock::now();
  // Turns fractional seconds into the clock's own ticks, which a time point needs.
  auto seconds = [](double s) { return std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(s)); };
  // With the defaults, 3000 children over 240 s start 0.08 s apart, and child 1500 starts at 120
  // s. What is due then is the class code; the sign-in follows 1.5 to 4.5 s later.
  for (size_t i = 0; i < children.size(); ++i) {
    children[i].tablet = std::make_unique<Tablet>(options, &stats);
    timeline.At(start + seconds(options.rampSeconds * static_cast<double>(i) / static_cast<double>(children.size())), i);
  }
  std::atomic<int> signedIn{0}, finished{0};
  std::atomic<int64_t> lastSignInNs{0};
  // Guards both mostLateMs and signInMs, which the workers share.
  std::mutex lateMutex;
  double mostLateMs = 0;
  std::vector<double> signInMs;

  // One step of a child: the calls a screen makes together, then a think time.
  auto step = [&](Child& child, std::mt19937& rng) -> double {
    Tablet& tablet = *child.tablet;
    // Averages 1, so the factor in front of it is the mean wait: 4 * think gives 2 to 6 seconds.
    std::uniform_real_distribution<double> think(0.5, 1.5);
    // The step number moves on before the calls are made, so the child's next turn takes the next
    // case. The result is the wait in seconds until that turn, or -1 when the child is through.
    switch (child.step++) {
      case 0: {  // the class code typed in: the roster shows
        Answer group = tablet.Call("GET /group?groupCode", "GET", "/group?groupCode=" + child.classCode);
        return group.status == 200 ? 3 * think(rng) : -1;  // finding one's picture
      }
      case 1: {  // the player code: signed in, world select
        // The sign-in time runs from here to the world list and so spans four calls, not just the
        // authentication.
        child.signInStarted = Clock::now();
        Answer in = tablet.Call("POST /user/authenticate", "POST", "/user/authenticate",
                                {{"username", child.entry["username"]}, {"password", child.entry["playerCode"]}});
        if (in.status != 200) return -1;
        tablet.token = in.body["token"];
        // The answers of these two calls do not decide whether the child goes on; failures show up
        // in the route's errors.
        tablet.Call("GET /user", "GET", "/user");
        tablet.Call("POST /usage", "POST", "/usage", {{"action", "LOGGED_IN"}});
        Answer worlds = tablet.Call("GET /world", "GET", "/world");
        const auto now = Clock::now();
        {
          std::lock_guard lock(lateMutex);
          signInMs.push_back(std::chrono::duration<double, std::milli>(now - child.signInStarted).count());
        }
        ++signedIn;
        lastSignInNs = std::max<int64_t>(lastSignInNs, (now - start).count());
        return worlds.status == 200 ? 4 * think(rng) : -1;
      }
      case 2: {  // a world chosen: the stage map
        Answer stages = tablet.Call("GET /stage/world/{id}", "GET", "/stage/world/1");
        // An empty list ends the child without an error in Stats; it is missing from the finished
        // count instead.
        if (stages.status != 200 || !stages.body.is_array() || stages.body.empty()) return -1;
        child.stageId = stages.body[0].value("stageId", 0);
        // Takes levelId, or level if that is missing, or 1 if both are.
        child.levelId = stages.body[0].value("levelId", stages.body[0].value("level", 1));
        return 3 * think(rng);
      }
      case 3: {  // a stage chosen: its items, then the attempt opens
        Answer items = tablet.Call("GET /item/levelId/{id}", "GET", "/item/levelId/" + std::to_string(child.levelId));
        Answer opened = tablet.Call("POST /stageAttempt", "POST", "/stageAttempt",
                                    {{"level", child.levelId},
                                     {"version", 1},
                                     {"gameType", "Match"},
                                     {"answerType", "Letter"},
                                     {"isPlacementTest", false},
                                     {"answerContents", {{"hasAudio", true}, {"hasText", false}, {"hasImage", true}, {"hasPhoneme", false}}},
                                     {"optionContents", {{"hasAudio", true}, {"hasText", true}, {"hasImage", false}, {"hasPhoneme", false}}}});
        if (items.status != 200 || opened.status != 200) return -1;
        child.attemptId = opened.body.value("_id", "");
        // The play time is spent in the queue, so the worker is free for other children meanwhile.
        return options.playSeconds * think(rng);  // playing
      }
      case 4: {  // the stage ends: result and closing
        // One to three stars; only three count as mastered below.
        const int stars = 1 + static_cast<int>(rng() % 3);
        const std::string id = tablet.Call("GET /user", "GET", "/user").body.value("_id", "");
        tablet.Call("PUT /user/progressNoResponse", "PUT", "/user/progressNoResponse",
                    json::array({{{"playerID", id}, {"level", child.levelId}, {"isMastered", stars == 3}, {"stars", stars}}}));
        tablet.Call("PUT /stageAttempt/{id}", "PUT", "/stageAttempt/" + child.attemptId,
                    {{"time", 60000},
                     {"accuracy", 0.8},
                     {"countOfQuestions", 5},
                     {"hardestItems", json::array()},
                     {"questionsAsked", json::array()}});
        // Counts children that reached the end, whether or not the closing calls succeeded; their
        // failures are in Stats.
        ++finished;
        return -1;
      }
    }
    return -1;
  };

  timeline.Begin(static_cast<int>(children.size()));
  std::vector<std::thread> workers;
  for (int w = 0; w < options.workers; ++w) {
    workers.emplace_back([&, w] {
      // A generator of its own for each worker, as std::mt19937 must not be shared without a lock.
      // Seed 1 gives worker 5 the seed 1005, and up to 1000 workers do not overlap with the next
      // seed.
      std::mt19937 rng(options.seed * 1000 + static_cast<unsigned>(w));
      size_t index = 0;
      double lateMs = 0;
      while (timeline.Next(index, lateMs)) {
        {
          std::lock_guard lock(lateMutex);
          mostLateMs = std::max(mostLateMs, lateMs);
        }
        const double wait = step(children[index], rng);
        if (wait >= 0) {
          // The think time starts after the step's calls have ended, so slow answers push the
          // child's later steps back.
          timeline.At(Clock::now() + seconds(wait), index);
          timeline.Done();
        } else {
          // One call for the step just run, and one for the child's own share from Begin. Without
          // the second the count would never reach zero and the workers would wait forever.
          timeline.Done();
          timeline.Done();  // this child is through
        }
      }
    });
  }
  for (std::thread& worker : workers) worker.join();
  const double total = std::chrono::duration<double>(Clock::now() - start).count();

  std::sort(signInMs.begin(), signInMs.end());
  // The rate divides by the time of the last sign-in, not by the ramp; the tiny minimum avoids
  // dividing by zero when nobody signed in.
  const double lastSignIn = static_cast<double>(lastSignInNs.load()) / 1e9;
  std::printf("\n%d classes, %zu children; %d signed in within %.1f s (%.1f sign-ins/s), %d played their stage; "
              "whole run %.1f s\n",
              options.classes, children.size(), signedIn.load(), lastSignIn, signedIn.load() / std::max(lastSignIn, 1e-9),
              finished.load(), total);
  if (!signInMs.empty()) {
    std::printf("sign-in (player code to world list): p50 %.1f ms, p99 %.1f ms\n",
                signInMs[signInMs.size() / 2], signInMs[std::min(signInMs.size() - 1, size_t(0.99 * signInMs.size()))]);
  }
  // A large value means that steps waited for a free worker, so the load was lower than planned
  // and more workers may be needed.
  std::printf("most a step started late (load client's own lag): %.1f ms\n\n", mostLateMs);
  const int errors = stats.Print();
  // Both checks are needed: a child can drop out without a recorded error, for instance on an
  // empty stage list, and a child can finish although some of its calls failed.
  return errors == 0 && finished == static_cast<int>(children.size()) ? 0 : 1;
}

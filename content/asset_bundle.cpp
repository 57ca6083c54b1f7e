/*
 * Loads a named bundle without blocking the caller. A routine reads the JSON description, gathers
 * the picture paths in it, starts a background job for each and waits for them all before it
 * builds the sprites and calls back. A missing or malformed description gives the callback null,
 * while a missing picture is only logged and left out of the bundle.
 */
#include "content/asset_bundle.h"

#include <algorithm>
#include <atomic>
#include <set>
#include <utility>
#include <vector>

#include "content/background_work.h"
#include "platform/log.h"
#include "platform/resources.h"

namespace Marblemoor {

namespace {

using ImageJob = std::shared_ptr<BackgroundResult<std::shared_ptr<platform::ImageData>>>;

// Takes strings at any depth but not object keys: {"a": ["x", "y"], "b": {"c": "z"}} gives x, y,
// z. Numbers, booleans and nulls are passed over.
void CollectPaths(const nlohmann::json& node, std::vector<std::string>& out) {
  if (node.is_string()) {
    out.push_back(node.get<std::string>());
  } else if (node.is_array() || node.is_object()) {
    for (const auto& child : node) CollectPaths(child, out);
  }
}

// Tells the jobs of a load that nobody waits for them any more (the
// routine's frame went away with its owner), so they skip their work.
struct AbandonOnExit {
  // Shared with the jobs, since one may still run after the routine's frame is gone.
  std::shared_ptr<std::atomic<bool>> abandoned;
  ~AbandonOnExit() { abandoned->store(true, std::memory_order_relaxed); }
};

// Both parameters are taken by value because the routine goes on after the caller's arguments have
// died.
platform::Routine Load(std::string name, AssetBundleCallback done) {
  co_await platform::NextFrame{};  // the callback never runs inside the call
  std::string problem;
  nlohmann::json description;
  if (auto text = platform::Resources::ReadText("bundles/" + name)) {
    // Parsing is told not to throw; bad text comes back as a discarded value, tested next.
    description = nlohmann::json::parse(*text, nullptr, false);
    if (description.is_discarded() || !description.is_object()) problem = "its description is not a JSON object";
  } else {
    problem = "there is no such bundle";
  }
  if (!problem.empty()) {
    platform::Log::Error("The asset bundle \"" + name + "\" cannot be loaded: " + problem);
    if (done) done(nullptr);
    co_return;
  }

  int size = 0;
  // Clamped as 64 bits before narrowing, so a huge number becomes 8192 instead of wrapping and −5
  // becomes 0. A missing or non-integer size stays 0.
  if (auto it = description.find("pictureSize"); it != description.end() && it->is_number_integer())
    size = static_cast<int>(std::clamp<int64_t>(it->get<int64_t>(), 0, 8192));
  std::vector<std::string> paths;
  if (auto it = description.find("contents"); it != description.end()) CollectPaths(*it, paths);
  std::set<std::string> seen;
  // Keeps the first of each path in order: a, b, a becomes a, b.
  std::erase_if(paths, [&](const std::string& p) { return !seen.insert(p).second; });

  // One job a picture, behind any download that a level waits for. Files
  // are found here: the workers only read and draw them.
  AbandonOnExit guard{std::make_shared<std::atomic<bool>>(false)};
  std::vector<ImageJob> jobs;
  for (const auto& path : paths) {
    // A path that is not found still gets a job, which returns null, so jobs[i] keeps matching
    // paths[i].
    auto file = platform::Resources::Find(path, platform::ResourceKind::Picture);
    jobs.push_back(RunInBackground<std::shared_ptr<platform::ImageData>>(
        [file = file.value_or(""), size, abandoned = guard.abandoned]() -> std::shared_ptr<platform::ImageData> {
          if (file.empty() || abandoned->load(std::memory_order_relaxed)) return nullptr;
          return platform::LoadImageFile(file, size);
        },
        Urgency::Later));
  }
  auto allReady = [jobs] { return std::all_of(jobs.begin(), jobs.end(), [](const ImageJob& j) { return j->ready(); }); };
  // Values are read only after this wait. With no paths it is satisfied at once and the bundle has
  // no pictures.
  co_await platform::WaitUntil{allReady};

  auto bundle = std::make_shared<AssetBundle>();
  bundle->name = name;
  bundle->description = std::move(description);
  for (size_t i = 0; i < paths.size(); ++i) {
    auto& image = jobs[i]->value;
    if (!image) {
      platform::Log::Warning("The asset bundle \"" + name + "\" names a missing picture: \"" + paths[i] + "\"");
      continue;
    }
    auto sprite = platform::MakeSprite(std::move(image));
    sprite->name = paths[i];
    bundle->pictures.emplace(paths[i], std::move(sprite));
  }
  if (done) done(std::move(bundle));
}

}  // namespace

// The routine belongs to the owner, so if the owner goes away first, the callback is not called.
platform::RoutineRef LoadAssetBundleAsync(platform::Component& owner, const std::string& name,
                                          AssetBundleCallback done) {
  return owner.StartRoutine(Load(name, std::move(done)));
}

}  // namespace Marblemoor

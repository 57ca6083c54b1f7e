#include "content/asset_bundle.h"

#include <algorithm>
#include <set>
#include <utility>
#include <vector>

#include "content/background_work.h"
#include "platform/log.h"
#include "platform/resources.h"

namespace Marblemoor {

namespace {

// What the worker thread makes of a bundle: nothing here is an engine object.
struct BundleFiles {
  std::string problem;  // why there is no bundle; empty when there is one
  nlohmann::json description;
  std::vector<std::pair<std::string, std::shared_ptr<platform::ImageData>>> images;
  std::vector<std::string> missing;
};

void CollectPaths(const nlohmann::json& node, std::vector<std::string>& out) {
  if (node.is_string()) {
    out.push_back(node.get<std::string>());
  } else if (node.is_array() || node.is_object()) {
    for (const auto& child : node) CollectPaths(child, out);
  }
}

BundleFiles ReadBundle(const std::string& name) {
  BundleFiles files;
  auto text = platform::Resources::ReadText("bundles/" + name);
  if (!text) {
    files.problem = "there is no such bundle";
    return files;
  }
  files.description = nlohmann::json::parse(*text, nullptr, false);
  if (files.description.is_discarded() || !files.description.is_object()) {
    files.problem = "its description is not a JSON object";
    files.description = nullptr;
    return files;
  }
  int size = 0;
  if (auto it = files.description.find("pictureSize"); it != files.description.end() && it->is_number_integer())
    size = std::max(0, it->get<int>());
  std::vector<std::string> paths;
  if (auto it = files.description.find("contents"); it != files.description.end()) CollectPaths(*it, paths);
  std::set<std::string> seen;
  for (const auto& path : paths) {
    if (!seen.insert(path).second) continue;
    std::shared_ptr<platform::ImageData> image;
    if (auto file = platform::Resources::Find(path, platform::ResourceKind::Picture))
      image = platform::LoadImageFile(*file, size);
    if (image) {
      files.images.emplace_back(path, std::move(image));
    } else {
      files.missing.push_back(path);
    }
  }
  return files;
}

platform::Routine Load(std::string name, AssetBundleCallback done) {
  auto job = RunInBackground<BundleFiles>([name] { return ReadBundle(name); });
  auto ready = [job] { return job->ready(); };
  co_await platform::WaitUntil{ready};
  BundleFiles& files = job->value;
  if (!files.problem.empty()) {
    platform::Log::Error("The asset bundle \"" + name + "\" cannot be loaded: " + files.problem);
    if (done) done(nullptr);
    co_return;
  }
  for (const auto& path : files.missing)
    platform::Log::Warning("The asset bundle \"" + name + "\" names a missing picture: \"" + path + "\"");
  auto bundle = std::make_shared<AssetBundle>();
  bundle->name = name;
  bundle->description = std::move(files.description);
  for (auto& [path, image] : files.images) {
    auto sprite = platform::MakeSprite(std::move(image));
    sprite->name = path;
    bundle->pictures.emplace(path, std::move(sprite));
  }
  if (done) done(std::move(bundle));
}

}  // namespace

platform::RoutineRef LoadAssetBundleAsync(platform::Component& owner, const std::string& name,
                                          AssetBundleCallback done) {
  return owner.StartRoutine(Load(name, std::move(done)));
}

}  // namespace Marblemoor

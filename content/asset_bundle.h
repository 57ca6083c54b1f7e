#pragma once
// Packaged asset bundles. A bundle is a JSON description among the built-in
// resources at "bundles/NAME" (assets/bundles/NAME.json):
//
//   {"pictureSize": 256,
//    "contents": { ... any structure whose strings are picture paths ... },
//    ... further keys that the bundle's user reads ...}
//
// Every string under "contents" is a built-in picture's resource path
// ("ThemeArt/Monsters/ack/happy"); loading reads and rasterises them (SVG at
// "pictureSize" pixels on the longer side, 0 or absent: the file's own size)
// on worker threads, behind any waited-for download, and hands the bundle
// over on a later frame.
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>

#include <nlohmann/json.hpp>

#include "platform/image.h"
#include "platform/object.h"

namespace Marblemoor {

struct AssetBundle {
  std::string name;
  nlohmann::json description;
  // The decoded pictures by resource path; a path whose picture is missing
  // has no entry.
  std::unordered_map<std::string, std::shared_ptr<const platform::Sprite>> pictures;

  std::shared_ptr<const platform::Sprite> Picture(const std::string& path) const {
    auto it = pictures.find(path);
    return it == pictures.end() ? nullptr : it->second;
  }
};

// Called on a later frame with the bundle, or null (with one log line) when
// there is no such bundle or its description is not a JSON object.
using AssetBundleCallback = std::function<void(std::shared_ptr<const AssetBundle>)>;

// Starts loading as a routine of owner (it ends with the owner, and the
// callback then never runs).
platform::RoutineRef LoadAssetBundleAsync(platform::Component& owner, const std::string& name,
                                          AssetBundleCallback done);

}  // namespace Marblemoor

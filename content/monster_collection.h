#pragma once
// The data holders for the world monsters' art that the packaged asset
// bundles provide: the icon sets of every world's monster (world select),
// and one world's character rig (stage map, completion screen, games).
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/image.h"

namespace Marblemoor {

using BundlePicture = std::shared_ptr<const platform::Sprite>;

// The three pictures of one world's monster.
struct MonsterConfig {
  BundlePicture Happy;
  BundlePicture Neutral;
  BundlePicture Sad;
};

struct MonsterCollection {
  std::vector<MonsterConfig> monsterIcons;  // by world − 1
};

// The art of one world's monster, by pose name ("neutral", "happy", "sad").
struct MonsterAnimationSet {
  std::map<std::string, BundlePicture> poses;
  // The pose's picture, or null.
  BundlePicture Pose(const std::string& name) const {
    auto it = poses.find(name);
    return it == poses.end() ? nullptr : it->second;
  }
};

// One world's character rig.
struct MonsterAnim {
  std::string monsterName;
  std::shared_ptr<const MonsterAnimationSet> monsterAnim;
};

struct AnimationCollection {
  std::vector<std::shared_ptr<const MonsterAnim>> monsterAnims;  // by world − 1; null until loaded
  std::vector<bool> loaded;                                      // by world − 1
};

}  // namespace Marblemoor

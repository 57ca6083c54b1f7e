#pragma once
// The 25 avatars: a name "avatar-1" … "avatar-25" to its small head
// picture (buttons, lists, the top bar) or its full-body picture (store and
// backpack). A name that does not read gives the first avatar.
#include <memory>
#include <string>
#include <vector>

#include "platform/image.h"
#include "platform/ui.h"

namespace Marblemoor {

class AvatarController {
 public:
  static constexpr int kCount = 25;
  // Picture resources: entry i - 1 belongs to "avatar-" followed by i.
  static inline std::vector<std::string> avatars = [] {
    std::vector<std::string> v;
    for (int i = 1; i <= kCount; ++i) v.push_back("Avatars/Small/avatar-" + std::to_string(i));
    return v;
  }();
  static inline std::vector<std::string> fullAvatars = [] {
    std::vector<std::string> v;
    for (int i = 1; i <= kCount; ++i) v.push_back("Avatars/Full/avatar-" + std::to_string(i));
    return v;
  }();

  // The list position of an avatar name among count entries: n - 1 for
  // "…-n" with 1 <= n <= count, else 0.
  static size_t Index(const std::string& name, size_t count);
  static std::shared_ptr<platform::Sprite> GetAvatar(const std::string& name);
  static std::shared_ptr<platform::Sprite> GetFullAvatar(const std::string& name);
  static const std::string& AvatarPath(const std::string& name) { return avatars[Index(name, avatars.size())]; }
};

// Lays out every picture of its list as a child image of its own object.
class PopulateAvatars : public platform::ComponentOf<PopulateAvatars> {
 public:
  std::vector<std::string> avatars = AvatarController::avatars;
  platform::Ref<platform::Object> avatarTemplate;  // carries an Image

 protected:
  void Start() override;
};

// A player's card on the home account's child list: name and avatar.
class PlayerAvatarButton : public platform::ComponentOf<PlayerAvatarButton> {
 public:
  platform::Ref<platform::Button> button;
  platform::Ref<platform::Text> text;
  platform::Ref<platform::Image> image;
  std::string avatarSpriteName;

  std::string playerName() const { return text ? text->text : std::string(); }
  void playerName(const std::string& name) {
    if (text) text->text = name;
  }
  const std::string& avatar() const { return avatarSpriteName; }
  void avatar(const std::string& name);
  void OnCloned(const platform::CloneMap& map) override;
};

}  // namespace Marblemoor

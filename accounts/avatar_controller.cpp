/*
 * Turns an avatar name into a sprite by reading the number after its dash as a list position. The
 * small and full pictures use the same lookup on separate lists. The components below show such
 * sprites, one for a whole list and one for a single player's card.
 */
#include "accounts/avatar_controller.h"

#include <charconv>

#include "platform/engine.h"

namespace Marblemoor {

using namespace platform;

// The text after the first dash must be a number and nothing else. With 25 entries "avatar-3"
// gives 2, while "avatar-3x", "avatar-0" and "avatar-26" give 0.
size_t AvatarController::Index(const std::string& name, size_t count) {
  const size_t dash = name.find('-');
  if (dash == std::string::npos || count == 0) return 0;
  const std::string number = name.substr(dash + 1);
  long long n = 0;
  const char* end = number.data() + number.size();
  auto [ptr, ec] = std::from_chars(number.data(), end, n);
  if (number.empty() || ec != std::errc{} || ptr != end) return 0;
  if (n < 1 || n > static_cast<long long>(count)) return 0;
  return static_cast<size_t>(n - 1);
}

std::shared_ptr<Sprite> AvatarController::GetAvatar(const std::string& name) {
  if (avatars.empty()) return nullptr;
  return LoadSpriteResource(avatars[Index(name, avatars.size())], 256);
}

std::shared_ptr<Sprite> AvatarController::GetFullAvatar(const std::string& name) {
  if (fullAvatars.empty()) return nullptr;
  return LoadSpriteResource(fullAvatars[Index(name, fullAvatars.size())], 512);
}

void PopulateAvatars::Start() {
  if (!avatarTemplate) return;
  int n = 0;
  for (const std::string& path : avatars) {
    Object* o = engine().Spawn(*avatarTemplate, &object());
    // These object names have no dash ("avatar1"), so Index would read each of them as 0.
    o->SetName("avatar" + std::to_string(++n));
    o->SetLocalScale({1, 1, 1});
    if (auto* image = o->GetComponent<Image>()) image->sprite = LoadSpriteResource(path, 256);
  }
}

// The name is kept even when there is no image to show it.
void PlayerAvatarButton::avatar(const std::string& name) {
  avatarSpriteName = name;
  if (image) image->sprite = AvatarController::GetAvatar(name);
}

void PlayerAvatarButton::OnCloned(const CloneMap& map) {
  button = map.Remap(button);
  text = map.Remap(text);
  image = map.Remap(image);
}

}  // namespace Marblemoor

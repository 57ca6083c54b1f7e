/*
 * Serves item sounds and pictures from two in-memory caches and starts a download routine on a
 * miss. A hit sets the result field at once; the WithKey lookups only read the caches and never
 * start a download. Each download carries the level it was started for. When the object is
 * deactivated, its pending files are given up so that no level keeps waiting for them, whereas
 * destruction only cancels the requests.
 */
#include "content/s3.h"

#include <algorithm>

#include "content/asset_manager.h"
#include "platform/engine.h"
#include "platform/http.h"
#include "platform/log.h"
#include "shell/config.h"

namespace Marblemoor {

// The copied maps share their clips and images with the source. transfers_, retrying_ and level_
// are left out on purpose of the list, so the copy starts with no pending work and at level 0.
S3::S3(const S3& other)
    : Lumora::UI::ClassSingleton<S3>(other),
      ItemMediaSource(other),
      RemoteAssetTypeAudio(other.RemoteAssetTypeAudio),
      RemoteAssetTypeSprite(other.RemoteAssetTypeSprite),
      audioDictionary(other.audioDictionary),
      spriteDictionary(other.spriteDictionary),
      retryDictionary(other.retryDictionary),
      audioResult(other.audioResult),
      spriteResult(other.spriteResult) {}

S3::~S3() = default;

void S3::GetAudio(const std::string& name) {
  if (auto it = audioDictionary.find(name); it != audioDictionary.end()) {
    platform::Log::Info("Cached Audio - " + name);
    audioResult = it->second;
    return;
  }
  StartDownload(Kind::Audio, name);
}

void S3::GetSprite(const std::string& name) {
  if (auto it = spriteDictionary.find(name); it != spriteDictionary.end()) {
    spriteResult = it->second;
    return;
  }
  StartDownload(Kind::Sprite, name);
}

void S3::StartDownload(Kind kind, const std::string& name) {
  if (destroyed() || object().destroyed() || !object().activeInHierarchy()) {
    // Its routines cannot run: rather than leave the level waiting for the
    // file, give it up at once.
    platform::Log::Error(name + " error -> the asset cache's object \"" + object().name() + "\" is inactive");
    GiveUp(name, kind, level_);
    return;
  }
  // level_ is read now, so a BeginLevel call while the routine runs does not change which level
  // this download belongs to.
  StartRoutine(Download(kind, name, level_));
}

std::shared_ptr<platform::AudioClip> S3::GetAudioWithKey(const std::string& name) const {
  auto it = audioDictionary.find(name);
  return it == audioDictionary.end() ? nullptr : it->second;
}

std::shared_ptr<platform::Sprite> S3::GetSpriteWithKey(const std::string& name) const {
  auto it = spriteDictionary.find(name);
  // A name cached with a null image counts as not cached, which keeps the size reads below from
  // dereferencing null.
  if (it == spriteDictionary.end() || !it->second) return nullptr;
  auto sprite = std::make_shared<platform::Sprite>();
  sprite->image = it->second;
  sprite->rect = {0, 0, static_cast<float>(it->second->width), static_cast<float>(it->second->height)};
  sprite->pivot = {0.5f, 0.5f};
  sprite->name = name;
  return sprite;
}

std::string S3::ContentHostBaseUrl() {
  std::string base = AssetStoreCdnBaseUrl;
  if (base.empty()) base = Lumora::UI::Config::Get("contentHost").value_or("");
  // An unset base stays empty instead of becoming "/", while "host" becomes "host/" and "host/" is
  // left as it is.
  if (!base.empty() && base.back() != '/') base += '/';
  return base;
}

std::string S3::CdnAssetUrl(const std::string& folder, const std::string& path, int version) {
  // The path goes in unchanged, so any percent-encoding must be done before this call. Folder
  // "audio", path "cat.wav" and version 1 give the base followed by "audio/cat.wav?v=1".
  return ContentHostBaseUrl() + folder + "/" + path + "?v=" + std::to_string(version);
}

std::string S3::CdnAudioAssetUrl(const std::string& path) {
  return CdnAssetUrl("audio", path, AssetManager::GetAudioVersion());
}

std::string S3::CdnSpriteAssetUrl(const std::string& path) {
  return CdnAssetUrl("sprites", path, AssetManager::GetSpriteVersion());
}

platform::AudioFormat S3::GetAudioTypeFromFileName(const std::string& name) {
  return name.find(".wav") != std::string::npos ? platform::AudioFormat::WAV : platform::AudioFormat::MPEG;
}

std::string S3::EncodeFileName(const std::string& name) {
  if (name.empty() || name == "." || name == "..") return {};
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out;
  out.reserve(name.size());
  // The unsigned type keeps both kHex indexes within 0 to 15 for bytes above 0x7F. "/" is 0x2F and
  // becomes "%2F", so "../x.png" turns into "..%2Fx.png".
  for (unsigned char c : name) {
    const bool unreserved = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
                            c == '.' || c == '_' || c == '~';
    if (unreserved) {
      out += static_cast<char>(c);
    } else {
      out += '%';
      out += kHex[c >> 4];
      out += kHex[c & 0xF];
    }
  }
  return out;
}

void S3::OnDisable() {
  // Deactivating the object stops its routines (disabling the component
  // alone does not): their requests go with them, and so that no level
  // waits for them, their files are given up.
  const bool goingAway = destroyed() || object().destroyed();
  if (!goingAway && object().activeInHierarchy()) return;
  if (goingAway) {
    CancelAll();
    return;
  }
  // The names must be gathered before CancelAll, which empties both lists.
  std::vector<std::pair<Kind, std::string>> stopped = std::move(retrying_);
  for (const auto& transfer : transfers_) stopped.emplace_back(transfer->kind, transfer->name);
  CancelAll();
  std::sort(stopped.begin(), stopped.end());
  // unique removes only neighbouring duplicates, hence the sort. A file pending twice is given up
  // once, but a sound and a picture of the same name remain two entries.
  stopped.erase(std::unique(stopped.begin(), stopped.end()), stopped.end());
  for (const auto& [kind, name] : stopped) {
    platform::Log::Error(name + " error -> the asset cache's object \"" + object().name() + "\" was deactivated");
    GiveUp(name, kind, level_);
  }
}

void S3::OnDestroy() { CancelAll(); }

void S3::CancelAll() {
  platform::Http* http = engine().http();
  for (auto& transfer : transfers_) {
    // An id is cancelled only on the transport that the request went through, and only while its
    // answer is outstanding. Without a transport the records are simply dropped.
    if (transfer->sent && !transfer->arrived && transfer->via == http && http) http->Cancel(transfer->id);
  }
  transfers_.clear();
  retrying_.clear();
}

}  // namespace Marblemoor

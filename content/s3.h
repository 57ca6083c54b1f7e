#pragma once
// The asset cache: downloads item sounds and pictures from the content host
// by file name, keeps them for the current level in two caches, retries a
// failed download, and hands out cached clips and new pictures. It sits on
// the base scene's long-lived object "TopBar".
//
// Content host addresses (base URL from S3::AssetStoreCdnBaseUrl, else the
// setting "contentHost"; it ends in "/"):
//   sound    BASE + "audio/"   + NAME        + "?v=" + audio version
//   picture  BASE + "sprites/" + NAME + "?v=3" + "?v=" + sprite version
// NAME is the file name with its extension, percent-encoded as one path
// segment (so "../x.png" stays inside the folder); the versions come from
// AssetManager (1 without one).
//
// One download: GET, then decode the body (WAV for a name containing
// ".wav", otherwise MPEG; pictures as PNG) on a worker thread for WAV and
// PNG, back to the frame loop, and cache it. A failure (no answer, an error
// status, 0 bytes, a body that does not decode) logs
// "NAME error -> REASON" and retries 0.5 s later; the fourth failure in a
// row gives the file up: "Removing Asset" is logged and the item bank stops
// waiting for it.
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "content/item_media.h"
#include "platform/audio_clip.h"
#include "platform/http.h"
#include "platform/image.h"
#include "platform/routine.h"
#include "shell/class_singleton.h"

namespace Marblemoor {

class S3 : public Lumora::UI::ClassSingleton<S3>, public ItemMediaSource {
 public:
  // The content host's base URL for the run; empty: the setting
  // "contentHost" of the configuration.
  static inline std::string AssetStoreCdnBaseUrl;
  static constexpr int kMaxTries = 4;             // the first try and 3 retries
  static constexpr float kRetryDelaySeconds = 0.5f;

  std::string RemoteAssetTypeAudio = "audio";
  std::string RemoteAssetTypeSprite = "sprites";

  // The caches, keyed by file name with extension ("cat.wav", "cat.png").
  std::unordered_map<std::string, std::shared_ptr<platform::AudioClip>> audioDictionary;
  std::unordered_map<std::string, std::shared_ptr<const platform::ImageData>> spriteDictionary;
  // Failures in a row per file name; cleared when a name is given up.
  std::unordered_map<std::string, int32_t> retryDictionary;
  // The clip and image of the last cache hit or finished download.
  std::shared_ptr<platform::AudioClip> audioResult;
  std::shared_ptr<const platform::ImageData> spriteResult;

  S3() = default;
  S3(const S3& other);  // copies the caches, not the downloads in flight
  ~S3() override;

  static S3* GetInstance() { return getInstance(); }

  // Cached: logs "Cached Audio - NAME" and sets audioResult. Otherwise
  // starts a download.
  void GetAudio(const std::string& name);
  // Cached: sets spriteResult. Otherwise starts a download.
  void GetSprite(const std::string& name);

  std::shared_ptr<platform::AudioClip> GetAudioWithKey(const std::string& name) const override;
  // A new picture over the whole cached image, pivot at its centre.
  std::shared_ptr<platform::Sprite> GetSpriteWithKey(const std::string& name) const override;

  // The base URL, the folder, "/", the path, "?v=", the version.
  static std::string CdnAssetUrl(const std::string& folder, const std::string& path, int version);
  static std::string CdnAudioAssetUrl(const std::string& path);
  static std::string CdnSpriteAssetUrl(const std::string& path);
  // WAV when the name contains ".wav", otherwise MPEG.
  static platform::AudioFormat GetAudioTypeFromFileName(const std::string& name);

  // The content host's base URL, ending in "/" (empty when none is set).
  static std::string ContentHostBaseUrl();
  // The file name as one percent-encoded path segment (unreserved
  // characters kept); empty for a name that cannot be one ("", ".", "..").
  static std::string EncodeFileName(const std::string& name);

  // Downloads waiting for their answer or their decoding.
  std::size_t downloadsInFlight() const { return transfers_.size(); }

  // A new level's requests begin (the item bank calls it as it empties the
  // caches). Downloads and retries started for an earlier level go on
  // caching what they fetch, but they no longer retry or give files up, so
  // an old retry giving up a name cannot take it off the new level's
  // requests while the new level's own download of it is in flight.
  void BeginLevel() { ++level_; }
  uint64_t level() const { return level_; }

 protected:
  void OnDisable() override;
  void OnDestroy() override;

 private:
  enum class Kind { Audio, Sprite };
  // One GET of a download, answered on a later frame.
  struct Transfer {
    Kind kind = Kind::Audio;
    std::string name;
    std::string url;
    platform::Http* via = nullptr;  // the transport it went through
    uint64_t id = 0;
    bool sent = false;
    bool arrived = false;
    platform::HttpResponse response;
  };

  void StartDownload(Kind kind, const std::string& name);
  platform::Routine Download(Kind kind, std::string name, uint64_t level);
  platform::Routine Retry(std::string name, Kind kind, uint64_t level);
  void GiveUp(const std::string& name, Kind kind, uint64_t level);
  void Send(const std::shared_ptr<Transfer>& transfer);
  void Finished(const std::shared_ptr<Transfer>& transfer);
  void CancelAll();

  std::vector<std::shared_ptr<Transfer>> transfers_;
  std::vector<std::pair<Kind, std::string>> retrying_;  // waiting for their next try
  uint64_t level_ = 0;  // which level's requests new downloads serve
};

}  // namespace Marblemoor

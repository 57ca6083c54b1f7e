// The asset cache's download and retry routines.
#include <algorithm>
#include <string_view>

#include "content/background_work.h"
#include "content/item_bank.h"
#include "content/s3.h"
#include "platform/engine.h"
#include "platform/log.h"

namespace Marblemoor {

namespace {

bool IsPng(std::string_view bytes) {
  static constexpr std::string_view kSignature{"\x89PNG\r\n\x1a\n", 8};
  return bytes.substr(0, kSignature.size()) == kSignature;
}

// Why an answer cannot be a file; empty when it can.
std::string FailureOf(const platform::HttpResponse& response) {
  if (!response.error.empty()) return response.error;
  if (response.status == 0) return "no answer";
  if (response.status < 200 || response.status >= 300) return "HTTP status " + std::to_string(response.status);
  if (response.body.empty()) return "the answer has 0 bytes";
  return {};
}

}  // namespace

void S3::Send(const std::shared_ptr<Transfer>& transfer) {
  platform::Http* http = engine().http();
  if (!http) {
    transfer->response.error = "no HTTP transport";
    transfer->arrived = true;
    return;
  }
  if (ContentHostBaseUrl().empty()) {
    transfer->response.error = "no content host address (setting \"contentHost\")";
    transfer->arrived = true;
    return;
  }
  std::weak_ptr<Transfer> weak = transfer;
  transfer->via = http;
  transfer->sent = true;
  transfer->id = http->Send({"GET", transfer->url, {}, {}}, [weak](const platform::HttpResponse& response) {
    if (auto t = weak.lock()) {
      t->response = response;
      t->arrived = true;
    }
  });
}

void S3::Finished(const std::shared_ptr<Transfer>& transfer) { std::erase(transfers_, transfer); }

platform::Routine S3::Download(Kind kind, std::string name) {
  const bool audio = kind == Kind::Audio;
  const std::string segment = EncodeFileName(name);
  if (segment.empty()) {
    // Not a file name the host could serve; asking again would not help.
    platform::Log::Error(name + " error -> the name is not a file name");
    GiveUp(name, kind);
    co_return;
  }

  auto transfer = std::make_shared<Transfer>();
  transfer->url = audio ? CdnAudioAssetUrl(segment) : CdnSpriteAssetUrl(segment + "?v=3");
  transfers_.push_back(transfer);
  Send(transfer);
  Transfer* raw = transfer.get();  // the frame's shared pointer keeps it alive
  co_await platform::WaitUntil{[raw] { return raw->arrived; }};

  std::string failure = FailureOf(raw->response);
  std::string body = std::move(raw->response.body);
  std::shared_ptr<platform::AudioClip> clip;
  std::shared_ptr<const platform::ImageData> image;
  const auto cached = [&] { return audio ? audioDictionary.contains(name) : spriteDictionary.contains(name); };

  if (failure.empty() && !cached()) {
    if (audio && GetAudioTypeFromFileName(name) == platform::AudioFormat::MPEG) {
      // SDL_mixer needs the main thread.
      clip = platform::DecodeAudio(body, platform::AudioFormat::MPEG, name);
      if (!clip) failure = "the answer is not MPEG audio";
    } else if (audio) {
      auto decoded = RunInBackground<std::shared_ptr<platform::AudioClip>>(
          [bytes = std::move(body), name] { return platform::DecodeAudio(bytes, platform::AudioFormat::WAV, name); });
      auto ready = [decoded] { return decoded->ready(); };
      co_await platform::WaitUntil{ready};
      clip = std::move(decoded->value);
      if (!clip) failure = "the answer is not WAV audio";
    } else if (!IsPng(body)) {
      failure = "the answer is not a PNG image";
    } else {
      auto decoded = RunInBackground<std::shared_ptr<platform::ImageData>>(
          [bytes = std::move(body), name] { return platform::DecodeImage(bytes, name); });
      auto ready = [decoded] { return decoded->ready(); };
      co_await platform::WaitUntil{ready};
      image = std::move(decoded->value);
      if (!image) failure = "the answer is not a PNG image that decodes";
    }
  }
  Finished(transfer);

  if (!failure.empty()) {
    platform::Log::Error(name + " error -> " + failure);
    StartRoutine(Retry(name, kind));
    co_return;
  }
  if (cached()) {
    // The same file was asked for twice and the other download came first:
    // the copy in the cache stays, and this one is not a failure.
    platform::Log::Info(name + " is already cached; the second download is dropped");
    co_return;
  }
  if (audio) {
    audioDictionary[name] = clip;
    audioResult = std::move(clip);
  } else {
    spriteDictionary[name] = image;
    spriteResult = std::move(image);
  }
}

platform::Routine S3::Retry(std::string name, Kind kind) {
  const int32_t failures = ++retryDictionary[name];
  if (failures < kMaxTries) {
    co_await platform::WaitSeconds{kRetryDelaySeconds};
    StartRoutine(Download(kind, name));
    co_return;
  }
  GiveUp(name, kind);
}

void S3::GiveUp(const std::string& name, Kind kind) {
  platform::Log::Info("Removing Asset");
  if (ItemBank* bank = ItemBank::GetInstance()) {
    if (kind == Kind::Sprite) {
      bank->spriteRequests.erase(name);
    } else {
      bank->audioRequests.erase(name);
    }
  }
  retryDictionary.erase(name);
}

}  // namespace Marblemoor

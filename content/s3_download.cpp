// The asset cache's download and retry routines.
#include <algorithm>
#include <cstdint>
#include <string_view>

#include "content/background_work.h"
#include "content/item_bank.h"
#include "content/s3.h"
#include "platform/engine.h"
#include "platform/log.h"

namespace Marblemoor {

namespace {

constexpr uint32_t kMaxPictureSide = 4096;

uint32_t BigEndian32(std::string_view bytes, size_t at) {
  uint32_t value = 0;
  for (size_t i = 0; i < 4; ++i) value = (value << 8) | static_cast<uint8_t>(bytes[at + i]);
  return value;
}

// Why the body cannot be a PNG picture; empty when it may be one. The chunk
// walk rejects truncated and garbled files before the decoder sees them: a
// chunk length that runs past the end can keep the decoder busy for most of
// a second, and a huge declared size would have it allocate that much.
std::string PngProblem(std::string_view bytes) {
  static constexpr std::string_view kSignature{"\x89PNG\r\n\x1a\n", 8};
  if (bytes.substr(0, kSignature.size()) != kSignature) return "the answer is not a PNG image";
  size_t at = kSignature.size();
  bool first = true;
  while (at + 12 <= bytes.size()) {
    const uint32_t length = BigEndian32(bytes, at);
    const std::string_view type = bytes.substr(at + 4, 4);
    if (length > bytes.size() - at - 12) return "the answer is not a whole PNG image";
    if (first) {
      if (type != "IHDR" || length != 13) return "the answer is not a whole PNG image";
      const uint32_t width = BigEndian32(bytes, at + 8);
      const uint32_t height = BigEndian32(bytes, at + 12);
      if (width == 0 || height == 0) return "the answer is not a whole PNG image";
      if (width > kMaxPictureSide || height > kMaxPictureSide)
        return "the picture is " + std::to_string(width) + " x " + std::to_string(height) + ", larger than " +
               std::to_string(kMaxPictureSide) + " x " + std::to_string(kMaxPictureSide);
      first = false;
    }
    if (type == "IEND") return {};
    at += 12 + length;
  }
  return "the answer is not a whole PNG image";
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

platform::Routine S3::Download(Kind kind, std::string name, uint64_t level) {
  const bool audio = kind == Kind::Audio;
  const std::string segment = EncodeFileName(name);
  if (segment.empty()) {
    // Not a file name the host could serve; asking again would not help.
    platform::Log::Error(name + " error -> the name is not a file name");
    GiveUp(name, kind, level);
    co_return;
  }

  auto transfer = std::make_shared<Transfer>();
  transfer->kind = kind;
  transfer->name = name;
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
    if (audio) {
      const platform::AudioFormat format = GetAudioTypeFromFileName(name);
      auto decoded = RunInBackground<std::shared_ptr<platform::AudioClip>>(
          [bytes = std::move(body), name, format] { return platform::DecodeAudio(bytes, format, name); });
      auto ready = [decoded] { return decoded->ready(); };
      co_await platform::WaitUntil{ready};
      clip = std::move(decoded->value);
      if (!clip)
        failure = format == platform::AudioFormat::MPEG ? "the answer is not MPEG audio" : "the answer is not WAV audio";
    } else {
      failure = PngProblem(body);
      if (failure.empty()) {
        auto decoded = RunInBackground<std::shared_ptr<platform::ImageData>>(
            [bytes = std::move(body), name] { return platform::DecodeImage(bytes, name); });
        auto ready = [decoded] { return decoded->ready(); };
        co_await platform::WaitUntil{ready};
        image = std::move(decoded->value);
        if (!image) failure = "the answer is not a PNG image that decodes";
      }
    }
  }
  Finished(transfer);

  if (!failure.empty()) {
    platform::Log::Error(name + " error -> " + failure);
    StartRoutine(Retry(name, kind, level));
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

platform::Routine S3::Retry(std::string name, Kind kind, uint64_t level) {
  const auto stale = [&] {
    if (level == level_) return false;
    platform::Log::Info(name + ": a new level has started; the earlier level's retry stops");
    return true;
  };
  if (stale()) co_return;
  const int32_t failures = ++retryDictionary[name];
  if (failures < kMaxTries) {
    retrying_.emplace_back(kind, name);
    co_await platform::WaitSeconds{kRetryDelaySeconds};
    if (auto it = std::find(retrying_.begin(), retrying_.end(), std::make_pair(kind, name)); it != retrying_.end())
      retrying_.erase(it);
    if (stale()) co_return;
    StartRoutine(Download(kind, name, level));
    co_return;
  }
  GiveUp(name, kind, level);
}

void S3::GiveUp(const std::string& name, Kind kind, uint64_t level) {
  if (level != level_) return;  // an earlier level's file: the current requests are not its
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

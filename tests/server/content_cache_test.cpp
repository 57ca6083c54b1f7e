// Small content files kept in memory: used only while the path still leads
// to the file they were read from.
#include "server/content_cache.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>

#include "server/content_routes.h"
#include "tests/support/temp_dir.h"

using server::SmallFileCache;
using testsupport::TempDir;

namespace {

// As if the files had been left alone for a while.
std::chrono::system_clock::time_point Later() { return std::chrono::system_clock::now() + std::chrono::seconds(10); }

// Opens `name` inside the folder as the content route does and offers it
// to the cache.
std::shared_ptr<const std::string> OpenAndKeep(const std::filesystem::path& folder, const std::string& name,
                                               std::chrono::system_clock::time_point now = Later()) {
  auto file = server::OpenInside(folder, name);
  if (!file) return nullptr;
  return SmallFileCache::Keep((folder / name).string(), *file->opened, now);
}

std::string Found(const std::filesystem::path& path) {
  auto bytes = SmallFileCache::Find(path.string());
  return bytes ? *bytes : "(not kept)";
}

TEST(SmallFileCache, GivesTheKeptBytesOnlyWhileThePathLeadsToTheSameUnchangedFile) {
  TempDir dir;
  const auto folder = dir / "sprites";
  dir.Write("sprites/cat.png", "cat picture");
  dir.Write("sprites/dog.png", "dog picture");
  dir.Write("sprites/inside.png", "inside picture");
  dir.Write("outside.png", "SECRET outside");
  std::filesystem::create_symlink(folder / "inside.png", folder / "link.png");

  ASSERT_NE(OpenAndKeep(folder, "cat.png"), nullptr);
  EXPECT_EQ(Found(folder / "cat.png"), "cat picture");
  EXPECT_EQ(Found(folder / "never-asked.png"), "(not kept)");

  // Replaced by another file (a new inode under the same name).
  dir.Write("new.png", "new cat picture");
  std::filesystem::rename(dir / "new.png", folder / "cat.png");
  EXPECT_EQ(Found(folder / "cat.png"), "(not kept)");
  ASSERT_NE(OpenAndKeep(folder, "cat.png"), nullptr);
  EXPECT_EQ(Found(folder / "cat.png"), "new cat picture");

  // Grown in place.
  ASSERT_NE(OpenAndKeep(folder, "dog.png"), nullptr);
  std::ofstream(folder / "dog.png", std::ios::app) << " and more";
  EXPECT_EQ(Found(folder / "dog.png"), "(not kept)");

  // A link turned to point outside: not found, and not kept again either.
  ASSERT_NE(OpenAndKeep(folder, "link.png"), nullptr);
  EXPECT_EQ(Found(folder / "link.png"), "inside picture");
  std::filesystem::remove(folder / "link.png");
  std::filesystem::create_symlink(dir / "outside.png", folder / "link.png");
  EXPECT_EQ(Found(folder / "link.png"), "(not kept)");
  EXPECT_EQ(OpenAndKeep(folder, "link.png"), nullptr);

  // Removed.
  std::filesystem::remove(folder / "cat.png");
  EXPECT_EQ(Found(folder / "cat.png"), "(not kept)");
}

TEST(SmallFileCache, LeavesOutFilesJustWrittenAndFilesTooLargeToKeep) {
  TempDir dir;
  const auto folder = dir / "audio";
  dir.Write("audio/fresh.wav", "still being written?");
  dir.Write("audio/big.wav", std::string(SmallFileCache::kMaxFileBytes + 1, 'x'));
  dir.Write("audio/largest.wav", std::string(SmallFileCache::kMaxFileBytes, 'y'));

  EXPECT_EQ(OpenAndKeep(folder, "fresh.wav", std::chrono::system_clock::now()), nullptr);
  EXPECT_EQ(Found(folder / "fresh.wav"), "(not kept)");
  EXPECT_EQ(OpenAndKeep(folder, "big.wav"), nullptr);
  EXPECT_EQ(Found(folder / "big.wav"), "(not kept)");
  ASSERT_NE(OpenAndKeep(folder, "largest.wav"), nullptr);
  EXPECT_EQ(Found(folder / "largest.wav").size(), SmallFileCache::kMaxFileBytes);
}

TEST(SmallFileCache, KeepsNoMoreThanItsShareOfMemoryPerThread) {
  TempDir dir;
  const auto folder = dir / "sprites";
  const size_t each = 60 * 1024;
  const size_t count = SmallFileCache::kBytesPerThread / each + 10;
  for (size_t i = 0; i < count; ++i) dir.Write("sprites/" + std::to_string(i) + ".png", std::string(each, 'p'));
  for (size_t i = 0; i < count; ++i) {
    ASSERT_NE(OpenAndKeep(folder, std::to_string(i) + ".png"), nullptr) << i;
    EXPECT_LE(SmallFileCache::BytesKept(), SmallFileCache::kBytesPerThread);
  }
  // The newest is kept; older ones made room for it.
  EXPECT_EQ(Found(folder / (std::to_string(count - 1) + ".png")).size(), each);
}

}  // namespace

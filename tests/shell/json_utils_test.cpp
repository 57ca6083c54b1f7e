/*
 * Checks how lists of texts, JSON values and self-writing records become JSON arrays. Records may
 * be passed as raw pointers, shared pointers or plain values, and each is written through its own
 * ToJSON(). Most results are compared as exact compact text, so the order of items and keys counts
 * as well as the values.
 */
#include "shell/json_utils.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/log.h"

namespace {

using Lumora::UI::JsonSerializable;
using Lumora::UI::JSONUtils;

class Progress : public JsonSerializable {
 public:
  Progress(int level, bool mastered) : level_(level), mastered_(mastered) {}
  nlohmann::ordered_json ToJSON() const override {
    nlohmann::ordered_json j;
    j["level"] = level_;
    j["mastered"] = mastered_;
    // "alpha" sorts before "level" but is written last, so a JSON type that sorts its keys would
    // fail the text comparisons.
    j["alpha"] = "last";  // key order is kept as written
    return j;
  }

 private:
  int level_;
  bool mastered_;
};

TEST(JsonUtilsTest, TextsBecomeStringsInOrder) {
  const auto array = JSONUtils::arrayToJSON(std::vector<std::string>{"b", "a", ""});
  EXPECT_EQ(array.dump(), R"(["b","a",""])");
  EXPECT_EQ(JSONUtils::arrayToJSON(std::vector<std::string>{}).dump(), "[]");
}

TEST(JsonUtilsTest, ValuesAreKeptAsTheyAre) {
  // Null and the empty array must survive as items of their own, neither dropped nor flattened.
  const std::vector<nlohmann::json> values{1, "two", nlohmann::json{{"k", 3}}, nullptr, nlohmann::json::array()};
  EXPECT_EQ(JSONUtils::arrayToJSON(values).dump(), R"([1,"two",{"k":3},null,[]])");
}

TEST(JsonUtilsTest, RecordsWriteThemselvesInOrder) {
  const Progress one(1, true);
  const Progress two(2, false);
  const std::vector<const JsonSerializable*> records{&one, &two};
  EXPECT_EQ(JSONUtils::arrayToJSON(records).dump(),
            R"([{"level":1,"mastered":true,"alpha":"last"},{"level":2,"mastered":false,"alpha":"last"}])");

  const std::vector<Progress> byValue{Progress(3, true)};
  EXPECT_EQ(JSONUtils::arrayToJSON(byValue).dump(), R"([{"level":3,"mastered":true,"alpha":"last"}])");

  const std::vector<std::shared_ptr<JsonSerializable>> shared{std::make_shared<Progress>(4, false)};
  EXPECT_EQ(JSONUtils::arrayToJSON(shared)[0]["level"], 4);
}

TEST(JsonUtilsTest, ANullRecordIsWrittenAsNull) {
  platform::Log::SetEcho(false);
  platform::Log::ClearRecent();
  const Progress one(1, true);
  const std::vector<const JsonSerializable*> records{&one, nullptr};
  const auto array = JSONUtils::arrayToJSON(records);
  // The null record keeps its place, so positions in the array still match those in the input. It
  // is also logged.
  ASSERT_EQ(array.size(), 2u);
  EXPECT_TRUE(array[1].is_null());
  EXPECT_TRUE(platform::Log::Contains("null record"));
  // The echo setting is shared by the whole process, so it is switched back on for later tests.
  platform::Log::SetEcho(true);
}

TEST(JsonUtilsTest, ToStringIsTheCompactJson) {
  EXPECT_EQ(Progress(5, false).ToString(), R"({"level":5,"mastered":false,"alpha":"last"})");
}

}  // namespace

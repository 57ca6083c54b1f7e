// The game's command line: strict numbers, names and addresses, both
// "--flag VALUE" and "--flag=VALUE", and a message for anything else.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "app/options.h"
#include "tests/support/temp_dir.h"

namespace {

using Marblemoor::ParseOptions;

// Feeds argument lists to ParseOptions and looks at the two things it returns, an error text and
// the parsed options. Both tests are tables: a refused case names a part of the message it
// expects, while an accepted case carries a function that inspects the options. No game is
// started, so a new flag or rule can be covered by adding a row. Temporary folders supply the real
// and missing paths that the file checks need.
TEST(OptionsTest, BadValuesAreRefusedWithAMessage) {
  testsupport::TempDir dir;
  struct Case {
    std::vector<std::string> args;
    std::string message;  // a part of the error
  };
  // The seed rows mark the edges of an unsigned 64-bit number. 18446744073709551616 is 2^64, one
  // above the largest value, and must be refused instead of wrapping to 0. "-1" and " 7" are there
  // because the C library's strtoull would accept both, the first as the largest value and the
  // second by skipping the space.
  const std::vector<Case> cases = {
      {{"--frames", "3x"}, "--frames needs a whole number of frames, not \"3x\""},
      {{"--frames", "-3"}, "--frames needs a whole number"},
      {{"--frames=1e3"}, "--frames needs a whole number"},
      {{"--seed", "-1"}, "--seed needs a whole number from 0 to 18446744073709551615, not \"-1\""},
      {{"--seed", "18446744073709551616"}, "--seed needs a whole number"},
      {{"--seed", " 7"}, "--seed needs a whole number"},
      {{"--renderer", "banana"}, "--renderer is software or accelerated, not \"banana\""},
      {{"--data-dir", ""}, "--data-dir needs a value, not an empty one"},
      {{"--data-dir="}, "--data-dir needs a value, not an empty one"},
      {{"--data-dir"}, "--data-dir needs a value"},
      {{"--config", (dir / "missing.json").string()}, "the file \"" + (dir / "missing.json").string() + "\" cannot be read"},
      {{"--config", dir.path().string()}, "cannot be read"},
      {{"--api", "127.0.0.1:8080"}, "--api needs an http:// or https:// address"},
      {{"--api", "htp://127.0.0.1"}, "--api needs an http:// or https://"},
      {{"--api", "http://"}, "--api needs"},
      {{"--api", "http://host name"}, "--api needs"},
      {{"--api", "http://h/x?q=1"}, "--api needs"},
      {{"--headless=yes"}, "--headless takes no value"},
      {{"--fullscreen"}, "unknown option --fullscreen"},
      {{"-x"}, "unknown option -x"},
      {{"--stage", "banana"}, "--stage needs WORLD:STAGE, like 1:3 (got \"banana\")"},
      {{"--player=Ada"}, "--player takes no value"},
  };
  for (const Case& c : cases) {
    std::string shown;
    // Brackets around each argument make empty ones and stray spaces visible in a failure:
    // "--data-dir" with an empty value shows as [--data-dir][].
    for (auto& a : c.args) shown += "[" + a + "]";
    SCOPED_TRACE(shown);
    auto parsed = ParseOptions(c.args);
    // Looks for a part of the message, so a row can give the whole sentence or only the piece that
    // matters to it.
    EXPECT_NE(parsed.error.find(c.message), std::string::npos) << parsed.error;
  }
}

TEST(OptionsTest, GoodValuesInBothFormsAreRead) {
  testsupport::TempDir dir;
  // The file has to exist, since a config path that cannot be read is refused during parsing.
  const std::string config = dir.Write("dev.json", "{}").string();
  struct Case {
    std::vector<std::string> args;
    // Each row's generic lambda is called with const options, so it can inspect them but not
    // change them.
    std::function<void(const Marblemoor::Options&)> check;
  };
  // Several rows pin down how a value is taken apart. Only the first "=" separates flag from
  // value, so "--data-dir=/tmp/a=b" gives "/tmp/a=b". Every slash at the end of an address is
  // dropped, so ".../v2//" becomes ".../v2". The largest seed, 2^64 - 1, is still accepted.
  const std::vector<Case> cases = {
      {{"--frames", "3"}, [](auto& o) { EXPECT_EQ(o.frames, 3); }},
      {{"--frames=0"}, [](auto& o) { EXPECT_EQ(o.frames, 0); }},
      {{"--seed=18446744073709551615"}, [](auto& o) { EXPECT_EQ(o.settings.seed, 18446744073709551615ull); }},
      {{"--renderer", "accelerated"}, [](auto& o) { EXPECT_TRUE(o.accelerated); }},
      {{"--renderer=software"}, [](auto& o) { EXPECT_FALSE(o.accelerated); }},
      {{"--data-dir=/tmp/a=b"}, [](auto& o) { EXPECT_EQ(o.settings.dataDir, "/tmp/a=b"); }},
      {{"--config", config}, [&](auto& o) { EXPECT_EQ(o.settings.configFile.value_or(""), config); }},
      {{"--api", "http://127.0.0.1:8080/"}, [](auto& o) { EXPECT_EQ(o.settings.api.value_or(""), "http://127.0.0.1:8080"); }},
      {{"--api=https://api.example.org/v2//"},
       [](auto& o) { EXPECT_EQ(o.settings.api.value_or(""), "https://api.example.org/v2"); }},
      {{"--scenario=x.scenario"},
       [](auto& o) {
         EXPECT_EQ(o.scenario, "x.scenario");
         EXPECT_TRUE(o.settings.headless) << "a scenario always runs headless";
       }},
      {{"--headless", "--help"},
       [](auto& o) {
         EXPECT_TRUE(o.settings.headless);
         EXPECT_TRUE(o.help);
       }},
      {{}, [](auto& o) { EXPECT_FALSE(o.settings.headless); EXPECT_EQ(o.frames, -1); }},
      {{"--demo-player=Cleo", "--stage", "2:5", "--demo-sheet", "/tmp/sheet.json"},
       [](auto& o) {
         // The stage is optional and must be present before it is read. A failure here leaves only
         // this lambda, and the loop goes on with the next row.
         ASSERT_TRUE(o.stage);
         EXPECT_EQ(o.stage->world, 2);
         EXPECT_EQ(o.stage->stage, 5);
         // The player's name was given before --stage and the sheet after it, yet both end up in
         // the same stage request, so the order of these flags must not matter.
         EXPECT_EQ(o.stage->player, "Cleo");
         EXPECT_EQ(o.stage->sheet, "/tmp/sheet.json");
         EXPECT_FALSE(o.stage->skipDemo);
       }},
      {{"--skip-demo", "--stage=1:3"}, [](auto& o) { ASSERT_TRUE(o.stage); EXPECT_TRUE(o.stage->skipDemo); }},
      {{"--demo-player", "Ben", "--player", "--demo-sheet=/tmp/s.txt"},
       [](auto& o) {
         // Here --player alone brings the stage request into being, without any --stage.
         ASSERT_TRUE(o.stage);
         EXPECT_EQ(o.stage->world, 0) << "world select, not a stage";
         EXPECT_EQ(o.stage->player, "Ben");
         EXPECT_EQ(o.stage->sheet, "/tmp/s.txt");
       }},
  };
  for (const Case& c : cases) {
    std::string shown;
    for (auto& a : c.args) shown += "[" + a + "]";
    SCOPED_TRACE(shown);
    auto parsed = ParseOptions(c.args);
    // A failure here does not stop the row; its check still runs and shows what was parsed.
    EXPECT_EQ(parsed.error, "");
    c.check(parsed.options);
  }
}

}  // namespace

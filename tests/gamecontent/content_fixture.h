/*
 * Builds the records of a tiny game as JSON with small helpers, joins them in ValidGame, and
 * writes them with matching media through WriteContent. The same helpers make the items inside
 * levels and those in the dictionary, so records that share an id agree on their common fields.
 * Ids tie the parts together: a stage names its level, a word its letters, graphemes and phonemes,
 * and a store book its PDF. A test usually calls ValidGame, then WriteContent, then changes the
 * JSON or a file; changed JSON must be written to game.json again to count.
 */
#pragma once
// A small content folder that passes the content check: one world teaching
// s a t p, eight stages (one per game type), their items, sounds, one
// picture and a book. Tests break one thing and look for its fault.
#include <zlib.h>

#include <filesystem>
#include <functional>
#include <nlohmann/json.hpp>
#include <string>

#include "tests/support/temp_dir.h"

namespace gamecontent {

using nlohmann::json;

// Builds a mono, 16-bit PCM sound of 200 samples at 22050 Hz, about 9 milliseconds. WAV numbers
// are little-endian, so the helpers emit the lowest byte first whatever the machine's own order.
inline std::string TinyWav() {
  std::string w = "RIFF";
  auto le32 = [&w](uint32_t v) { for (int i = 0; i < 4; ++i) w += static_cast<char>(v >> (8 * i)); };
  auto le16 = [&w](uint16_t v) { for (int i = 0; i < 2; ++i) w += static_cast<char>(v >> (8 * i)); };
  const uint32_t samples = 200;
  // The RIFF size leaves out its own 8-byte header: 36 bytes of remaining header plus 400 of
  // samples gives 436, in a file of 444 bytes.
  le32(36 + samples * 2);
  w += "WAVEfmt ";
  le32(16); le16(1); le16(1); le32(22050); le32(44100); le16(2); le16(16);
  w += "data";
  le32(samples * 2);
  // A sawtooth that climbs from 0 to 9500 in steps of 500 and restarts every 20 samples, well
  // inside the signed 16-bit range.
  for (uint32_t i = 0; i < samples; ++i) le16(static_cast<uint16_t>((i % 20) * 500));
  return w;
}

// Builds a 2 by 2 RGBA picture chunk by chunk. PNG numbers are big-endian, the reverse of the WAV
// above.
inline std::string TinyPng() {
  auto be32 = [](std::string& s, uint32_t v) { for (int i = 3; i >= 0; --i) s += static_cast<char>(v >> (8 * i)); };
  auto chunk = [&](std::string& out, const std::string& id, const std::string& body) {
    be32(out, static_cast<uint32_t>(body.size()));
    // The checksum covers the chunk's type and body but not its length, so those two are joined
    // first.
    const std::string both = id + body;
    out += both;
    be32(out, static_cast<uint32_t>(crc32(0, reinterpret_cast<const Bytef*>(both.data()), static_cast<uInt>(both.size()))));
  };
  std::string png("\x89PNG\r\n\x1a\n", 8), header;
  be32(header, 2);
  be32(header, 2);
  // The explicit length is needed because the text holds zero bytes; without it the string would
  // end after the second byte and IHDR would be too short.
  header += std::string("\x08\x06\x00\x00\x00", 5);
  chunk(png, "IHDR", header);
  // Each row is a filter byte of 0 followed by two pixels of four bytes, so two rows make 18
  // bytes.
  const std::string rows = std::string(1, '\0') + std::string(8, '\x7f') + std::string(1, '\0') + std::string(8, '\x20');
  // compressBound gives the largest size the result can need, and compress then writes the real
  // size back. Without the resize below, unused padding would end up inside IDAT.
  uLongf size = compressBound(rows.size());
  std::string packed(size, '\0');
  compress(reinterpret_cast<Bytef*>(packed.data()), &size, reinterpret_cast<const Bytef*>(rows.data()), rows.size());
  packed.resize(size);
  chunk(png, "IDAT", packed);
  chunk(png, "IEND", "");
  return png;
}

inline json Letter(const std::string& l) {
  return {{"id", "l." + l}, {"itemType", "Letter"}, {"text", l}, {"audioFile", "sound_" + l}};
}
inline json Phoneme(const std::string& p) {
  return {{"id", "p." + p}, {"itemType", "Phoneme"}, {"text", p}, {"audioFile", "sound_" + p}};
}
// The phoneme link is what a word's sounds are compared with: g.t names p.t, so a word with g.t in
// some place needs p.t in the same place.
inline json Grapheme(const std::string& g) {
  return {{"id", "g." + g}, {"itemType", "Grapheme"}, {"text", g}, {"audioFile", "sound_" + g}, {"phoneme", "p." + g}};
}
inline json Word(const std::string& w, bool real = true) {
  json letters = json::array(), graphemes = json::array(), phonemes = json::array();
  for (char c : w) {
    letters.push_back("l." + std::string(1, c));
    graphemes.push_back("g." + std::string(1, c));
    phonemes.push_back("p." + std::string(1, c));
  }
  json j{{"id", "w." + w}, {"itemType", "Word"}, {"isReal", real}, {"text", w}, {"audioFile", "word_" + w},
         {"letterOrdering", letters}, {"graphemeOrdering", graphemes}, {"phonemeOrdering", phonemes}};
  // Only tap gets an image, because tap.png is the one sprite that WriteContent makes.
  if (w == "tap") j["image"] = "tap";
  return j;
}
// The word must not be empty, as its first character names the phoneme: sp.tap gets p.t. It uses
// the whole word's sound file, not that of the single sound.
inline json Start(const std::string& w) {
  json j{{"id", "sp." + w}, {"itemType", "StartPhoneme"}, {"text", w}, {"audioFile", "word_" + w},
         {"phoneme", "p." + std::string(1, w[0])}};
  if (w == "tap") j["image"] = "tap";
  return j;
}
inline json Answer(json j, bool right) {
  j["isAnswer"] = right;
  return j;
}

// The level number is derived from the stage number, so stage 3 plays level 1003 and ValidGame
// must fill that key. The extra fields are applied last and replace defaults, as when stage 3
// lowers optionsOnScreen from 4 to 2.
inline json Stage(int id, const std::string& game, const std::string& option, const std::string& answer,
                  std::vector<std::string> unlocks, json extra = json::object()) {
  json s{{"stageId", id}, {"worldId", 1}, {"levelId", 1000 + id}, {"gameType", game}, {"optionType", option},
         {"answerType", answer}, {"optionsOnScreen", 4}, {"unlocks", unlocks}};
  for (auto& [k, v] : extra.items()) s[k] = v;
  return s;
}

// Eight pages a world-1 reader can read.
inline json BookPages() {
  json pages = json::array();
  // Eight pages is the fewest the check accepts, and the texts use only tap, pat and sat, which
  // need no grapheme beyond the four taught.
  for (const char* text : {"Tap.", "Tap, tap!", "Pat.", "Pat, pat!", "Sat.", "Sat, sat!", "Tap, pat!", "Pat sat."})
    pages.push_back(json{{"text", text}, {"picture", "tap"}});
  return pages;
}

inline json ValidGame() {
  json levels;
  levels["1001"] = json::array({Word("tap")});
  levels["1001"][0]["options"] = json::array({Letter("p"), Letter("s"), Letter("t"), Letter("a")});
  levels["1002"] = json::array({Phoneme("s")});
  levels["1002"][0]["options"] = json::array({Answer(Grapheme("s"), true), Answer(Grapheme("a"), false),
                                              Answer(Grapheme("t"), false), Answer(Grapheme("p"), false)});
  levels["1003"] = json::array({Start("tap")});
  levels["1003"][0]["options"] = json::array({Answer(Phoneme("t"), true)});
  // tas is the made-up word; it is marked as not real and is absent from the word list that
  // WriteContent writes.
  levels["1004"] = json::array({Word("sat"), Word("tas", false), Word("pat")});
  levels["1005"] = json::array({Phoneme("t")});
  levels["1005"][0]["options"] = json::array({Answer(Start("tap"), true), Answer(Start("sat"), false)});
  levels["1006"] = json::array({Letter("s"), Letter("a")});
  levels["1006"][0]["options"] = json::array({Letter("s")});
  levels["1006"][1]["options"] = json::array({Letter("a")});
  levels["1007"] = json::array({Start("tap"), Start("sat")});
  levels["1007"][0]["options"] = json::array({Answer(Phoneme("t"), true), Answer(Phoneme("s"), false)});
  levels["1007"][1]["options"] = json::array({Answer(Phoneme("t"), false), Answer(Phoneme("s"), true)});
  // The 1 in s1t stands where the a of sat belongs, and answerOrder names g.a for it, so g.a has
  // to be among the options.
  levels["1008"] = json::array({json{{"id", "fw.sat.2"}, {"itemType", "FillWord"}, {"text", "sat"},
                                     {"audioFile", "word_sat"}, {"wordOrder", "s1t"}, {"answerOrder", {"g.a"}}}});
  levels["1008"][0]["options"] = json::array({Grapheme("a"), Grapheme("t")});
  // The unlocks form a path that reaches every stage: 1 opens 2 and 3, both lead to 4, which opens
  // 5 and 6, both lead to 7, and 7 opens 8.
  json stages = json::array({
      Stage(1, "Build", "Letter", "Word", {"2", "3"}, {{"answerHasImage", true}, {"answerHasAudio", true}, {"optionHasText", true}}),
      Stage(2, "Match", "Grapheme", "Phoneme", {"4"}, {{"answerHasAudio", true}, {"optionHasText", true}}),
      Stage(3, "TrueOrFalse", "Phoneme", "StartPhoneme", {"4"},
            {{"optionsOnScreen", 2}, {"optionHasAudio", true}, {"optionHasImage", true}}),
      Stage(4, "Identify", "Word", "Word", {"5", "6"}, {{"optionHasText", true}, {"optionLifespan", 9}, {"optionsOnScreen", 5}}),
      Stage(5, "Collect", "StartPhoneme", "Phoneme", {"7"}, {{"answerHasAudio", true}, {"optionHasImage", false}}),
      Stage(6, "Pair", "Letter", "Letter", {"7"}, {{"answerHasText", true}, {"optionHasText", true}}),
      Stage(7, "Sorting", "Phoneme", "StartPhoneme", {"8"}, {{"answerHasAudio", true}, {"optionHasText", true}}),
      Stage(8, "Fill", "Grapheme", "FillWord", {}, {{"answerHasAudio", true}, {"optionHasText", true}, {"totalQuestions", 1}}),
  });
  json dictionary = json::array();
  for (std::string l : {"s", "a", "t", "p"}) {
    dictionary.push_back(Letter(l));
    dictionary.push_back(Phoneme(l));
    dictionary.push_back(Grapheme(l));
  }
  for (std::string w : {"at", "sat", "pat", "tap"}) dictionary.push_back(Word(w));
  dictionary.push_back(Word("tas", false));
  return json{{"version", "fixture-1"},
              {"worlds", json::array({json{{"worldId", 1}, {"theme", "water"}, {"monster", "ack"}, {"totalStars", 24},
                                           {"placementStages", json::array()}}})},
              {"stages", stages},
              {"levels", levels},
              {"storeItems", json::array({json{{"_id", "book01"}, {"name", "Book"}, {"effectType", "Book"},
                                               {"effectQuantity", 1}, {"cost", 300}, {"worldUnlocked", 1},
                                               {"imgSrc", "world01"}, {"s3", false}}})},
              {"books", json::array()},
              {"bookTexts", json::array({json{{"name", "world01"}, {"worldId", 1}, {"pages", BookPages()}}})},
              {"curriculum", json::array({json{{"worldId", 1}, {"graphemes", {"g.s", "g.a", "g.t", "g.p"}},
                                                {"trickyWords", json::array()}}})},
              {"items", dictionary}};
}

// Writes game.json and every sound and picture it names.
inline void WriteContent(const testsupport::TempDir& dir, const json& game) {
  dir.Write("content/game.json", game.dump(1));
  // The sound names are a fixed list, not read from the game passed in, so an item with a new
  // audioFile needs its name added here.
  for (std::string s : {"sound_s", "sound_a", "sound_t", "sound_p", "word_at", "word_sat", "word_pat", "word_tap", "word_tas"}) {
    dir.Write("content/audio/" + s + ".wav", TinyWav());
  }
  dir.Write("content/sprites/tap.png", TinyPng());
  // A bare skeleton rather than a readable book, but it ends with %%EOF, unlike the text that the
  // cut-short case puts in its place.
  dir.Write("content/books/world01.pdf", "%PDF-1.4\n1 0 obj << >> endobj\ntrailer << /Root 1 0 R >>\n%%EOF\n");
  dir.Write("words", "at\nsat\npat\ntap\n");
}

// Applies a change to every record of an item id, wherever it stands.
inline void EveryRecord(json& game, const std::string& id, const std::function<void(json&)>& change) {
  // Held in a std::function so that the lambda can call itself by name. A match is changed before
  // its children are visited, so records nested in options are reached too: sp.tap is changed as a
  // question in levels 1003 and 1007 and as an option in 1005.
  std::function<void(json&)> walk = [&](json& j) {
    if (j.is_object()) {
      if (j.value("id", std::string()) == id) change(j);
      for (auto& [k, v] : j.items()) walk(v);
    } else if (j.is_array()) {
      for (json& e : j) walk(e);
    }
  };
  // Only levels and items are searched; stages, books and the curriculum stay as they were. An id
  // that occurs in neither changes nothing.
  walk(game["levels"]);
  walk(game["items"]);
}

}  // namespace gamecontent

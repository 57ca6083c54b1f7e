#pragma once
// The phonics curriculum as read from the tables: sounds, graphemes,
// worlds, words, tricky words, made-up words, sentences, stages and store
// items, checked for consistency as they are read.
#include <filesystem>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "tables.h"

namespace mmcontent {

inline constexpr int kWorlds = 25;

struct Phoneme {
  std::string id;
  bool vowel = false;
  std::string espeak;  // phoneme input for espeak-ng
  int speed = 135;
  std::string asIn;
};

struct Grapheme {
  std::string id;    // "ow:oa" when the written form has several sounds
  std::string text;  // "ow", "a_e"
  std::string phoneme;
  int world = 0;
};

struct World {
  int id = 0;
  std::string theme, monster, grade, description;
};

struct Word {
  std::string text;
  int world = 0;
  bool real = true;
  std::vector<std::string> graphemes;  // grapheme ids
  std::vector<std::string> letters;    // the word's letters, in order
  bool picture = false;
  // Derived.
  std::string rime;  // graphemes from the first vowel on, joined with '+'
};

struct Tricky {
  std::string text;
  int world = 0;
};

struct Sentence {
  int world = 0;
  std::string text;    // as written, with the gap's word in brackets
  std::string gap;     // the missing word
  std::vector<std::string> words;  // every word, lower case, the gap included
  int line = 0;
};

struct StageRow {
  int world = 0, stage = 0;
  std::string game, recipe;
  std::vector<int> unlocks;
  int from = 0;
};

struct StoreRow {
  std::string id, name, effect, picture, description;
  int quantity = 0, cost = 0, fromWorld = 0;
};

// A picture book: one a world, 8 to 12 pages of one or two sentences,
// each page with a picture (a recipe of pictures.txt).
struct BookPage {
  std::string picture;
  std::string text;
  std::vector<std::string> words;  // every word as written
  int line = 0;
};

struct Book {
  int world = 0;
  std::string name;  // "world07": the file world07.pdf, the store item's "imgSrc"
  std::vector<BookPage> pages;
};

inline constexpr int kBookMinPages = 8;
inline constexpr int kBookMaxPages = 12;

struct Curriculum {
  std::vector<Phoneme> phonemes;
  std::vector<Grapheme> graphemes;
  std::vector<World> worlds;
  std::vector<Word> words;      // real words, then made-up words
  std::vector<Tricky> tricky;
  std::vector<Sentence> sentences;
  std::vector<StageRow> stages;
  std::vector<StoreRow> store;
  std::vector<Book> books;  // by world, world 1 first

  const Phoneme* FindPhoneme(const std::string& id) const;
  const Grapheme* FindGrapheme(const std::string& id) const;
  const Word* FindWord(const std::string& text) const;  // real words only
  const Tricky* FindTricky(const std::string& text) const;  // any case
  // The world in which a letter is first taught (its first grapheme).
  int LetterWorld(char letter) const;
  // Letters taught in a world, in teaching order.
  std::vector<char> LettersOf(int world) const;
  // Is this text (a word of a sentence) readable by `world`?
  bool Readable(const std::string& word, int world) const;
};

// Reads and checks every table in `dir`; `pictures` names the words that
// have a picture recipe. Throws TableError naming file and line.
Curriculum LoadCurriculum(const std::filesystem::path& dir, const std::vector<std::string>& pictures);

// Reads books.tsv into c.books (after the words and tricky words): every
// word readable by the book's world, known pictures, one book a world.
void ReadBooks(Curriculum& c, const std::filesystem::path& dir, const std::set<std::string>& pictures);
std::string BookName(int world);

// Letters of a grapheme sequence (split vowels counted as their two
// letters in place), joined: what the word looks like written.
std::string JoinGraphemes(const std::vector<std::string>& texts);

// ASCII letters made small.
std::string Lower(std::string s);

}  // namespace mmcontent

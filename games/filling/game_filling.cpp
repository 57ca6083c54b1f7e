/*
 * Runs the filling game: options are dragged onto the gaps of a text until it is complete.
 * SetQuestions reads the items and gives up on a stage that Unplayable rejects. BuildQuestion then
 * shows the question item, spawns one object per glyph and spawns the options at the places
 * ComputeLayout chose. A gap's object name is the id it expects, and answerTargets lists the gaps
 * still open in reading order; SubmissionAttempt checks drops against both. When the text is done,
 * PauseThenNextQuestion clears it and moves on.
 */
#include "games/filling/game_filling.h"

#include <algorithm>
#include <cctype>

#include "audio/audio_controller.h"
#include "content/item_bank.h"
#include "game/drag_functionality.h"
#include "game/effects_on_click.h"
#include "game/game_utils.h"
#include "game/item_check.h"
#include "platform/renderer2d.h"
#include "platform/text_layout.h"
#include "platform/touch_area.h"
#include "shell/collection_utils.h"
#include "shell/event_constants.h"
#include "shell/event_manager.h"

namespace Marblemoor {

using namespace platform;

namespace {
// Returns a reference into the item, or to a static empty string for other item types, so the
// result must not outlive the item.
const std::string& OrderingOf(const Item& item) {
  static const std::string none;
  if (auto* s = dynamic_cast<const SentenceItem*>(&item)) return s->wordOrdering;
  if (auto* w = dynamic_cast<const FillWordItem*>(&item)) return w->wordOrdering;
  return none;
}

const std::vector<std::string>& AnswersOf(const Item& item) {
  static const std::vector<std::string> none;
  if (auto* s = dynamic_cast<const SentenceItem*>(&item)) return s->answerOrdering;
  if (auto* w = dynamic_cast<const FillWordItem*>(&item)) return w->answerOrdering;
  return none;
}

// The text an option carries: what it shows, else its item's text.
std::string OptionText(const Option& option) {
  // Text on show wins over the item's own, so the gap receives the wording the player saw on the
  // tile.
  if (const TextMesh* t = option.textMesh.get(); t && t->object().activeSelf() && !t->text.empty()) return t->text;
  return option.item ? option.item->text : std::string();
}
}  // namespace

// References are pointed at the clone's own objects; otherwise a copied game would go on working
// with those of its source.
void GameFilling::OnCloned(const CloneMap& map) {
  StageGame::OnCloned(map);
  for (auto& t : optionTemplates) t = map.Remap(t);
  paperAnswer = map.Remap(paperAnswer);
  characterTemplate = map.Remap(characterTemplate);
  textRoot = map.Remap(textRoot);
}

// The paper is hidden before the base class wakes, so nothing shown during that call is hidden
// again. ShowQuestionItem switches it on.
void GameFilling::Awake() {
  if (Answer* a = paperAnswer.get()) a->object().SetActive(false);
  StageGame::Awake();
}

FillTextKind GameFilling::Kind() const {
  if (stage.answerType == ItemType::Sentence) return FillTextKind::Sentence;
  if (stage.answerType == ItemType::FillWord) return FillTextKind::Word;
  return FillTextKind::None;
}

// Kind None also gets the word look; Unplayable turns such a stage down before a text is laid out.
const FillTextLook& GameFilling::Look() const { return Kind() == FillTextKind::Sentence ? sentenceLook : wordLook; }

int32_t GameFilling::QuestionCount() const {
  // Counted by the stage's number of questions, never past the items sent.
  return std::min<int32_t>(stage.totalQuestions, static_cast<int32_t>(stageQuestions.size()));
}

// Building the questions: the option set comes from the first element.
void GameFilling::SetQuestions(const nlohmann::json& items) {
  // Both lists are emptied first, so a second call replaces the questions rather than adding to
  // them.
  stageQuestions.clear();
  stageOptions.clear();
  ItemBank* bank = ItemBank::GetInstance();
  if (!bank || !items.is_array() || items.empty()) return GiveUp("the level has no items");
  for (const nlohmann::json& element : items) {
    StageQuestion q;
    // An item that could not be read keeps its slot, so positions still match the level's list;
    // Unplayable then reports it by number.
    q.question = bank->ExtractThisItem(element);
    stageQuestions.push_back(std::move(q));
  }
  if (!items.empty() && items[0].is_object()) {
    // Options on later elements are not read. A single option given without an array is wrapped
    // into a list of one.
    auto options = items[0].find("options");
    if (options != items[0].end()) {
      const nlohmann::json list = options->is_array() ? *options : nlohmann::json::array({*options});
      for (const nlohmann::json& o : list) stageOptions.push_back(bank->ExtractThisItem(o));
    }
  }
  if (std::string why = Unplayable(); !why.empty()) GiveUp(why);
}

// The questions that will be played must each have a text with gaps, and
// every gap must be fillable from the option set; otherwise no child
// could finish the stage.
std::string GameFilling::Unplayable() const {
  // A stage of no questions would record a star for nothing.
  if (QuestionCount() == 0) return "there is no question to play";
  // Returns the reason the stage cannot be played, or an empty string when it can. The first
  // problem found ends the check.
  const FillTextKind kind = Kind();
  if (kind == FillTextKind::None) return "the answer type is neither a sentence nor a fill word";
  if (stageOptions.empty()) return "the first item has no options";
  std::vector<std::string> ids;
  for (const auto& o : stageOptions) {
    // Empty options are passed over here as they are in CreateAllOptions, so ids holds just what
    // can appear as a tile. If all are empty, the first gap fails the search below.
    if (!o) continue;
    if (std::string lacks = WhatItemLacks(*o, stage.optionContents); !lacks.empty()) return "option " + lacks;
    ids.push_back(o->ID);
  }
  // A default style is enough: widths play no part in this check, and wrapping would not change
  // which gaps exist.
  FillTextStyle style;
  for (int32_t i = 0; i < QuestionCount(); ++i) {
    const auto& item = stageQuestions[static_cast<size_t>(i)].question;
    const bool sentence = kind == FillTextKind::Sentence;
    const bool rightKind = item && (sentence ? ItemAs<SentenceItem>(item) != nullptr : ItemAs<FillWordItem>(item) != nullptr);
    const std::string which = "question " + std::to_string(i + 1);
    if (!rightKind) return which + " is not a " + std::string(sentence ? "sentence" : "fill word");
    if (std::string lacks = WhatItemLacks(*item, stage.answerContents); !lacks.empty()) return which + ": " + lacks;
    int gaps = 0;
    for (const FillLine& line : BuildFillLines(OrderingOf(*item), AnswersOf(*item), kind, style))
      for (const FillGlyph& g : line.glyphs) {
        if (g.gap == 0) continue;
        ++gaps;
        // Happens in a sentence with fewer answers than gaps; a word falls back to its first
        // answer instead.
        if (g.expects.empty()) return which + " has a gap with no answer";
        if (std::find(ids.begin(), ids.end(), g.expects) == ids.end())
          return which + " needs \"" + g.expects + "\", which is not among the options";
      }
    // A question ends through a correct drop on a gap, so a text without one could never be
    // finished.
    if (gaps == 0) return which + " has no gap";
  }
  return {};
}

// Option places, once per stage, shuffled.
void GameFilling::ComputeLayout() {
  // Option i stands at optionPositions[i] for the whole stage, so the tiles keep their places from
  // question to question. Needs stageOptions filled and must run before CreateAllOptions, which
  // makes no more tiles than there are places.
  optionPositions = FillOptionPlaces(stageOptions.size());
  Lumora::UI::CollectionUtils::Shuffle(optionPositions);
  if (Object* root = textRoot.get()) root->SetLocalPosition(Look().origin);
}

// Expects the previous question to have gone through ClearQuestion, because the text objects and
// open gaps are appended to their lists. The item is dereferenced unchecked, relying on Unplayable
// for each question below QuestionCount. Options are built afresh each time, since correct ones
// are destroyed as they are used.
void GameFilling::BuildQuestion() {
  questionLineWidths.clear();
  wrongThisQuestion = 0;
  const std::shared_ptr<Item>& question = stageQuestions[static_cast<size_t>(questionNumber)].question;
  ShowQuestionItem(*question);
  currentSentence = ItemAs<SentenceItem>(question);
  currentWord = ItemAs<FillWordItem>(question);
  BuildWordToFill(*question);
  CreateAllOptions();
}

void GameFilling::ShowQuestionItem(const Item& question) {
  Answer* paper = paperAnswer.get();
  if (!paper) return;
  paper->object().SetActive(true);
  // Nothing of the previous item stays on the paper.
  if (SpriteRenderer* pic = paper->image.get()) pic->object().SetActive(false);
  if (TextMesh* text = paper->textMesh.get()) text->object().SetActive(false);
  if (Object* icon = paper->audioIcon.get()) icon->SetActive(false);
  // Comes after the parts are switched off, so that those hides cannot undo what it shows.
  paper->SetItem(stage, question, stage.answerContents);
}

// Laying out the text: one copy of the character template per character.
void GameFilling::BuildWordToFill(const Item& question) {
  Object* tmpl = characterTemplate.get();
  // Without a text root the glyphs hang under the game object itself.
  Object* parent = textRoot ? textRoot.get() : &object();
  if (!tmpl) return;
  const FillTextLook& look = Look();
  const TouchArea2D* cell = tmpl->GetComponent<TouchArea2D>();
  const TextMesh* mesh = tmpl->GetComponentInChildren<TextMesh>(true);
  const std::string font = mesh ? mesh->font : std::string(GameUtils::kDefaultFont);
  // A character's area is as wide as the letter advances, so the text
  // reads as ordinary text; a gap is N cells of the template's width.
  const float scale = look.fontSize;
  FillTextStyle style;
  // With a template cell 0.85 wide and font size 1.9, a cell is 1.615 and a gap of 2 is 3.23,
  // which PlaceFillLines draws 2 x 3.23 / 2.75 = 2.35 wide.
  style.cellWidth = (cell ? cell->size.x : 1) * scale;
  style.cellHeight = (cell ? cell->size.y : 1) * scale;
  style.maxLineWidth = look.maxLineWidth;
  // Captures locals by reference, so this style must not be kept beyond this call.
  style.characterWidth = [&](const std::string& ch) {
    float advance = TextLayout::Measure(font, ch, scale).x;
    if (ch == " ") advance = std::max(advance, 0.4f * scale);  // room between words for young readers
    // Undoes the divisor used in placing: an advance of 0.8 becomes a width of 1.1, and the step 2
    // x 1.1 / 2.75 is 0.8 again.
    return advance * kFillStepDivisor / 2;
  };
  const std::vector<FillLine> lines =
      LayOutFillText(OrderingOf(question), AnswersOf(question), Kind(), style);
  for (const FillLine& line : lines) {
    std::vector<Ref<Object>> objects;
    for (const FillGlyph& g : line.glyphs) {
      Object* copy = engine().Spawn(*tmpl, parent);
      copy->SetLocalPosition({g.position.x, g.position.y, tmpl->localPosition().z});
      copy->SetLocalScale({1, 1, 1});
      if (auto* text = copy->GetComponentInChildren<TextMesh>(true)) {
        text->text = g.shown;
        text->fontSize = scale;
        if (!GameUtils::defaultFont.empty()) text->font = GameUtils::defaultFont;
        text->object().SetActive(true);
      }
      if (auto* area = copy->GetComponent<TouchArea2D>()) {
        area->size = {g.width, style.cellHeight};
        // Gaps alone are triggers; plain characters are not.
        area->isTrigger = g.gap > 0;
      }
      if (g.gap > 0) {
        // SubmissionAttempt compares this name with the id of the dropped option's item.
        copy->SetName(g.expects);
        // The slot behind a gap shows where a letter or word goes.
        // It spans from the underscores up to the top of the letters.
        if (Object* slot = copy->FindChild("slot")) {
          slot->SetActive(true);
          const Vec3 at = slot->localPosition();
          slot->SetLocalPosition({0, -0.08f * scale, at.z});
          if (auto* shape = slot->GetComponent<ShapeRenderer>())
            shape->size = {2 * g.width / kFillStepDivisor * 0.96f, 1.02f * scale};
        }
        // Appended in reading order, which decides ties between equally near gaps and the order in
        // which pieces are written.
        answerTargets.push_back(copy->SelfRef());
      } else {
        copy->SetName(g.shown);
      }
      copy->SetActive(true);
      objects.push_back(copy->SelfRef());
    }
    questionLineWidths.push_back(line.width);
    questionTexts.push_back(std::move(objects));
  }
}

// Spawns one tile per usable option, with its template picked at random each time. A copy lacking
// Option or DragFunctionality could not be played, so it is destroyed and its place stays empty.
void GameFilling::CreateAllOptions() {
  if (optionTemplates.empty()) return;
  for (size_t i = 0; i < stageOptions.size() && i < optionPositions.size(); ++i) {
    const std::shared_ptr<Item>& item = stageOptions[i];
    if (!item) continue;
    Object* tmpl = Lumora::UI::CollectionUtils::RandomMemberOfArray(optionTemplates).get();
    if (!tmpl) continue;
    Object* copy = engine().Spawn(*tmpl, optionPositions[i]);
    copy->SetLocalRotation(0);
    copy->SetLocalScale({optionScale, optionScale, 1});
    copy->SetName(item->ID);
    Option* option = copy->GetComponent<Option>();
    DragFunctionality* drag = copy->GetComponent<DragFunctionality>();
    if (!option || !drag) {
      engine().Destroy(copy);
      continue;
    }
    option->item = item;
    const OptionContent& c = stage.optionContents;
    option->SetItemProperties(c.hasAudio, c.hasImage, c.hasText, stage.optionCase);
    ArrangeFace(*option, look);
    drag->SetDFProperties(option, nullptr, true, false, false);
    // The callback holds a reference rather than a bare this, so a drop reported after the game is
    // gone does nothing.
    Ref<GameFilling> self = MakeRef(this);
    drag->gameCallback.Add([self](Option& o) {
      if (GameFilling* g = self.get()) g->SubmissionAttempt(o);
    });
    // Switched on last, when contents, layout and callback are in place.
    copy->SetActive(true);
    activeOptions.push_back(MakeRef(option));
  }
}

// True just for the very first glyph of the first line; a sentence that opens with a plain
// character has no such gap.
bool GameFilling::IsFirstCharacter(const Object& gap) const {
  return !questionTexts.empty() && !questionTexts[0].empty() && questionTexts[0][0].get() == &gap;
}

void GameFilling::WriteIntoGap(Object& gap, const std::string& text) {
  auto* mesh = gap.GetComponentInChildren<TextMesh>(true);
  if (!mesh) return;
  mesh->text = text;
  mesh->color = kFilledColor;
  // A word wider than its gap is set smaller rather than run over its
  // neighbours.
  const TouchArea2D* area = gap.GetComponent<TouchArea2D>();
  // The drawn width of the gap, from the same formula as the placing. Without a touch area it is 0
  // and the text is left at full size.
  const float room = area ? 2 * area->size.x / kFillStepDivisor : 0;
  mesh->object().SetLocalScale({1, 1, 1});
  const float width = mesh->LaidOutSize().x;
  // Both axes shrink alike to keep the letters' proportions: a word 3 wide in a gap with room for
  // 2.35 is scaled to 0.78.
  if (room > 0 && width > room) mesh->object().SetLocalScale({room / width, room / width, 1});
  if (Object* slot = gap.FindChild("slot")) slot->SetActive(false);
}

// Also sweeps out references whose object is gone. Removing a gap that is no longer listed is
// harmless, which SubmissionAttempt relies on.
void GameFilling::RemoveTarget(const Object& gap) {
  std::erase_if(answerTargets, [&gap](const Ref<Object>& t) { return !t || t.get() == &gap; });
}

// Dropping an option over a gap.
void GameFilling::SubmissionAttempt(Option& option) {
  DragFunctionality* drag = option.dragFunc.get();
  auto sendHome = [drag] {
    if (drag) drag->ReturnHome();
  };
  // A drop after the game has ended goes home without being judged.
  if (gameOver()) return sendHome();
  // The nearest open gap; on equal distances the earlier one.
  Object* gap = nullptr;
  float best = 0;
  const Vec3 at = option.object().position();
  for (const Ref<Object>& t : answerTargets) {
    Object* g = t.get();
    if (!g) continue;
    const float d = Vec3::Distance(at, g->position());
    if (!gap || d < best) {
      gap = g;
      best = d;
    }
  }
  const TouchArea2D* mine = option.objectCollider.get();
  const TouchArea2D* theirs = gap ? gap->GetComponent<TouchArea2D>() : nullptr;
  // Just the nearest gap is tested. Missing it sends the tile home and does not count as a
  // mistake, even if the tile overlaps a gap farther away.
  if (!gap || !mine || !theirs || !mine->IsTouching(*theirs)) return sendHome();

  // An option without an item is treated as a wrong answer. The tile goes home and stays in play.
  if (!option.item || option.item->ID != gap->name()) {
    sendHome();
    GameUtils::Incorrect();
    ++wrongThisQuestion;
    if (GameUtils::curLives <= 0) {
      GameOver();
    } else if (auto* audio = AudioController::getInstance()) {
      audio->Instruction();
    }
    return;
  }

  // Copied out now, because the option is destroyed before this method ends.
  const std::string text = OptionText(option);
  const bool pieces = text.find('_') != std::string::npos;
  gap->SetName(kFilledName);
  if (pieces) {
    // One option fills several gaps: its pieces go into the open gaps in
    // reading order.
    std::vector<Ref<Object>> open = answerTargets;
    // The loop walks a copy of the open gaps, as RemoveTarget shrinks the real list meanwhile. For
    // "1t1" with the option text "a_b" the pieces "a" and "b" go into the two gaps and the word
    // reads "atb". Pieces beyond the open gaps are dropped.
    const std::vector<std::string> parts = FillPieces(text);
    for (size_t i = 0; i < parts.size() && i < open.size(); ++i)
      if (Object* g = open[i].get()) {
        WriteIntoGap(*g, parts[i]);
        g->SetName(kFilledName);
        RemoveTarget(*g);
      }
    // One option settles the whole question, so it earns the full credit at once.
    GameUtils::Correct(1);
  } else {
    std::string shown = text;
    // An option that opens the sentence gets a capital, so "cat" is written as "Cat".
    if (Kind() == FillTextKind::Sentence && IsFirstCharacter(*gap) && !shown.empty())
      shown[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(shown[0])));
    WriteIntoGap(*gap, shown);
    const size_t n = AnswersOf(*stageQuestions[static_cast<size_t>(questionNumber)].question).size();
    // Each drop earns an equal share: with 4 answers it is 0.25, adding up to 1 for the question.
    GameUtils::Correct(n > 0 ? 1.f / static_cast<float>(n) : 1.f);
  }
  // Needed after pieces too: the gap dropped on may lie beyond the last one that received a piece.
  RemoveTarget(*gap);
  std::erase_if(activeOptions, [&option](const Ref<Option>& o) { return !o || o.get() == &option; });
  // The option must not be used below this line; its entry in activeOptions has already been taken
  // out.
  engine().Destroy(&option.object());
  EventManager::TriggerEvent(std::string(EventConstants::questionCorrect));
  // An option with pieces ends the question even if gaps are left. Emptying the list also means
  // that tiles dropped during the pause find no gap and simply go home.
  if (answerTargets.empty() || pieces) {
    answerTargets.clear();
    // A single wrong drop on this question is enough for the imperfect event.
    EventManager::TriggerEvent(std::string(wrongThisQuestion <= 0 ? EventConstants::questionComplete
                                                                  : EventConstants::questionCompleteImperfect));
    StartRoutine(PauseThenNextQuestion());
  }
}

// Destroys the remaining tiles and the text objects, then empties the lists that BuildWordToFill
// appends to.
void GameFilling::ClearQuestion() {
  DestroyActiveOptions();
  for (auto& line : questionTexts)
    for (auto& o : line)
      if (Object* c = o.get()) engine().Destroy(c);
  questionTexts.clear();
  questionLineWidths.clear();
  answerTargets.clear();
}

// The filled text stays in sight through the pause.
Routine GameFilling::PauseThenNextQuestion() {
  co_await WaitSeconds{delayBetweenQuestions};
  // Clearing has to come before NewQuestion, or the old text would stay on screen and in the lists
  // beside the new one.
  ClearQuestion();
  ++questionNumber;
  NewQuestion();
}

}  // namespace Marblemoor

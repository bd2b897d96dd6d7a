// Play-screen views: the view machine and its dialogs against recorded game
// events, the buttons, the labels, the tile effects, the Classic and Arcade
// builds and refreshes, the start menu, the clock and the timer bar, with
// the content set's properties and no loaded pictures.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "ViewFixtures.h"
#include "engine/app/FrameInfo.h"
#include "engine/base/EventSource.h"
#include "engine/gui/BoxLabel.h"
#include "engine/gui/Button.h"
#include "engine/gui/Effect.h"
#include "engine/gui/InputContainer.h"
#include "engine/gui/SimpleLabel.h"
#include "engine/resources/PropertyManager.h"
#include "engine/resources/ResourceManager.h"
#include "game/board/BoardView.h"
#include "game/board/Layout.h"
#include "game/board/Tile.h"
#include "game/board/TileSet.h"
#include "game/persist/GameInfo.h"
#include "game/play/GameEvents.h"
#include "game/play/Timer.h"
#include "game/views/ArcadeGameView.h"
#include "game/views/ClassicGameView.h"
#include "game/views/ClockView.h"
#include "game/views/GameEffects.h"
#include "game/views/GameViewDialogs.h"
#include "game/views/StartMenu.h"
#include "game/views/ViewSupport.h"

using namespace view_test;

namespace {

std::string ContentProperties() {
  const char* root = std::getenv("TILVARAN_SOURCE_DIR");
  std::ifstream in(std::string(root != nullptr ? root : ".") + "/content/properties/default.uprop");
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

PropertyManager* g_content = nullptr;

// Records every game event it hears.
struct Recorder : GameEventListener {
  std::vector<int32_t> types;
  std::vector<intptr_t> args;
  int32_t HandleGameEvent(const GameEvent* e) override {
    types.push_back(e->type);
    args.push_back(e->arg2);
    return 0;
  }
  int32_t Count(int32_t type) const {
    int32_t n = 0;
    for (int32_t t : types) n += t == type ? 1 : 0;
    return n;
  }
};

// Dialogs that are plain containers, named by kind; records the requests.
struct FakeDialogs : GameViewDialogs {
  std::vector<std::string> requests;
  std::string answer;
  Component* Make(const std::string& what) {
    requests.push_back(what);
    auto* c = new Container(0.0f, 0.0f, 10, 10);
    c->SetName(what);
    return c;
  }
  Component* CreateGameStateDialog(const std::string& text, int32_t kind, int32_t animated) override {
    return Make("state:" + text + ":" + std::to_string(kind) + ":" + std::to_string(animated));
  }
  Component* CreateYesNoCancelDialog(const std::string&, int32_t) override { return Make("yesno"); }
  Component* CreateQuestionDialog(const std::string&, int32_t, int32_t) override {
    return Make("question");
  }
  Component* OpenSettingsDialog(int32_t) override { return Make("SETTINGS_DIALOG"); }
  Component* OpenHelpDialog() override { return Make("HELP_DIALOG"); }
  Component* OpenHighScoreDialog(int32_t) override { return Make("HIGHSCORE_DIALOG"); }
  Component* OpenClassicStartDialog(const GameSetup&, int32_t) override { return Make("classic"); }
  Component* OpenArcadeStartDialog(const GameSetup&, int32_t) override { return Make("arcade"); }
  std::string GetAnswer(Component*) override { return answer; }
  bool GetStartSetup(Component*, GameSetup& setup) override {
    setup.layoutName = "TRADITIONAL";
    return true;
  }
};

GameSetup g_started;
int g_startCount = 0;
void OnNewGame(const GameSetup& setup) {
  g_started = setup;
  ++g_startCount;
}

FrameInfo Frame(uint32_t ms) {
  FrameInfo f;
  f.elapsedMilliseconds = ms;
  f.timeStep = static_cast<float>(ms) * 0.001f;
  return f;
}

class ViewTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    g_content = new PropertyManager(nullptr);
    g_content->AddRef();
    ASSERT_TRUE(g_content->ParseProperties(ContentProperties()));
  }
  static void TearDownTestSuite() {
    g_content->Release();
    g_content = nullptr;
  }
  void SetUp() override {
    SetViewProperties(g_content);
    SetGameViewDialogs(&dialogs_);
    SetNewGameHandler(&OnNewGame);
    GetGameEventManager()->AddListener(&recorder_);
    set_ = MakeTestTileSet();
    layout_ = new Layout();
    layout_->AddRef();
    layout_->Resize(12, 8, 2);
    for (int i = 0; i < 4; ++i) {
      auto* t = new Tile();
      SetTileFace(t, i);
      layout_->AddTileAt(2 * i, 0, 0, t);
    }
    board_ = new BoardView();
    board_->AddRef();
    board_->SetShadowStyle(new ShadowStyle());
    board_->SetLayout(layout_);
    board_->SetTileSet(set_);
    target_ = MakeGraphic(640, 480, 0x102030, false);
  }
  void TearDown() override {
    GetGameEventManager()->RemoveListener(&recorder_);
    SetNewGameHandler(nullptr);
    SetGameViewDialogs(nullptr);
    SetViewProperties(nullptr);
    target_->Release();
    board_->Release();
    layout_->Release();
    set_->Release();
  }
  void Run(Component* view, int frames, uint32_t ms = 17) {
    for (int i = 0; i < frames; ++i) {
      view->Update(target_, Frame(ms));
      view->Draw(target_, Frame(ms));
    }
  }
  void Close(Component* view, const std::string& name, const std::string& answer) {
    Component* dialog = FindComponentByName(view, name);
    ASSERT_NE(dialog, nullptr) << name;
    dialogs_.answer = answer;
    ComponentEvent closed(dialog, DIALOG_CLOSED, DIALOG_EVENT_TYPE, 0);
    view->HandleComponentEvent(&closed);
  }
  void Click(Component* view, int32_t id) {
    ComponentEvent click(nullptr, GUI_EVENT_CLICK, COMPONENT_TYPE_COMPONENT, id);
    view->HandleComponentEvent(&click);
  }
  DrawFixture draw_;
  Recorder recorder_;
  FakeDialogs dialogs_;
  TileSet* set_ = nullptr;
  Layout* layout_ = nullptr;
  BoardView* board_ = nullptr;
  Graphic* target_ = nullptr;
};

ClassicGameInfo* NewClassicInfo(int32_t difficulty) {
  auto* info = new ClassicGameInfo();
  info->difficulty = difficulty;
  return info;
}

// A Classic screen as the game builds it: the clock, a record of the
// difficulty and the view built for it, let go of at the end of the test.
struct ClassicScreen {
  explicit ClassicScreen(int32_t difficulty) : clock(*new Timer()) {
    clock.AddRef();
    view = new ClassicGameView(clock);
    view->AddRef();
    info = NewClassicInfo(difficulty);
    view->BuildGui(*info);
  }
  ~ClassicScreen() {
    view->Release();
    delete info;
    clock.Release();
  }
  ClassicScreen(const ClassicScreen&) = delete;
  ClassicScreen& operator=(const ClassicScreen&) = delete;

  Timer& clock;
  ClassicGameView* view = nullptr;
  ClassicGameInfo* info = nullptr;
};

}  // namespace

TEST_F(ViewTest, DialogFadesTheFacesOutAndBackIn) {
  ClassicScreen screen(1);
  ClassicGameView* view = screen.view;
  view->SetBoardView(board_);
  EXPECT_EQ(view->GetStateMachine()->GetCurrentState(), VIEWSTATE_PLAY);

  PostGameEvent(GAMEEVENT_QUIT_REQUEST, nullptr);
  EXPECT_EQ(dialogs_.requests.back(), "yesno");
  ASSERT_NE(FindComponentByName(view, "STOPGAME_DIALOG"), nullptr);
  EXPECT_EQ(view->GetStateMachine()->GetCurrentState(), VIEWSTATE_HIDELEVEL);
  EXPECT_EQ(recorder_.Count(GAMEEVENT_CONTROLS_OFF), 1);
  EXPECT_EQ(view->AreControlsEnabled(), 0);
  EXPECT_EQ(view->GetHintLayer()->IsVisible(), 0);
  // A second DialogOpened while hiding changes nothing.
  PostGameEvent(GAMEEVENT_DIALOG_OPENED, nullptr);
  EXPECT_EQ(view->GetStateMachine()->GetCurrentState(), VIEWSTATE_HIDELEVEL);
  Run(view, 10, 100);  // 0.5 s of fading at 2 per second
  EXPECT_EQ(view->GetStateMachine()->GetCurrentState(), VIEWSTATE_IDLE);
  EXPECT_EQ(board_->GetFaceAlpha(), 0);
  EXPECT_EQ(recorder_.Count(GAMEEVENT_VIEW_DONE), 1);

  // Cancel: DialogClosed, fade in, Play again with controls on.
  Close(view, "STOPGAME_DIALOG", "BUTTON_CANCEL");
  EXPECT_EQ(recorder_.Count(GAMEEVENT_DIALOG_CLOSED), 1);
  EXPECT_EQ(view->GetStateMachine()->GetCurrentState(), VIEWSTATE_SHOWLEVEL);
  Run(view, 2, 100);
  EXPECT_EQ(board_->GetFaceAlpha(), static_cast<uint8_t>(0.4f * 255.0f));
  Run(view, 5, 100);
  EXPECT_EQ(view->GetStateMachine()->GetCurrentState(), VIEWSTATE_PLAY);
  EXPECT_EQ(board_->GetFaceAlpha(), 255);
  EXPECT_EQ(recorder_.Count(GAMEEVENT_CONTROLS_ON), 1);
  EXPECT_EQ(recorder_.Count(GAMEEVENT_VIEW_DONE), 2);
  EXPECT_EQ(view->AreControlsEnabled(), 1);
  EXPECT_EQ(view->GetHintLayer()->IsVisible(), 1);
  ASSERT_NE(view->GetButtonBar(), nullptr);
  EXPECT_EQ(view->GetButtonBar()->GetY(), static_cast<float>(480 - view->GetButtonBar()->GetHeight()));
}

TEST_F(ViewTest, DialogAnswersPostTheGameEvents) {
  ClassicScreen screen(1);
  ClassicGameView* view = screen.view;
  view->SetBoardView(board_);
  struct Case {
    int32_t request;
    std::string dialog, answer;
    int32_t expected;
    intptr_t arg;
  };
  const Case cases[] = {
      {GAMEEVENT_QUIT_REQUEST, "STOPGAME_DIALOG", "BUTTON_YES", GAMEEVENT_EXIT_GAME, 1},
      {GAMEEVENT_QUIT_REQUEST, "STOPGAME_DIALOG", "BUTTON_NO", GAMEEVENT_EXIT_GAME, 0},
      {GAMEEVENT_RESTART_REQUEST, "RESTARTGAME_DIALOG", "BUTTON_YES", GAMEEVENT_RESTART_GAME, 0},
      {GAMEEVENT_RESTART_REQUEST, "RESTARTGAME_DIALOG", "BUTTON_NO", GAMEEVENT_DIALOG_CLOSED, 0},
      {GAMEEVENT_PAUSE_REQUEST, "PAUSE_DIALOG", "", GAMEEVENT_DIALOG_CLOSED, 0},
  };
  for (const Case& k : cases) {
    recorder_.types.clear();
    recorder_.args.clear();
    PostGameEvent(k.request, nullptr);
    Close(view, k.dialog, k.answer);
    bool found = false;
    for (size_t i = 0; i < recorder_.types.size(); ++i) {
      if (recorder_.types[i] == k.expected && recorder_.args[i] == k.arg) found = true;
    }
    EXPECT_TRUE(found) << k.dialog << " " << k.answer;
    view->RemoveChild(FindComponentByName(view, k.dialog));
  }
  // The pause dialog sits at the pause point's x and y 0, shown at once.
  PostGameEvent(GAMEEVENT_PAUSE_REQUEST, nullptr);
  auto* pause = dynamic_cast<Container*>(FindComponentByName(view, "PAUSE_DIALOG"));
  ASSERT_NE(pause, nullptr);
  EXPECT_EQ(pause->GetX(), static_cast<float>(g_content->GetPoint("POINT_LABEL_PAUZE").x));
  EXPECT_EQ(dialogs_.requests.back(), "state:" + g_content->GetString("MESSAGE_GAME_PAUZED") + ":2:0");

  // Finished: controls off, an animated state dialog, no DialogOpened; closing exits.
  recorder_.types.clear();
  const char* message = "All clear";
  PostGameEvent(GAMEEVENT_CLASSIC_FINISHED, nullptr, reinterpret_cast<intptr_t>(message));
  EXPECT_EQ(dialogs_.requests.back(), "state:All clear:0:1");
  EXPECT_EQ(recorder_.Count(GAMEEVENT_DIALOG_OPENED), 0);
  EXPECT_EQ(view->AreControlsEnabled(), 0);
  Close(view, "LEVEL_CLEARED_CLASSIC_DIALOG", "BUTTON_OK");
  EXPECT_EQ(recorder_.Count(GAMEEVENT_EXIT_GAME), 1);

  // A start dialog's start button hands the setup to the play scene.
  g_startCount = 0;
  PostGameEvent(GAMEEVENT_NEW_GAME_REQUEST, nullptr);
  EXPECT_EQ(dialogs_.requests.back(), "classic");
  Close(view, "CLASSIC_DIALOG", "BUTTON_START");
  EXPECT_EQ(g_startCount, 1);
  EXPECT_EQ(g_started.layoutName, "TRADITIONAL");

  // An unknown dialog name closes as DialogClosed.
  recorder_.types.clear();
  view->SetControlsVisible(1);
  Click(view, GAMEBUTTON_SETTINGS);
  EXPECT_EQ(recorder_.Count(GAMEEVENT_DIALOG_OPENED), 1);
  Close(view, "SETTINGS_DIALOG", "BUTTON_OK");
  EXPECT_EQ(recorder_.Count(GAMEEVENT_DIALOG_CLOSED), 1);
}

TEST_F(ViewTest, ButtonsPostRequestsOnlyWhileControlsAreEnabled) {
  ClassicScreen screen(0);
  ClassicGameView* view = screen.view;
  view->SetControlsVisible(0);
  recorder_.types.clear();
  Click(view, GAMEBUTTON_HINT);
  EXPECT_TRUE(recorder_.types.empty());
  view->SetControlsVisible(1);
  Click(view, GAMEBUTTON_HINT);
  Click(view, GAMEBUTTON_UNDO);
  Click(view, GAMEBUTTON_SHUFFLE);
  Click(view, 5);
  EXPECT_EQ(recorder_.types, (std::vector<int32_t>{GAMEEVENT_HINT_REQUEST, GAMEEVENT_UNDO_REQUEST,
                                                   GAMEEVENT_SHUFFLE_REQUEST}));
  // The menu button toggles the start menu.
  StartMenu* menu = view->GetStartMenu();
  ASSERT_NE(menu, nullptr);
  EXPECT_EQ(menu->IsHidden(), 1);
  Click(view, GAMEBUTTON_MENU);
  EXPECT_EQ(menu->IsHidden(), 0);
  Click(view, GAMEBUTTON_MENU);
  EXPECT_EQ(menu->IsHidden(), 1);
}

TEST_F(ViewTest, ClassicStatusCounterButtonsAndMessages) {
  Timer& clock = *new Timer();
  clock.AddRef();
  auto* view = new ClassicGameView(clock);
  view->AddRef();
  ClassicGameInfo* info = NewClassicInfo(1);
  view->BuildGui(*info);
  auto* counter = dynamic_cast<SimpleLabel*>(FindComponentByID(view->GetStatusLayer(), GAMELABEL_COUNTER));
  ASSERT_NE(counter, nullptr);
  auto button = [&](int32_t id) { return dynamic_cast<Button*>(FindComponentByID(view->GetButtonBar(), id)); };
  ASSERT_NE(button(GAMEBUTTON_HINT), nullptr);
  struct Case {
    int32_t pairs, moves, freeTiles, left, difficulty;
    const char* text;
    int32_t undo, hint, shuffle, label;
  };
  const Case cases[] = {
      {7, 0, 10, 40, 1, "07", 0, 1, 1, 0},
      {10, 3, 10, 40, 1, "10", 1, 1, 1, 0},
      {0, 3, 1, 40, 1, "00", 1, 0, 0, 1},   // deadlock
      {0, 3, 4, 40, 1, "00", 1, 0, 0, 1},   // no pairs: shuffle keeps its state
      {0, 0, 0, 0, 1, "00", 0, 1, 1, 0},    // empty board
  };
  for (const Case& k : cases) {
    info->possiblePairs = k.pairs;
    info->moves = k.moves;
    info->freeTiles = k.freeTiles;
    info->tilesLeft = k.left;
    info->difficulty = k.difficulty;
    view->ShowBoardStatus(*info);
    EXPECT_EQ(counter->GetText(), k.text);
    EXPECT_EQ(button(GAMEBUTTON_UNDO)->IsButtonEnabled(), k.undo) << k.text;
    EXPECT_EQ(button(GAMEBUTTON_HINT)->IsButtonEnabled(), k.hint) << k.text;
    EXPECT_EQ(button(GAMEBUTTON_SHUFFLE)->IsButtonEnabled(), k.shuffle) << k.text;
    EXPECT_EQ(view->IsNoCombinationsShown(), k.label) << k.text;
  }
  info->possiblePairs = 0;
  info->freeTiles = 1;
  info->tilesLeft = 10;
  view->ShowBoardStatus(*info);
  view->ShowBoardStatus(*info);
  EXPECT_EQ(view->GetNoCombinationsLabel()->GetText(), g_content->GetString("MESSAGE_CLASSIC_DEADLOCK"));
  view->Release();

  // Hard: menu and undo only, undo right of the menu button.
  info->difficulty = 2;
  view = new ClassicGameView(clock);
  view->AddRef();
  view->BuildGui(*info);
  EXPECT_EQ(FindComponentByID(view->GetButtonBar(), GAMEBUTTON_HINT), nullptr);
  EXPECT_EQ(FindComponentByID(view->GetButtonBar(), GAMEBUTTON_SHUFFLE), nullptr);
  auto* undo = dynamic_cast<Button*>(FindComponentByID(view->GetButtonBar(), GAMEBUTTON_UNDO));
  ASSERT_NE(undo, nullptr);
  EXPECT_EQ(view->GetButtonBar()->GetChildCount(), 2u);
  view->Release();
  delete info;
  clock.Release();
}

TEST_F(ViewTest, ArcadeStatusScoreAndPopups) {
  CountdownTimer& countdown = *new CountdownTimer();
  countdown.AddRef();
  auto* view = new ArcadeGameView(countdown);
  view->AddRef();
  ArcadeGameInfo info;
  info.difficulty = 2;
  view->BuildGui(info);
  view->SetBoardView(board_);
  EXPECT_EQ(FindComponentByName(view, "HINT_BUTTON"), nullptr);
  EXPECT_NE(FindComponentByName(view, "SHUFFLE_BUTTON"), nullptr);
  EXPECT_TRUE(view->SetButtonEnabled("SHUFFLE_BUTTON", 0));
  EXPECT_FALSE(view->SetButtonEnabled("HINT_BUTTON", 0));
  info.possiblePairs = 7;
  info.levelIndex = 0;
  info.tilesLeft = 20;
  view->ShowBoardStatus(info);
  auto* counter = dynamic_cast<SimpleLabel*>(FindComponentByID(view->GetStatusLayer(), GAMELABEL_COUNTER));
  auto* level = dynamic_cast<SimpleLabel*>(FindComponentByID(view->GetStatusLayer(), GAMELABEL_LEVEL));
  EXPECT_EQ(counter->GetText(), "7");
  EXPECT_EQ(level->GetText(), "1");
  view->ShowScore(120);
  auto* score = dynamic_cast<IntegerLabel*>(FindComponentByID(view->GetStatusLayer(), GAMELABEL_SCORE));
  EXPECT_EQ(score->GetValue(), 120);
  // One pair with combo 2: two points pop-ups and one combo pop-up.
  Tile* a = layout_->GetTileAt(0, 0, 0);
  Tile* b = layout_->GetTileAt(2, 0, 0);
  view->ShowPointsPopup(a, 20);
  view->ShowPointsPopup(b, 20);
  view->ShowComboPopup(40, 1);
  EXPECT_EQ(view->GetEffectLayer()->GetChildCount(), 2u);
  view->ShowComboPopup(40, 2);
  EXPECT_EQ(view->GetEffectLayer()->GetChildCount(), 3u);
  // The pop-ups climb 70 pixels at 60 per second and go with their effects.
  Run(view, 13, 100);
  EXPECT_EQ(view->GetEffectLayer()->GetChildCount(), 0u);
  // No pairs with tiles left: the message; an empty board hides it.
  info.possiblePairs = 0;
  view->ShowBoardStatus(info);
  EXPECT_EQ(view->IsNoCombinationsShown(), 1);
  info.tilesLeft = 0;
  view->ShowBoardStatus(info);
  EXPECT_EQ(view->IsNoCombinationsShown(), 0);
  // The Arcade screen has no clock: StatusChanged does nothing.
  PostGameEvent(GAMEEVENT_STATUS_CHANGED, nullptr);
  view->Release();
  countdown.Release();
}

// The game menu's entries stand below their offset, which may be as large as
// an integer property can be: their place does not overflow (the sanitizer
// build checks).
TEST_F(ViewTest, AGameMenuOffsetAtTheEndOfItsRangeDoesNotOverflow) {
  std::string text = ContentProperties();
  const std::string from = "\"INT_STARTMENU_BUTTONS_OFFSET_Y\">18<";
  const size_t at = text.find(from);
  ASSERT_NE(at, std::string::npos);
  text.replace(at, from.size(), "\"INT_STARTMENU_BUTTONS_OFFSET_Y\">2147483647<");
  auto* extreme = new PropertyManager(nullptr);
  extreme->AddRef();
  ASSERT_TRUE(extreme->ParseProperties(text));
  SetViewProperties(extreme);
  CountdownTimer& countdown = *new CountdownTimer();
  countdown.AddRef();
  auto* view = new ArcadeGameView(countdown);
  view->AddRef();
  view->BuildGui(ArcadeGameInfo());
  Run(view, 3);
  view->Release();
  countdown.Release();
  SetViewProperties(g_content);
  extreme->Release();
}

TEST_F(ViewTest, TileEffectsRunOutAndRemoveThemselves) {
  ClassicScreen screen(1);
  ClassicGameView* view = screen.view;
  view->SetBoardView(board_);
  Run(view, 1);
  Tile* a = layout_->GetTileAt(0, 0, 0);
  Tile* b = layout_->GetTileAt(2, 0, 0);
  // Cursor: the same tile twice keeps one layer; another fades the old one out.
  view->ShowTileCursor(a, 1);
  view->ShowTileCursor(a, 1);
  ASSERT_EQ(view->GetCursorLayer()->GetChildCount(), 1u);
  auto* first = static_cast<GameLayer*>(view->GetCursorLayer()->GetChildAt(0));
  EXPECT_EQ(first->GetMode(), LAYERMODE_FADE_IN);
  view->ShowTileCursor(b, 0);
  EXPECT_EQ(view->GetCursorLayer()->GetChildCount(), 2u);
  EXPECT_EQ(first->GetMode(), LAYERMODE_FADE_OUT);
  view->ShowTileCursor(nullptr, 1);
  Run(view, 20);
  EXPECT_EQ(view->GetCursorLayer()->GetChildCount(), 0u);
  // Hints pulse with the view and end on request.
  view->AddHintTile(a);
  view->AddHintTile(b);
  Run(view, 3);
  auto* hint = static_cast<GameLayer*>(view->GetHintLayer()->GetChildAt(0));
  EXPECT_GE(hint->GetIntensity(), 0.6f);
  EXPECT_LE(hint->GetIntensity(), 1.2f);
  view->RemoveHintTile(a);
  Run(view, 1);
  EXPECT_EQ(view->GetHintLayer()->GetChildCount(), 1u);
  // A removal with flash and dust: fade, flash and two particles, all gone in time.
  board_->SetChanged(0);
  view->ShowTileRemoval(b, 1, 1);
  EXPECT_TRUE(board_->IsRepaintPending());
  EXPECT_EQ(view->GetEffectLayer()->GetChildCount(), 1u);
  EXPECT_EQ(view->GetParticleLayer()->GetChildCount(), 3u);
  Run(view, 12, 100);
  EXPECT_EQ(view->GetEffectLayer()->GetChildCount(), 0u);
  EXPECT_EQ(view->GetParticleLayer()->GetChildCount(), 0u);
  view->ShowTileRemoval(nullptr, 1, 1);
}

TEST_F(ViewTest, EffectLayersFollowTheirCurves) {
  // FadeLayer: never above 200; fading out starts from where it is.
  auto* cursor = new FadeLayer(nullptr, 4, 4);
  cursor->AddRef();
  EXPECT_EQ(cursor->GetAlpha(), 0);
  cursor->Update(target_, Frame(100));
  EXPECT_EQ(cursor->GetAlpha(), static_cast<uint8_t>(static_cast<int32_t>(0.3f * 200.0f)));
  cursor->SetMode(LAYERMODE_FADE_OUT);
  cursor->Update(target_, Frame(50));
  EXPECT_NEAR(cursor->GetIntensity(), 0.1f, 1e-5);
  cursor->SetMode(LAYERMODE_FADE_IN);
  for (int i = 0; i < 10; ++i) cursor->Update(target_, Frame(100));
  EXPECT_EQ(cursor->GetAlpha(), 200);
  cursor->Release();
  // FadeOutLayer at 2.5 per second: obsolete after 0.4 s; one long frame ends it.
  auto* fade = new FadeOutLayer(nullptr, 4, 4, 2.5f);
  fade->AddRef();
  for (int i = 0; i < 3; ++i) fade->Update(target_, Frame(100));
  EXPECT_EQ(fade->IsObsolete(), 0);
  fade->Update(target_, Frame(100));
  EXPECT_EQ(fade->IsObsolete(), 1);
  fade->Release();
  fade = new FadeOutLayer(nullptr, 4, 4, 2.5f);
  fade->AddRef();
  fade->Update(target_, Frame(1000));
  EXPECT_EQ(fade->IsObsolete(), 1);
  EXPECT_EQ(fade->GetAlpha(), 0);
  fade->Release();
  // Dust starts at 0.6, not 1.0.
  auto* dust = new DustParticle(0xFFFFFF);
  dust->AddRef();
  dust->Draw(target_, Frame(0));
  EXPECT_FLOAT_EQ(dust->GetAlpha(), 0.6f);
  EXPECT_GE(dust->GetFadeSpeed(), 0.63f - 1e-6f);
  EXPECT_LE(dust->GetFadeSpeed(), 0.7f + 1e-6f);
  dust->Release();
  // Dust is its whole mask drawn in its colour at its truncated position.
  {
    ResourceManager manager;
    Mask* shape = new Mask(2, 2);
    shape->Fill(255);
    manager.Masks().Insert("MASK_DUST", shape);
    Fill(target_, 300, 200, 4, 4, 0);
    auto* speck = new DustParticle(0xFFFFFF);
    speck->AddRef();
    speck->SetPosition(301.7f, 200.2f);
    speck->Draw(target_, Frame(0));
    for (int y = 200; y < 204; ++y)
      for (int x = 300; x < 304; ++x)
        EXPECT_EQ(PixelAt(target_, x, y) != 0, x >= 301 && x <= 302 && y <= 201) << x << "," << y;
    speck->Release();
  }
  // TintLayer: intensity 0.6 darkens what lies under it.
  Fill(target_, 100, 100, 4, 4, 0xC0C0C0);
  auto* tint = new TintLayer(nullptr, 4, 4);
  tint->AddRef();
  tint->GetMask()->Fill(255);
  tint->SetPosition(100.0f, 100.0f);
  tint->SetIntensity(0.6f);
  tint->Draw(target_, Frame(17));
  const uint32_t shaded = PixelAt(target_, 101, 101);
  EXPECT_LT((shaded >> 16) & 0xFF, 0xC0u);
  tint->Release();
  // IsAt holds only for the exact cell.
  auto* layer = new TintLayer(nullptr, 2, 2);
  layer->AddRef();
  layer->SetTile(layout_->GetTileAt(2, 0, 0));
  EXPECT_EQ(layer->IsAt(2, 0, 0), 1);
  EXPECT_EQ(layer->IsAt(3, 0, 0), 0);
  layer->Release();
}

TEST_F(ViewTest, StartMenuSlidesAndClosesOnOutsideClicks) {
  std::vector<std::string> sounds;
  static std::vector<std::string>* heard = nullptr;
  heard = &sounds;
  SetViewSoundHook([](const std::string& name) { heard->push_back(name); });
  auto* menuButton = new Button(nullptr, 0, 0, 40, 20, 0);
  menuButton->AddRef();
  menuButton->SetBounds(500.0f, 450.0f, 40, 20);
  auto* menu = new StartMenu(menuButton);
  menu->AddRef();
  auto* first = new Button(nullptr, 0, 0, 50, 30, 0);
  auto* second = new Button(nullptr, 0, 0, 50, 30, 0);
  first->SetSize(50, 30);
  second->SetSize(50, 30);
  menu->SetCursor(12.0f, 40.0f, 0.0f, 0.0f);
  menu->AddButton(first);
  EXPECT_EQ(first->GetX(), 12.0f);
  EXPECT_EQ(first->GetY(), 40.0f);
  menu->SetCursor(menu->GetCursorX(), menu->GetCursorY() + 45.0f, 0.0f, 0.0f);
  menu->AddButton(second);
  EXPECT_EQ(second->GetX(), 12.0f);
  EXPECT_EQ(second->GetY(), 40.0f + 45.0f - 20.0f);
  menu->FitComponents();
  menu->SetX(100.0f);
  menu->Hide(0);
  EXPECT_EQ(menu->GetY(), static_cast<float>(-menu->GetHeight()));
  EXPECT_TRUE(sounds.empty());
  menu->OnLeftButtonDown(5, 5, 0, 0);  // hidden: nothing
  EXPECT_TRUE(sounds.empty());
  menu->Show(1);
  EXPECT_EQ(sounds.back(), "SOUND_MENU_INTO_SCREEN");
  const int32_t offsetY = g_content->GetInteger("INT_STARTMENU_OFFSET_Y");
  for (int i = 0; i < 60; ++i) menu->Update(target_, Frame(17));
  EXPECT_EQ(menu->GetY(), static_cast<float>(offsetY));
  menu->OnLeftButtonDown(505, 455, 0, 0);  // on the menu button: left to the button
  EXPECT_EQ(menu->IsHidden(), 0);
  menu->OnLeftButtonDown(110, offsetY + 5, 0, 0);  // inside the panel
  EXPECT_EQ(menu->IsHidden(), 0);
  menu->OnLeftButtonDown(5, 470, 0, 0);  // outside
  EXPECT_EQ(menu->IsHidden(), 1);
  EXPECT_EQ(sounds.back(), "SOUND_MENU_OFF_SCREEN");
  SetViewSoundHook(nullptr);
  menu->Release();
  menuButton->Release();
}

TEST_F(ViewTest, ClockHandsFollowTheTimerOneSecondPerStep) {
  // Hands: a 5 x 3 grid of 6 x 6 frames; frame k is filled with grey k.
  Graphic* minutes = MakeGraphic(30, 18, 0, true);
  Graphic* seconds = MakeGraphic(30, 18, 0, true);
  for (int k = 0; k < 15; ++k) {
    Fill(seconds, (k % 5) * 6, (k / 5) * 6, 6, 6, 0x010101u * static_cast<uint32_t>(10 + k));
  }
  Timer& timer = *new Timer();
  timer.AddRef();
  auto* clock = new ClockView(&timer, minutes, seconds, 50, 60, 5, 3);
  clock->AddRef();
  EXPECT_EQ(clock->GetWidth(), 6);
  EXPECT_EQ(clock->GetHeight(), 6);
  timer.SetMilliseconds(45000);
  clock->Update(target_, Frame(17));
  EXPECT_EQ(clock->GetShownSeconds(), 1);
  for (int i = 0; i < 43; ++i) clock->Update(target_, Frame(17));
  EXPECT_EQ(clock->GetShownSeconds(), 44);
  clock->Update(target_, Frame(17));
  EXPECT_EQ(clock->GetShownTime(), 45000);
  clock->Update(target_, Frame(17));
  EXPECT_EQ(clock->GetShownTime(), 45000);
  // 45 seconds: frame 0 a quarter turn on; 44: frame 14 turned by 180 degrees.
  clock->Draw(target_, Frame(17));
  EXPECT_EQ(clock->GetRenderedSeconds(), 45);
  EXPECT_EQ(PixelAt(target_, 53, 63), 0x0A0A0Au);
  timer.SetMilliseconds(44000);
  clock->SyncToTimer();
  clock->Draw(target_, Frame(17));
  EXPECT_EQ(PixelAt(target_, 53, 63), 0x181818u);
  // 61:30 shows 1 minute and 30 seconds; the tooltip switches to hours.
  timer.SetMilliseconds(61 * 60000 + 30000);
  clock->SyncToTimer();
  EXPECT_EQ(clock->GetShownMinutes(), 1);
  EXPECT_EQ(clock->GetShownSeconds(), 30);
  EXPECT_EQ(clock->GetTooltipText(), "1:01:30");
  timer.SetMilliseconds(3599999);
  EXPECT_EQ(clock->GetTooltipText(), "59:59");
  // Penalty sweep backwards never goes below the target; negative interval freezes.
  clock->SetStepInterval(-1);
  clock->Update(target_, Frame(17));
  clock->Update(target_, Frame(17));
  const int32_t frozen = clock->GetShownTime();
  clock->Update(target_, Frame(17));
  EXPECT_EQ(clock->GetShownTime(), frozen);
  clock->Release();
  timer.Release();
  minutes->Release();
  seconds->Release();
}

TEST_F(ViewTest, QuarterTurnsMoveEveryPixelWhereTheyBelong) {
  Mask* source = MakeMask(3, 3, 0);
  uint8_t* s = source->GetBytes();
  for (int i = 0; i < 9; ++i) s[i] = static_cast<uint8_t>(i + 1);
  // 1 2 3 / 4 5 6 / 7 8 9
  const char* expected[4] = {"123456789", "741852963", "987654321", "369258147"};
  for (int q = 0; q < 4; ++q) {
    Mask* dest = MakeMask(3, 3, 0);
    blitQuarterTurn(source, 0, 0, 3, 3, dest, 0, 0, q);
    std::string got;
    for (int i = 0; i < 9; ++i) got += static_cast<char>('0' + dest->GetBytes()[i]);
    EXPECT_EQ(got, expected[q]) << q;
    dest->Release();
  }
  // A block that does not fit copies nothing.
  Mask* small = MakeMask(2, 2, 0);
  blitQuarterTurn(source, 0, 0, 3, 3, small, 0, 0, 0);
  EXPECT_EQ(small->GetBytes()[0], 0);
  small->Release();
  source->Release();
}

TEST_F(ViewTest, TimerBarGlidesTowardTheRemainingFraction) {
  CountdownTimer& countdown = *new CountdownTimer();
  countdown.AddRef();
  countdown.SetMilliseconds(60000);
  Graphic* image = MakeGraphic(10, 100, 0x00FF00, false);
  auto* bar = new TimerBar(&countdown, image, 20, 30);
  bar->AddRef();
  EXPECT_EQ(bar->GetHeight(), 100);
  // Fills from empty in one second at speed 1.0.
  Run(bar, 30);
  EXPECT_GT(bar->GetShownFraction(), 0.4f);
  EXPECT_LT(bar->GetShownFraction(), 0.6f);
  Run(bar, 40);
  EXPECT_FLOAT_EQ(bar->GetShownFraction(), 1.0f);
  EXPECT_EQ(bar->GetVisibleRows(), 100);
  // A quarter left: the bar shrinks from the top.
  countdown.SetRemaining(15000);
  Run(bar, 60);
  EXPECT_FLOAT_EQ(bar->GetShownFraction(), 0.25f);
  Fill(target_, 20, 30, 10, 100, 0x102030);
  bar->Draw(target_, Frame(0));
  EXPECT_EQ(PixelAt(target_, 25, 30 + 74), 0x102030u);
  EXPECT_EQ(PixelAt(target_, 25, 30 + 75), 0x00FF00u);
  // Bonus from 0.25 to 0.75 at 60 frames per second: 30 frames of growth.
  countdown.SetRemaining(45000);
  int frames = 0;
  while (bar->GetShownFraction() < 0.75f && frames < 100) {
    Run(bar, 1, 1000 / 60);
    ++frames;
  }
  EXPECT_NEAR(frames, 30, 2);
  // Nothing left: the bar empties and draws no rows.
  countdown.SetRemaining(0);
  Run(bar, 70);
  EXPECT_EQ(bar->GetVisibleRows(), 0);
  bar->Release();
  image->Release();
  countdown.Release();
}

TEST_F(ViewTest, LabelsDropInAndLeave) {
  ClassicScreen screen(1);
  ClassicGameView* view = screen.view;
  view->ShowNoCombinationsLabel("first");
  view->ShowNoCombinationsLabel("second");
  EXPECT_EQ(view->GetNoCombinationsLabel()->GetText(), "first");
  view->HideNoCombinationsLabel();
  view->HideNoCombinationsLabel();
  EXPECT_EQ(view->IsNoCombinationsShown(), 0);
  EXPECT_EQ(view->GetNoCombinationsLabel()->GetParent(), view->GetLabelLayer());
  view->ShowStartLabel("Get ready");
  ASSERT_NE(FindComponentByName(view->GetLabelLayer(), "STARTLABEL"), nullptr);
  view->HideStartLabel();
  Run(view, 40, 100);
  EXPECT_EQ(FindComponentByName(view->GetLabelLayer(), "STARTLABEL"), nullptr);
  view->HideStartLabel();  // none left: nothing
}

// The dialog base: the nine-piece frame (tiling, shifted right-hand pieces,
// opaque centre without a mask), the answer, the closing buttons, the show
// and hide slides and their events, the custom components baked into the
// frame, and the message dialogs driven by their scripts.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <functional>

#include "DialogCapture.h"
#include "DialogFixtures.h"
#include "engine/display/BlitDispatch.h"
#include "engine/display/Fills.h"
#include "engine/display/Graphic.h"
#include "engine/display/PixelFormat.h"
#include "engine/display/Restorable.h"
#include "engine/display/Surface.h"
#include "engine/gui/Button.h"
#include "engine/gui/SimpleLabel.h"
#include "engine/resources/PropertyManager.h"
#include "engine/resources/ResourceManager.h"
#include "game/board/BoardView.h"
#include "game/dialogs/ErrorDialog.h"
#include "game/dialogs/GameStateDialog.h"
#include "game/dialogs/QuestionDialog.h"
#include "game/dialogs/QuitDialog.h"
#include "game/dialogs/YesNoCancelDialog.h"

using namespace dialog_test;

namespace {

Graphic* Piece(int32_t w, int32_t h, uint32_t color, bool withMask) {
  auto* g = new Graphic();
  g->AddRef();
  g->CreateSurface(GetActiveDirectDraw(), SurfaceDescription(static_cast<uint32_t>(w), static_cast<uint32_t>(h),
                                                             PixelFormat(), kPlacementSystem));
  FillRect(*g->GetSurface(), 0, 0, w, h, color);
  if (withMask) {
    auto* m = new Mask(static_cast<uint32_t>(w), static_cast<uint32_t>(h));
    m->Fill(255);
    m->GetBytes()[0] = 0;  // one transparent corner pixel
    g->SetMask(m);
    g->GetBlitOptions()->flags = kBlitMaskAlpha;
  }
  return g;
}

uint32_t PixelAt(Graphic* g, int32_t x, int32_t y) {
  Bitmap* b = g->GetSurface();
  b->Lock();
  const SurfaceDescription& d = b->GetDescription();
  uint32_t v = reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(b->GetBits()) + y * d.pitch)[x];
  b->Unlock();
  return PixelToColor(d.pixelFormat, v) & 0xFFFFFFu;
}

uint8_t MaskAt(Graphic* g, int32_t x, int32_t y) {
  Mask* m = g->GetMask();
  return m->GetBytes()[y * static_cast<int32_t>(m->GetWidth()) + x];
}

// A dialog that runs a script file in place of a script resource.
class FileDialog : public Dialog {
 public:
  explicit FileDialog(const std::string& source) {
    path_ = "/tmp/tilvaran-dialog-" + std::to_string(getpid()) + ".lua";
    std::ofstream(path_) << source;
    RunDialogScript(path_);
    std::remove(path_.c_str());
  }
  void ExecuteScript(std::string name, int32_t, int32_t stack) override { ExecuteScriptFile(name, 0, stack); }

 private:
  std::string path_;
};

const char* kButtonsScript =
    "SetName('TEST_DIALOG') SetSize('TEST_DIALOG', 224, 160) SetPosition('TEST_DIALOG', 200, 100)\n"
    "SetCursorPosition(20, 20) CreateButton('BUTTON_OTHER', 'IMAGE_BUTTON_OK', POS_CURSOR)\n"
    "SetCursorPosition(20, 70) CreateToggleButton('TOGGLE_X', 'IMAGE_TOGGLE_EASY', POS_CURSOR)\n"
    "SetCursorPosition(20, 110) CreateButton('BUTTON_YES', 'IMAGE_BUTTON_YES', POS_CURSOR)\n"
    "SetCursorPosition(120, 20) CreateCustomComponent('LINE', 8, POS_CURSOR)\n"
    "SetCursorPosition(120, 60) CreateCustomComponent('NOTHING', 12, POS_CURSOR)\n"
    "SetCursorPosition(120, 60) CreateCustomComponent('NEGATIVE', -1, POS_CURSOR)\n";

class DialogTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!LoadContent()) GTEST_SKIP() << "no data set in the run folder";
    TakeSounds();
    stage = new Stage();
    stage->AddRef();
  }
  void TearDown() override {
    if (stage) stage->Release();
  }
  Stage* stage = nullptr;
};

TEST(DialogFrame, TilesWholeMiddleCopiesAndShiftsTheRightHandPieces) {
  if (!LoadContent()) GTEST_SKIP();
  const bool savedMmx = mmxAvailable;
  mmxAvailable = false;  // exact copies through the masks
  // Corners 4 x 4, edges and centre 3 x 3 (the centre without a mask).
  Graphic* p[9] = {Piece(4, 4, 0x100000, true), Piece(3, 4, 0x200000, true), Piece(4, 4, 0x300000, true),
                   Piece(4, 3, 0x400000, true), Piece(3, 3, 0x500000, false), Piece(4, 3, 0x600000, true),
                   Piece(4, 4, 0x700000, true), Piece(3, 4, 0x800000, true), Piece(4, 4, 0x900000, true)};
  auto* d = new Dialog(p[0], p[1], p[2], p[3], p[4], p[5], p[6], p[7], p[8]);
  d->AddRef();
  for (Graphic* g : p) g->Release();
  EXPECT_EQ(d->GetColumnWidth(0), 4);
  EXPECT_EQ(d->GetColumnWidth(1), 3);
  EXPECT_EQ(d->GetRowHeight(1), 3);

  // Inner 7 x 4: three middle copies (9 pixels), so the right column starts
  // at 4 + 9 = 13 and is clipped at the image edge 15; two middle rows.
  d->SetSize(15, 12);
  d->RenderFrame();
  Graphic* f = d->GetFrameImage();
  ASSERT_NE(f, nullptr);
  EXPECT_EQ(f->GetWidth(), 15);
  EXPECT_EQ(PixelAt(f, 1, 1), 0x100000u);
  EXPECT_EQ(PixelAt(f, 4, 1), 0x200000u);
  EXPECT_EQ(PixelAt(f, 12, 1), 0x200000u);
  EXPECT_EQ(PixelAt(f, 14, 1), 0x300000u);
  EXPECT_EQ(PixelAt(f, 5, 5), 0x500000u);
  EXPECT_EQ(MaskAt(f, 5, 5), 255) << "a centre piece without a mask is opaque";
  EXPECT_EQ(MaskAt(f, 0, 0), 0) << "the border pieces bring their masks";
  EXPECT_EQ(MaskAt(f, 1, 0), 255);
  // Rows: 4 + 2 * 3 = 10 is where the bottom row starts.
  EXPECT_EQ(PixelAt(f, 1, 11), 0x700000u);
  EXPECT_EQ(PixelAt(f, 1, 9), 0x400000u);

  // No inner width: no middle copies, the right pieces at x = lw.
  d->SetSize(6, 8);
  d->RenderFrame();
  f = d->GetFrameImage();
  ASSERT_NE(f, nullptr);
  EXPECT_EQ(f->GetWidth(), 6) << "a new size makes a new image";
  EXPECT_EQ(PixelAt(f, 4, 1), 0x300000u);
  d->Release();
  mmxAvailable = savedMmx;
}

TEST(DialogFrame, WithoutATopMiddlePieceOnlyTheChildrenDraw) {
  if (!LoadContent()) GTEST_SKIP();
  Graphic* corner = Piece(4, 4, 0x123456, true);
  auto* d = new Dialog(corner, nullptr, corner, nullptr, nullptr, nullptr, corner, nullptr, corner);
  d->AddRef();
  corner->Release();
  d->SetSize(40, 40);
  Stage stage;
  stage.AddRef();
  stage.AddChild(d);
  stage.Step();
  EXPECT_EQ(d->GetFrameImage(), nullptr);
  d->Release();
}

TEST_F(DialogTest, ButtonsSetTheAnswerAndOnlyClosingButtonsClose) {
  auto* d = new FileDialog(kButtonsScript);
  d->ShowNow();
  AttachDialog(stage, d);
  stage->Step(2);
  ASSERT_EQ(stage->log, std::vector<std::string>({"shown TEST_DIALOG"}));
  EXPECT_TRUE(d->IsInputRegistered());

  // Decorations are not children; kinds outside 0..11 make nothing.
  EXPECT_EQ(FindComponentByName(d, "LINE"), nullptr);
  ASSERT_NE(d->FindCustomComponent("LINE"), nullptr);
  EXPECT_EQ(d->GetCustomComponents().Size(), 1u);
  EXPECT_EQ(FindComponentByName(d, "NOTHING"), nullptr);

  EXPECT_TRUE(stage->Click("BUTTON_OTHER"));
  stage->Step(2);
  EXPECT_EQ(d->GetAnswer(), "BUTTON_OTHER");
  EXPECT_TRUE(stage->Click("TOGGLE_X"));
  stage->Step(2);
  EXPECT_EQ(d->GetAnswer(), "TOGGLE_X");
  EXPECT_EQ(stage->log.size(), 1u) << "neither closes the dialog";
  EXPECT_EQ(d->GetParent(), stage);

  EXPECT_TRUE(stage->Click("BUTTON_YES"));
  EXPECT_EQ(d->GetClosing(), 2);
  // A second click while it leaves reports nothing twice.
  stage->Click("BUTTON_YES");
  stage->Step(3);
  EXPECT_EQ(stage->log, std::vector<std::string>({"shown TEST_DIALOG", "closed TEST_DIALOG BUTTON_YES"}));
  EXPECT_FALSE(d->IsInputRegistered());
  EXPECT_EQ(d->GetParent(), nullptr) << "the parent removed the closed dialog";
  EXPECT_EQ(d->GetX(), 200.0f) << "shown at once, it leaves without moving";
}

TEST_F(DialogTest, AnimatedShowSlidesInFromTheRightAndOutAgain) {
  auto* d = new FileDialog(kButtonsScript);
  d->Show(0);
  EXPECT_EQ(d->GetX(), 640.0f);
  AttachDialog(stage, d);
  stage->Step(1);
  EXPECT_LT(d->GetX(), 640.0f);
  EXPECT_GT(d->GetX(), 200.0f);
  EXPECT_FALSE(d->IsInputRegistered()) << "no input while it appears";
  stage->Settle();
  EXPECT_EQ(d->GetX(), 200.0f);
  EXPECT_EQ(d->GetY(), 100.0f);
  EXPECT_TRUE(d->IsInputRegistered());
  stage->Click("BUTTON_YES");
  stage->Step(3);
  EXPECT_GT(d->GetX(), 200.0f);
  EXPECT_EQ(d->GetY(), 100.0f);
  stage->Settle();
  ASSERT_EQ(stage->log.size(), 2u);
  EXPECT_EQ(stage->closed.at(0)->GetX(), 640.0f);
}

TEST_F(DialogTest, ModeOneDropsFromAboveAndLeavesUpwards) {
  auto* d = new FileDialog(kButtonsScript);
  d->Show(1);
  EXPECT_EQ(d->GetY(), -160.0f);
  AttachDialog(stage, d);
  stage->Settle();
  EXPECT_EQ(d->GetY(), 100.0f);
  EXPECT_EQ(d->GetShowMode(), 1);
  stage->Click("BUTTON_YES");
  stage->Settle();
  ASSERT_EQ(stage->closed.size(), 1u);
  EXPECT_EQ(stage->closed[0]->GetY(), -160.0f);
  EXPECT_EQ(stage->closed[0]->GetX(), 200.0f);
}

TEST_F(DialogTest, ASubclassClosingReportsTheLastButtonOrNothing) {
  auto* d = new FileDialog(kButtonsScript);
  d->ShowNow();
  AttachDialog(stage, d);
  stage->Step(2);
  d->Close();
  stage->Step(2);
  EXPECT_EQ(stage->log.back(), "closed TEST_DIALOG ");
}

TEST_F(DialogTest, DecorationsAreBakedIntoTheFrame) {
  auto* d = new FileDialog(kButtonsScript);
  d->ShowNow();
  AttachDialog(stage, d);
  stage->Step(1);
  Graphic* frame = d->GetFrameImage();
  ASSERT_NE(frame, nullptr);
  EXPECT_EQ(frame->GetWidth(), 224);
  EXPECT_EQ(frame->GetHeight(), 160);
  auto* line = dynamic_cast<Container*>(d->FindCustomComponent("LINE"));
  ASSERT_NE(line, nullptr);
  EXPECT_EQ(line->IsRelative(), 0);
  EXPECT_EQ(line->GetX(), 120.0f);
  // The line's picture is in the frame image where the script put it.
  Graphic* picture = GetImage("IMAGE_VERTLINE_SMALL");
  ASSERT_NE(picture, nullptr);
  int32_t differs = 0;
  for (int32_t y = 0; y < 8; ++y) differs += PixelAt(frame, 120 + picture->GetWidth() / 2, 20 + y) !=
                                            PixelAt(frame, 110, 20 + y);
  EXPECT_GT(differs, 0);
}

TEST_F(DialogTest, EveryCustomKindOfTheFactory) {
  auto* d = new Dialog();
  d->AddRef();
  for (int32_t kind = 0; kind <= 11; ++kind) {
    Container* c = d->CreateCustomComponent(kind, 0);
    ASSERT_NE(c, nullptr) << kind;
    if (kind == 4 || kind == 5) {
      EXPECT_NE(dynamic_cast<BoardView*>(c), nullptr) << kind;
    } else {
      EXPECT_GT(c->GetWidth(), 0) << kind;
    }
  }
  EXPECT_EQ(d->CreateCustomComponent(12, 0), nullptr);
  EXPECT_EQ(d->CreateCustomComponent(-5, 0), nullptr);
  EXPECT_EQ(d->GetCustomComponents().Size(), 12u);
  d->Release();
}

// Each message dialog runs its script, shows the message and reports the
// button that closed it.
TEST_F(DialogTest, MessageDialogsAnswerWithTheirClosingButton) {
  struct Case {
    std::function<Dialog*()> make;
    const char* name;
    const char* button;
  };
  const std::vector<Case> cases = {
      {[] { return new ErrorDialog("Bad name", 0); }, "ERROR_DIALOG", "BUTTON_OK"},
      {[] { return new QuestionDialog("Resume?", 1, 1); }, "RESUME_DIALOG", "BUTTON_YES"},
      {[] { return new QuestionDialog("Restart?", 2, 1); }, "RESTART_DIALOG", "BUTTON_NO"},
      {[] { return new QuestionDialog("Restart?", 0, 0); }, "RESTART_DIALOG", "BUTTON_YES"},
      {[] { return new QuestionDialog("Restart?", 7, 0); }, "RESTART_DIALOG", "BUTTON_YES"},
      {[] { return new QuestionDialog("Clear?", 3, 0); }, "CLEAR_DIALOG", "BUTTON_YES"},
      {[] { return new QuitDialog("Quit?", 1); }, "QUIT_DIALOG", "BUTTON_YES"},
      {[] { return new YesNoCancelDialog("Stop?", 1); }, "YESNOCANCEL_DIALOG", "BUTTON_CANCEL"},
      {[] { return new YesNoCancelDialog("Stop?", 0); }, "YESNOCANCEL_DIALOG", "BUTTON_NO"},
      {[] { return new GameStateDialog("Level cleared", 0, 1); }, "GAMESTATE_DIALOG", "BUTTON_OK"},
      {[] { return new GameStateDialog("Paused", 2, 0); }, "GAMESTATE_DIALOG", "BUTTON_OK"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Stage s;
    s.AddRef();
    Dialog* d = c.make();
    AttachDialog(&s, d);
    s.Settle();
    ASSERT_EQ(s.log, std::vector<std::string>({std::string("shown ") + c.name}));
    dialog_capture::KeepCapture(s.target, std::string("message_") + c.name + "_" + c.button);
    auto* message = dynamic_cast<MessageDialog*>(d);
    ASSERT_NE(message, nullptr);
    auto* label = dynamic_cast<SimpleLabel*>(FindComponentByName(d, "MESSAGE_LABEL"));
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->GetText(), message->GetMessage());
    EXPECT_EQ(message->GetCustomString(""), message->GetMessage());
    ASSERT_TRUE(s.Click(c.button));
    s.Settle();
    EXPECT_EQ(s.log.back(), std::string("closed ") + c.name + " " + c.button);
  }
}

}  // namespace

namespace {

TEST_F(DialogTest, ARestoreComposesTheFrameAgain) {
  auto* d = new FileDialog(kButtonsScript);
  d->ShowNow();
  AttachDialog(stage, d);
  stage->Step(1);
  Graphic* frame = d->GetFrameImage();
  ASSERT_NE(frame, nullptr);
  const uint32_t before = PixelAt(frame, 100, 60);
  FillRect(*frame->GetSurface(), 0, 0, 224, 160, 0x00FF00);
  AdvanceFallbackFrame();
  d->Restore();
  EXPECT_TRUE(d->IsChanged());
  stage->Step(1);
  EXPECT_EQ(d->GetFrameImage(), frame) << "the same size keeps the image";
  EXPECT_EQ(PixelAt(frame, 100, 60), before);
}

TEST_F(DialogTest, LabelTextAndColourByName) {
  auto* d = new ErrorDialog("first", 0);
  AttachDialog(stage, d);
  d->SetLabelText("MESSAGE_LABEL", "second", 2);
  d->SetLabelColor("MESSAGE_LABEL", 0x123456);
  auto* label = dynamic_cast<SimpleLabel*>(FindComponentByName(d, "MESSAGE_LABEL"));
  ASSERT_NE(label, nullptr);
  EXPECT_EQ(label->GetText(), "second");
  EXPECT_EQ(label->GetAlignH(), 2);
  EXPECT_EQ(label->GetFontColor() & 0xFFFFFFu, 0x123456u);
  d->SetLabelText("NO_SUCH_LABEL", "x", 0);
  d->SetLabelColor("BUTTON_OK", 0x111111);  // not a label: nothing happens
  stage->Step(1);
}

}  // namespace

// ArcadeGameView and TimerBar: the Arcade screen, its refresh and pop-ups,
// and the time bar.
#include "game/views/ArcadeGameView.h"

#include <algorithm>

#include "engine/app/FrameInfo.h"
#include "engine/base/StringUtils.h"
#include "engine/base/Truncate.h"
#include "engine/display/BlitDispatch.h"
#include "engine/display/Graphic.h"
#include "engine/gui/BoxLabel.h"
#include "engine/gui/Button.h"
#include "engine/gui/Effect.h"
#include "engine/gui/InputContainer.h"
#include "engine/gui/ScreenChanges.h"
#include "engine/gui/SimpleLabel.h"
#include "engine/gui/Tooltip.h"
#include "engine/resources/PropertyManager.h"
#include "engine/resources/ResourceManager.h"
#include "game/board/BoardView.h"
#include "game/persist/GameInfo.h"
#include "game/play/Game.h"
#include "game/play/Timer.h"
#include "game/views/GameEffects.h"
#include "game/views/StartMenu.h"
#include "game/views/ViewSupport.h"

TimerBar::TimerBar(CountdownTimer* countdown, Graphic* image, int32_t x, int32_t y)
    : Container(static_cast<float>(x), static_cast<float>(y), 0, 0),
      countdown_(countdown),
      image_(image) {
  if (image_ != nullptr) image_->AddRef();
  const bool has = image_ != nullptr && image_->GetSurface() != nullptr;
  SetSize(has ? image_->GetWidth() : 0, has ? image_->GetHeight() : 0);
}

TimerBar::~TimerBar() {
  if (image_ != nullptr) image_->Release();
}

float TimerBar::Fraction() const {
  if (countdown_ == nullptr) return 0.0f;
  const auto remaining = static_cast<uint32_t>(countdown_->GetMilliseconds());
  const auto start = static_cast<uint32_t>(countdown_->GetStartValue());
  // A countdown without a start value shows an empty bar.
  return start != 0 ? static_cast<float>(remaining) / static_cast<float>(start) : 0.0f;
}

Rect TimerBar::DrawnRect() const {
  if (image_ == nullptr || image_->GetSurface() == nullptr || visible_ <= 0) return Rect();
  const int32_t x = GetScreenX();
  const int32_t y = GetScreenY();
  return RectIntersection(Rect(x, y, image_->GetWidth(), image_->GetHeight()),
                          Rect(x, y + GetHeight() - visible_, GetWidth(), visible_));
}

bool TimerBar::GetAppearance(Appearance& out) const {
  out.area = DrawnRect();
  out.Add(image_);
  out.Add(out.area);
  return true;
}

void TimerBar::UpdateSelf(Graphic*, const FrameInfo& frameInfo) {
  const float fraction = Fraction();
  const float step = speed_ * frameInfo.timeStep;
  if (shown_ < fraction) {
    shown_ += step;
    if (shown_ > fraction) shown_ = fraction;
  } else if (shown_ > fraction) {
    shown_ -= step;
    if (shown_ < fraction) shown_ = fraction;
  }
  visible_ = TruncateToInt(static_cast<float>(GetHeight()) * shown_);
}

void TimerBar::DrawSelf(Graphic* target, const FrameInfo&) {
  const Rect drawn = DrawnRect();
  if (target == nullptr || IsEmptyRect(drawn)) return;
  BlitImageClippedWhole(*image_, *target, GetScreenX(), GetScreenY(), drawn);
}

void TimerBar::RestoreSelf() {
  if (image_ != nullptr) image_->CheckRestore();
}

namespace {

SimpleLabel* MakeArcadeLabel(SimpleLabel* label, const std::string& text, const std::string& colorKey,
                             int32_t id, const std::string& rectKey, int32_t alignH) {
  PropertyManager& p = GetViewProperties();
  label->SetFontBlitStyle(1);
  label->SetText(text);
  label->SetFontColor(static_cast<uint32_t>(p.GetInteger(colorKey)));
  label->SetID(id);
  label->SetBounds(p.GetRectangle(rectKey));
  label->SetAlignH(alignH);
  label->SetAlignV(1);
  return label;
}

}  // namespace

ArcadeGameView::ArcadeGameView(CountdownTimer& countdown)
    : GameView(1, countdown), countdown_(&countdown) {}

void ArcadeGameView::BuildGui(const GameInfo& info) {
  GameView::BuildGui(info);
  PropertyManager& p = GetViewProperties();
  Component* status = NewStatusLayer();

  const Point& point = p.GetPoint("POINT_ARCADE_TIMEBAR_POSITION");
  auto* bar = new TimerBar(countdown_, GetImage("IMAGE_TIME_BAR"), point.x, point.y);
  bar->SetName("TIMER_VIEW");
  status->AddChild(bar);
  BitmapFont* font = GetFont(p.GetString("STRING_ARCADE_LABEL_LEVEL_FONT"));
  status->AddChild(MakeArcadeLabel(new SimpleLabel(font, 0, nullptr), "0", "COLOR_ARCADE_LABEL_LEVEL",
                                   GAMELABEL_COUNTER, "RECT_ARCADE_LABEL_TILES_BOUNDS", 0));
  // A continued game shows its own score and level from the first frame.
  const auto* arcade = dynamic_cast<const ArcadeGameInfo*>(&info);
  const auto score = static_cast<int32_t>(arcade != nullptr ? arcade->score : 0u);
  const int32_t level = (arcade != nullptr ? arcade->levelIndex : 0) + 1;
  status->AddChild(MakeArcadeLabel(new IntegerLabel(font, score, 25, 1, nullptr), std::to_string(score),
                                   "COLOR_ARCADE_LABEL_SCORE", GAMELABEL_SCORE,
                                   "RECT_ARCADE_LABEL_SCORE_BOUNDS", 0));
  status->AddChild(MakeArcadeLabel(new SimpleLabel(font, 0, nullptr), std::to_string(level),
                                   "COLOR_ARCADE_LABEL_LEVEL", GAMELABEL_LEVEL,
                                   "RECT_ARCADE_LABEL_LEVEL_BOUNDS", 0));
  status->AddChild(MakeArcadeLabel(new SimpleLabel(font, 0, nullptr),
                                   p.GetString("STRING_LABEL_TILES_LEFT_STATIC_2"),
                                   "COLOR_ARCADE_LABEL_LEVEL", GAMELABEL_COUNTER,
                                   "RECT_ARCADE_LABEL_TILES_STATIC_BOUNDS", 2));
  status->AddChild(MakeArcadeLabel(new SimpleLabel(font, 0, nullptr),
                                   p.GetString("STRING_LABEL_SCORE_STATIC"),
                                   "COLOR_ARCADE_LABEL_LEVEL", GAMELABEL_COUNTER,
                                   "RECT_LABEL_SCORE_STATIC_BOUNDS", 2));
  status->AddChild(MakeArcadeLabel(new SimpleLabel(font, 0, nullptr),
                                   p.GetString("STRING_LABEL_LEVEL_STATIC"),
                                   "COLOR_ARCADE_LABEL_LEVEL", GAMELABEL_COUNTER,
                                   "RECT_LABEL_LEVEL_STATIC_BOUNDS", 2));
  AddChild(status);

  std::vector<BarButton> buttons;
  if (info.difficulty == 0 || info.difficulty == 1) {
    buttons.push_back({"IMAGE_MAIN_HINT", GAMEBUTTON_HINT, "TOOLTIP_HINT_BUTTON", "HINT_BUTTON"});
  }
  buttons.push_back({"IMAGE_MAIN_SHUFFLE", GAMEBUTTON_SHUFFLE, "TOOLTIP_SHUFFLE_BUTTON", "SHUFFLE_BUTTON"});
  BuildControls(buttons, false, -10, p.GetInteger("INT_STARTMENU_ARCADE_OFFSET_Y"));
  if (GetButtonTooltips() != nullptr) AddChild(GetButtonTooltips());
}

void ArcadeGameView::ShowBoardStatus(const GameInfo& info) {
  if (auto* counter = dynamic_cast<SimpleLabel*>(FindComponentByID(GetStatusLayer(), GAMELABEL_COUNTER))) {
    counter->SetText(std::to_string(info.possiblePairs));
  }
  if (auto* level = dynamic_cast<SimpleLabel*>(FindComponentByID(GetStatusLayer(), GAMELABEL_LEVEL))) {
    const auto* arcade = dynamic_cast<const ArcadeGameInfo*>(&info);
    level->SetText(std::to_string((arcade != nullptr ? arcade->levelIndex : 0) + 1));
  }
  if (info.possiblePairs == 0 && info.tilesLeft != 0) {
    ShowNoCombinationsLabel(GetViewProperties().GetString("MESSAGE_ARCADE_NO_COMBINATIONS"));
  } else {
    HideNoCombinationsLabel();
  }
}

void ArcadeGameView::ShowScore(uint32_t score) {
  if (auto* label = dynamic_cast<IntegerLabel*>(FindComponentByID(GetStatusLayer(), GAMELABEL_SCORE))) {
    label->SetValue(static_cast<int32_t>(score), 1);
  }
}

void ArcadeGameView::ShowPointsPopup(Tile* tile, int32_t points) {
  BoardView* board = GetBoardView();
  if (tile == nullptr || board == nullptr) return;
  int32_t x = 0, y = 0, w = 0, h = 0;
  board->GetTileBounds(tile, x, y, w, h);
  const auto x0 = TruncateToInt(board->GetX() + static_cast<float>(board->GetCenterX() + x));
  const auto y0 =
      TruncateToInt(board->GetY() + static_cast<float>(board->GetCenterY() - 20 + y));
  auto* label = new FloatingLabel(GetFont("FONT_TILVARAN_20"), 0, nullptr);
  label->SetAlignH(1);
  label->SetAlignV(1);
  label->SetBounds(static_cast<float>(x0), static_cast<float>(y0), w, h);
  label->SetText(std::to_string(points));
  label->FitHeightToText();
  label->SetFontBlitStyle(1);
  label->SetFontColor(0xFFFF00);
  label->SetSpeed(0.7f);
  auto* effect = new MoveEffect(label, static_cast<float>(x0), static_cast<float>(y0 - 70), 60.0f, 0, 1);
  effect->SetRemoveTarget(1);
  GetEffectLayer()->AddChild(label);
}

void ArcadeGameView::ShowComboPopup(int32_t /*pairPoints*/, int32_t combo) {
  if (combo <= 1) return;
  PlayViewSound("SOUND_COMBO_" + std::to_string(combo));
  auto* score = dynamic_cast<Container*>(FindComponentByID(this, GAMELABEL_SCORE));
  if (score == nullptr) return;
  const int32_t sx = score->GetScreenX();
  const int32_t sy = score->GetScreenY();
  const std::string text =
      FormatGameText(GetViewProperties().GetString("MESSAGE_ARCADE_COMBO"), {std::to_string(combo)});
  auto* label = new FloatingLabel(GetFont("FONT_TILVARAN_20"), 0, nullptr);
  label->SetAlignH(1);
  label->SetAlignV(0);
  label->SetText(text);
  label->FitToText();
  // It starts above the bottom bar (the score's own row lies on it), as the
  // points climb from their tiles above it.
  const int32_t barTop = GetViewProperties().GetInteger("INT_GAME_BAR_TOP");
  const int32_t y0 = std::min(sy - label->GetHeight() / 2, ClampToInt(int64_t{barTop} - label->GetHeight()));
  label->SetPosition(static_cast<float>(sx), static_cast<float>(y0));
  label->SetFontBlitStyle(1);
  label->SetFontColor(0xFFFF00);
  label->SetSpeed(0.7f);
  auto* effect = new MoveEffect(label, static_cast<float>(sx), label->GetY() - 70.0f, 60.0f, 0, 1);
  effect->SetRemoveTarget(1);
  GetEffectLayer()->AddChild(label);
}

// Label behaviour that needs no pixels: IntegerLabel counting, PulseLabel's
// alpha, the safe number format and labels without a font.
#include "engine/gui/BoxLabel.h"

#include <gtest/gtest.h>

#include "GuiTestSupport.h"

namespace {

using gui_test::Frame;

std::vector<std::string> Count(IntegerLabel* label, int frames) {
  std::vector<std::string> shown;
  for (int i = 0; i < frames; ++i) {
    label->Update(nullptr, Frame(16));
    shown.push_back(label->GetText());
  }
  return shown;
}

TEST(IntegerLabelTest, CountsInSteps) {
  auto* label = new IntegerLabel(nullptr, 0, 3, 1, nullptr);
  label->AddRef();
  EXPECT_EQ(label->GetText(), "0");
  label->SetValue(10, 1);
  EXPECT_EQ(label->GetStep(), 3);
  EXPECT_EQ(label->GetText(), "0");
  EXPECT_EQ(Count(label, 5), (std::vector<std::string>{"3", "6", "9", "10", "10"}));

  label->SetAnimationSteps(5);
  label->SetValue(0, 0);
  label->SetValue(2, 1);
  EXPECT_EQ(Count(label, 2), (std::vector<std::string>{"1", "2"}));

  label->SetAnimationSteps(4);
  label->SetValue(10, 0);
  label->SetValue(0, 1);
  EXPECT_EQ(label->GetStep(), -2);
  EXPECT_EQ(Count(label, 5), (std::vector<std::string>{"8", "6", "4", "2", "0"}));
  label->Release();
}

TEST(IntegerLabelTest, WithoutAnimationOrStepsTheValueShowsAtOnce) {
  auto* label = new IntegerLabel(nullptr, 0, 3, 0, nullptr);
  label->AddRef();
  label->SetValue(5, 1);
  EXPECT_EQ(label->GetText(), "5");
  label->SetAnimateValue(1);
  label->SetAnimationSteps(0);
  label->SetValue(9, 1);
  EXPECT_EQ(label->GetText(), "9");
  label->SetFormat("Score: %05d");
  label->Update(nullptr, Frame(16));
  EXPECT_EQ(label->GetText(), "Score: 00009");
  label->Release();
}

TEST(IntegerLabelTest, FormatIsSafe) {
  EXPECT_EQ(FormatInteger("%d", -42), "-42");
  EXPECT_EQ(FormatInteger("%d%%", 50), "50%");
  EXPECT_EQ(FormatInteger("%s %n %d %d", 7), "%s %n 7 %d");
  EXPECT_EQ(FormatInteger("%999999d", 1), "%999999d");
  EXPECT_EQ(FormatInteger("x%", 1), "x%");
  EXPECT_EQ(FormatInteger("%ld", 3), "3");
}

TEST(PulseLabelTest, AlphaSwingsInItsRange) {
  auto* label = new PulseLabel(nullptr, 0, WRAPSTYLE_NONE, nullptr);
  label->AddRef();
  label->SetRange(0.5f, 1.0f);
  int32_t lowest = 255;
  int32_t highest = 0;
  for (int i = 0; i < 300; ++i) {
    label->Update(nullptr, Frame(10));
    lowest = std::min<int32_t>(lowest, label->GetAlpha());
    highest = std::max<int32_t>(highest, label->GetAlpha());
  }
  EXPECT_EQ(lowest, 127);
  EXPECT_GE(highest, 254);

  label->SetSpeed(0.0f);
  const float phase = label->GetPhase();
  label->SetValue(0.0f);
  label->Update(nullptr, Frame(10));
  EXPECT_EQ(label->GetPhase(), phase);
  EXPECT_EQ(label->GetAlpha(), 127);
  label->Release();
}

TEST(SimpleLabelTest, WithoutAFontNothingIsLaidOut) {
  auto* label = new SimpleLabel(nullptr, WRAPSTYLE_WORDWRAP, nullptr);
  label->AddRef();
  label->SetSize(100, 100);
  label->SetText("some words here");
  label->UpdateLabel();
  EXPECT_TRUE(label->GetLines().empty());
  label->SetAutoFit(1);
  EXPECT_EQ(label->GetWidth(), 0);
  EXPECT_EQ(label->GetHeight(), 0);
  label->Draw(nullptr, Frame(16));
  label->Release();
}

TEST(SimpleLabelTest, SettersSetTheFlagsTheyShould) {
  auto* label = new SimpleLabel(nullptr, WRAPSTYLE_NONE, nullptr);
  label->AddRef();
  EXPECT_TRUE(label->IsChanged());
  label->SetChanged(0);
  label->SetDirty(0);
  label->SetShadowActive(1);
  EXPECT_FALSE(label->IsChanged());
  EXPECT_TRUE(label->IsDirty());
  label->SetAlpha(255);
  EXPECT_FALSE(label->IsChanged());
  label->SetAlpha(100);
  EXPECT_TRUE(label->IsChanged());
  label->SetChanged(0);
  label->SetText("a");
  EXPECT_TRUE(label->IsChanged());
  label->SetChanged(0);
  label->SetText("a");
  EXPECT_FALSE(label->IsChanged());
  label->SetFontColor(0x12345678);
  EXPECT_EQ(label->GetFontColor(), 0x345678u);
  label->SetWordDelimiters("");
  EXPECT_EQ(label->GetWordDelimiters(), " ");
  label->Release();
}

}  // namespace

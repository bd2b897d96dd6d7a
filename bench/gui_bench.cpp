// GUI hot paths: breaking a dialog's paragraph into lines (done on every
// change of a label) and stepping an animated image (done every frame, and
// expected to allocate nothing).
#include <benchmark/benchmark.h>

#include "engine/gui/Image.h"
#include "engine/gui/TextLayout.h"

namespace {

class FixedMeasure : public TextMeasure {
 public:
  int32_t TextWidth(const std::string& text) const override {
    return static_cast<int32_t>(text.size()) * 7;
  }
  int32_t CharHeight() const override { return 14; }
};

const char* const kParagraph =
    "Remove pairs of free matching tiles until the board is empty. A tile is free when "
    "nothing lies on it and its left or its right side is open.\n\nHint and shuffle add a "
    "penalty to the clock; the last removed pairs can be taken back.";

void BM_WordWrapDialogText(benchmark::State& state) {
  FixedMeasure measure;
  std::vector<std::string> lines;
  std::vector<Point> origins;
  Rect bounds;
  for (auto _ : state) {
    WordWrapLines(measure, kParagraph, '\n', " ", 300, 400, lines);
    PositionLines(measure, lines, ALIGNV_CENTER, ALIGNH_CENTER, 1.2f, 300, 400, origins, bounds);
    benchmark::DoNotOptimize(bounds);
  }
}
BENCHMARK(BM_WordWrapDialogText);

void BM_ImageAnimationStep(benchmark::State& state) {
  auto* image = new Image(nullptr, 0, 0, 0, 0, 1, IMAGESTRIP_DIRECTION_VERT);
  image->AddRef();
  image->SetSize(32, 32);
  image->SetFrameCount(12);
  image->SetAnimationSpeed(17);
  image->SetAnimationDirection(ANIMATIONDIRECTION_UP);
  image->SetAnimationStyle(ANIMATIONSTYLE_SWITCH);
  FrameInfo frame;
  frame.elapsedMilliseconds = 16;
  frame.timeStep = 0.016f;
  for (auto _ : state) {
    image->Update(nullptr, frame);
    benchmark::DoNotOptimize(image->GetCurrentFrame());
  }
  image->Release();
}
BENCHMARK(BM_ImageAnimationStep);

}  // namespace

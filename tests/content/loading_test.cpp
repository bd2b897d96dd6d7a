// A whole loading run over the built data set with the engine's own registry,
// display stand-in and sound system: every resource loads, nothing stalls or
// logs an error, the fonts find one glyph per character, and both music
// streams open.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "engine/app/GameException.h"
#include "engine/app/Logger.h"
#include "engine/audio/SoundSystem.h"
#include "engine/display/BitmapFont.h"
#include "engine/display/Graphic.h"
#include "engine/display/PixelFormat.h"
#include "engine/display/Surface.h"
#include "engine/gui/TextLayout.h"
#include "engine/resources/Archive.h"
#include "engine/resources/PropertyManager.h"
#include "engine/resources/ResourceManager.h"
#include "platform/DirectDrawDevice.h"

namespace {

platform::IDirectDraw7* g_dd = nullptr;

std::string RunFolder() {
  if (const char* d = std::getenv("TILVARAN_CONTENT_RUN_DIR")) return d;
  char buf[4096];
  return std::string(getcwd(buf, sizeof buf) ? buf : ".") + "/../run";
}

std::string SourceDir() {
  const char* s = std::getenv("TILVARAN_SOURCE_DIR");
  return s ? s : TILVARAN_TEST_SOURCE_DIR;
}

class FontMeasure : public TextMeasure {
 public:
  explicit FontMeasure(BitmapFont* font) : font_(font) {}
  int32_t TextWidth(const std::string& text) const override { return font_->GetTextWidth(text); }
  int32_t CharHeight() const override { return font_->GetCharHeight(); }

 private:
  BitmapFont* font_;
};

// The height a word-wrapped text needs in a box of that width.
int32_t WrappedHeight(BitmapFont* font, const std::string& text, int32_t width) {
  FontMeasure measure(font);
  std::vector<std::string> lines;
  WordWrapLines(measure, text, '\n', " ", width, 1 << 20, lines);
  return static_cast<int32_t>(lines.size()) * font->GetCharHeight();
}

// Texts fit the boxes the page scripts and the screens give them.
void CheckTextsFit(const PropertyManager& props) {
  struct Box {
    const char* font;
    int32_t width, height;
    std::vector<std::string> ids;
  };
  const Box boxes[] = {
      {"FONT_TILVARAN_14", 464, 228,
       {"MESSAGE_HELP_1", "MESSAGE_HELP_2", "MESSAGE_HELP_3", "MESSAGE_HELP_4", "MESSAGE_HELP_5"}},
      {"FONT_TILVARAN2_12", 384, 226, {"STRING_DLG_CREDITS_TEXT"}},
      {"FONT_TILVARAN_14", 304, 80,
       {"MESSAGE_START_SAVED_GAME", "MESSAGE_QUIT_GAME_QUESTION", "MESSAGE_CLEAR_HIGHSCORE",
        "MESSAGE_CLASSIC_RESTART_GAME_QUESTION", "ERROR_ENTER_NAME", "ERROR_NAME_EXISTS", "ERROR_DATE_NOT_VALID",
        "MESSAGE_WRITE_FAILED", "MESSAGE_SAVE_SET_ASIDE", "MESSAGE_24BITS", "MESSAGE_GAME_PAUZED", "MESSAGE_ARCADE_NEXT_LEVEL",
        "MESSAGE_ARCADE_GAMEOVER_TIMEOUT_HIGHSCORE", "MESSAGE_ARCADE_GAMEOVER_TIMEOUT_NOHIGHSCORE",
        "MESSAGE_ARCADE_GAMEOVER_DEADLOCK_HIGHSCORE", "MESSAGE_ARCADE_GAMEOVER_DEADLOCK_NOHIGHSCORE",
        "MESSAGE_CLASSIC_FINISHED_HIGHSCORE", "MESSAGE_CLASSIC_FINISHED_NOHIGHSCORE"}},
      {"FONT_TILVARAN_14", 352, 80, {"MESSAGE_CLASSIC_STOP_GAME_QUESTION"}},
      {"FONT_TILVARAN2_12", 304, 40, {"STRING_DLG_NEWPLAYER_HINT"}},
  };
  for (const Box& box : boxes) {
    BitmapFont* font = GetFont(box.font);
    ASSERT_NE(font, nullptr);
    for (const std::string& id : box.ids)
      EXPECT_LE(WrappedHeight(font, props.GetString(id), box.width), box.height) << id;
  }
  for (const char* id : {"MESSAGE_LABEL_RANDOM_ARCADE", "MESSAGE_LABEL_RANDOM_ARCADE_HIGHSCORE"})
    EXPECT_LE(WrappedHeight(GetFont("FONT_TILVARAN_14"), props.GetString(id), 180), 130) << id;
  BitmapFont* small = GetFont("FONT_TILVARAN2_12");
  for (const char* table : {"ARRAY_EUROSIGN_FORTUNE", "ARRAY_CHINASIGN_FORTUNE"}) {
    ArrayString* fortunes = props.GetArrayString(table);
    for (uint32_t i = 0; i < fortunes->Size(); ++i)
      EXPECT_LE(WrappedHeight(small, *fortunes->ElementAt(i), 180), 80) << table << " " << i;
  }
  // One-line texts.
  struct Line {
    const char* font;
    int32_t width;
    std::string text;
  };
  std::vector<Line> lines;
  lines.push_back({"FONT_TILVARAN_16", props.GetRectangle("RECT_LABEL_SCORE_STATIC_BOUNDS").width,
                   props.GetString("STRING_LABEL_SCORE_STATIC")});
  lines.push_back({"FONT_TILVARAN_16", props.GetRectangle("RECT_LABEL_LEVEL_STATIC_BOUNDS").width,
                   props.GetString("STRING_LABEL_LEVEL_STATIC")});
  lines.push_back({"FONT_TILVARAN_16", props.GetRectangle("RECT_ARCADE_LABEL_TILES_STATIC_BOUNDS").width,
                   props.GetString("STRING_LABEL_TILES_LEFT_STATIC_2")});
  lines.push_back({"FONT_TILVARAN2_12", props.GetRectangle("RECT_LABEL_TILES_LEFT_STATIC_BOUNDS").width,
                   props.GetString("STRING_LABEL_TILES_LEFT_STATIC_1")});
  lines.push_back({"FONT_TILVARAN_20", props.GetRectangle("RECT_LABEL_TILES_LEFT_BOUNDS").width, "99"});
  lines.push_back({"FONT_TILVARAN_14", props.GetRectangle("RECT_LABEL_LOADING").width,
                   props.GetString("MESSAGE_LOADING_GAME")});
  lines.push_back({"FONT_TILVARAN_14", props.GetRectangle("RECT_LABEL_LOADING").width,
                   props.GetString("MESSAGE_CLICK_TO_START")});
  lines.push_back({"FONT_TILVARAN_16", 400, "Welcome, Wolfgang Amadeus"});
  for (const std::string& id : {std::string("ARRAY_EUROSIGN_NAMES"), std::string("ARRAY_CHINASIGN_NAMES")}) {
    ArrayString* names = props.GetArrayString(id);
    for (uint32_t i = 0; i < names->Size(); ++i) lines.push_back({"FONT_TILVARAN_16", 180, *names->ElementAt(i)});
  }
  for (const char* layout : {"TRADITIONAL", "TWIN_TOWERS", "CATERPILLAR", "GREAT_WALL", "HOURGLASS", "BUTTERFLY"}) {
    lines.push_back({"FONT_TILVARAN_14", 132, props.GetString(std::string("NAME_") + layout)});
    lines.push_back({"FONT_TILVARAN_28", 560, props.GetString(std::string("NAME_") + layout)});
  }
  for (const Line& l : lines) {
    BitmapFont* font = GetFont(l.font);
    ASSERT_NE(font, nullptr);
    for (const std::string& line : SplitParagraphs(l.text, '\n'))
      EXPECT_LE(font->GetTextWidth(line), l.width) << l.text;
  }
}

// The columns of a text drawn in white on black that got ink, as they lie
// left to right.
std::vector<bool> InkColumns(BitmapFont* font, Graphic* target, int32_t x, const std::string& text) {
  Bitmap* surface = target->GetSurface();
  surface->Fill(0);
  font->DrawTextColor(surface, x, 0, text, 0xFFFFFF, 255);
  std::vector<bool> ink(surface->GetWidth(), false);
  if (surface->Lock() < 0) return ink;
  const auto* bits = static_cast<const uint8_t*>(surface->GetBits());
  const int32_t pitch = surface->GetDescription().pitch;
  for (uint32_t row = 0; row < surface->GetHeight(); ++row) {
    const auto* line = reinterpret_cast<const uint32_t*>(bits + static_cast<size_t>(row) * pitch);
    for (uint32_t col = 0; col < surface->GetWidth(); ++col)
      if ((line[col] & 0xFFFFFF) != 0) ink[col] = true;
  }
  surface->Unlock();
  return ink;
}

int32_t FirstInk(const std::vector<bool>& ink) {
  for (size_t i = 0; i < ink.size(); ++i)
    if (ink[i]) return static_cast<int32_t>(i);
  return -1;
}

int32_t LastInk(const std::vector<bool>& ink) {
  for (size_t i = ink.size(); i-- > 0;)
    if (ink[i]) return static_cast<int32_t>(i);
  return -1;
}

// Every glyph drawn lies inside the room its advance gives it: a
// proportional font's glyph fills it from its first column to the char
// space (nothing indented, nothing cut, no blank of its own), a fixed-pitch
// font's glyph stays inside its pitch. After a proportional font's "!" a
// blank leaves as much room before the next word as after a letter.
void CheckGlyphsFitTheirAdvances(const std::string& id, BitmapFont* font) {
  SCOPED_TRACE(id);
  const int32_t pen = 8;
  auto* target = new Graphic();
  target->AddRef();
  ASSERT_EQ(target->CreateSurface(g_dd, SurfaceDescription(400, static_cast<uint32_t>(font->GetCharHeight()),
                                                           PixelFormat(), kPlacementSystem)),
            0);
  std::string characters;
  for (int c = 0x21; c <= 0xFF; ++c)
    if (c != '<' && (c < 0x7F || c > 0xA0)) characters += static_cast<char>(c);
  const int32_t pitch = font->GetTextWidth(characters.substr(0, 1));
  bool fixed = true;
  for (char c : characters) fixed = fixed && font->GetTextWidth(std::string(1, c)) == pitch;
  for (char c : characters) {
    const std::string glyph(1, c);
    const int32_t advance = font->GetTextWidth(glyph);
    const std::vector<bool> ink = InkColumns(font, target, pen, glyph);
    SCOPED_TRACE("character " + std::to_string(static_cast<uint8_t>(c)));
    ASSERT_GE(FirstInk(ink), pen);
    EXPECT_LT(LastInk(ink), pen + advance);
    if (!fixed) {
      EXPECT_EQ(FirstInk(ink), pen) << "indented";
      EXPECT_EQ(LastInk(ink), pen + advance - font->GetCharSpace() - 1) << "a blank or a cut at its end";
    }
  }
  if (!fixed) {
    auto gap = [&](const std::string& before) {
      const std::vector<bool> word = InkColumns(font, target, pen, before);
      const std::vector<bool> both = InkColumns(font, target, pen, before + " You");
      int32_t next = LastInk(word) + 1;
      while (next < static_cast<int32_t>(both.size()) && !both[next]) ++next;
      return next - LastInk(word);
    };
    for (const char* word : {"done", "Well", "cleared", "Bj\xF6rn"}) EXPECT_EQ(gap("done!"), gap(word)) << word;
  }
  target->Release();
}

TEST(ContentLoading, EveryResourceLoadsAndEveryFontFindsItsGlyphs) {
  ASSERT_EQ(0, chdir(RunFolder().c_str()));
  platform::ddraw::ResetDevice();
  platform::ddraw::SetDesktopFormat(platform::ddraw::Format::Xrgb8888);
  ASSERT_EQ(CreateDirectDraw7(&g_dd), 0);
  SetActiveDirectDrawSource([] { return g_dd; });
  // Mix into a file, so that samples and streams really decode.
  std::string mixFile = "/tmp/tilvaran-content-mix-" + std::to_string(getpid()) + ".raw";
  setenv("SDL_AUDIODRIVER", "disk", 1);
  setenv("SDL_DISKAUDIOFILE", mixFile.c_str(), 1);
  setenv("SDL_DISKAUDIODELAY", "1", 1);
  std::string logBefore = GetLogger()->GetText();
  {
    SoundSystem sound(0, 44100, 32);
    EXPECT_TRUE(sound.IsAvailable());
    auto* resources = new ResourceManager;
    auto* archive = new Archive("tilvaran.dat");
    resources->SetArchive(archive);
    auto* props = new PropertyManager(resources);
    props->AddRef();
    ASSERT_TRUE(props->LoadPropertyFile(archive, "properties/default.uprop", false));
    int total = resources->GetTotal();
    ASSERT_GT(total, 150);
    int steps = 0;
    try {
      while (!resources->IsLoadingDone() && steps < 2 * total) {
        resources->LoadStep();
        ++steps;
      }
    } catch (const GameTextException& e) {
      FAIL() << "loading failed: " << e.GetMessage();
    }
    EXPECT_TRUE(resources->IsLoadingDone());
    EXPECT_EQ(steps, total) << "a resource stalled the run";

    std::ifstream in(SourceDir() + "/tests/content/data/required_ids.txt");
    std::string kind, id;
    while (in >> kind >> id) {
      SCOPED_TRACE(id);
      if (kind == "Surface") {
        Graphic* g = GetImage(id);
        ASSERT_NE(g, nullptr);
        EXPECT_GT(g->GetWidth(), 0);
      } else if (kind == "Mask") {
        EXPECT_NE(GetMask(id), nullptr);
      } else if (kind == "Script") {
        EXPECT_NE(GetScript(id), nullptr);
      } else if (kind == "Sound") {
        EXPECT_GE(GetSoundIndex(id), 0);
      } else if (kind == "Font") {
        BitmapFont* font = GetFont(id);
        ASSERT_NE(font, nullptr);
        Graphic* image = GetImage("IMAGE_" + id);
        ASSERT_NE(image, nullptr);
        EXPECT_EQ(font->GetCharHeight(), image->GetHeight() - 1);
        // Every character of the font has a glyph of its own width.
        for (int c = 0x21; c <= 0xFF; ++c) {
          if (c == '<' || (c >= 0x7F && c <= 0xA0)) continue;
          EXPECT_GT(font->GetCharWidth(static_cast<uint8_t>(c)), 0) << "character " << c;
          EXPECT_LT(font->GetCharWidth(static_cast<uint8_t>(c)), image->GetHeight() * 2) << "character " << c;
        }
        int width = font->GetTextWidth("Tilvaran");
        EXPECT_GT(width, font->GetCharHeight() * 2);
        EXPECT_LT(width, font->GetCharHeight() * 8);
        CheckGlyphsFitTheirAdvances(id, font);
      }
    }
    CheckTextsFit(*props);
    for (const char* music : {"STRING_MENU_MUSIC_STREAM", "STRING_GAME_MUSIC_STREAM"}) {
      if (!sound.IsAvailable()) break;
      EXPECT_TRUE(sound.OpenMusicStream(props->GetString(music), 0)) << music;
      sound.StopMusic();
    }
    props->Release();
    delete resources;
  }
  std::string log = GetLogger()->GetText().substr(logBefore.size());
  EXPECT_EQ(log.find("ERROR"), std::string::npos) << log;
  setenv("SDL_AUDIODRIVER", "dummy", 1);
  std::remove(mixFile.c_str());
  SetActiveDirectDrawSource(nullptr);
  g_dd->Release();
  platform::ddraw::ResetDevice();
}

}  // namespace

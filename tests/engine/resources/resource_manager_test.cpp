// The resource registry: pending descriptors, the stepwise loading run with
// its progress, preloading by name, scripts and sounds.
#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "ResourceTestSupport.h"
#include "engine/resources/ResourceManager.h"
#include "engine/app/GameException.h"
#include "engine/app/Logger.h"
#include "engine/display/Graphic.h"
#include "engine/resources/ScriptText.h"
#include "platform/ContentBudget.h"

using namespace resource_test;

namespace {

class RecordingManager : public ResourceManager {
 public:
  std::vector<std::pair<int32_t, int32_t>> events;

 protected:
  void PostProgress(int32_t loaded, int32_t total) override { events.emplace_back(loaded, total); }
  void ShowWaitCursor() override {}
};

// A descriptor that records the order of its loads.
class Probe : public Resource {
 public:
  Probe(const std::string& id, std::vector<std::string>* log) : Resource(id), log_(log) {}
  bool Load(Archive* archive) override {
    log_->push_back(id_);
    return Resource::Load(archive);
  }

 private:
  std::vector<std::string>* log_;
};

TEST(ResourceManager, FourStepsGiveQuarterProgress) {
  RecordingManager manager;
  std::vector<std::string> log;
  for (const char* id : {"A", "B", "C", "D"}) manager.AddResource(new Probe(id, &log));
  EXPECT_EQ(manager.GetTotal(), 4);
  std::vector<float> progress;
  while (!manager.IsLoadingDone()) {
    manager.LoadStep();
    progress.push_back(manager.GetProgress());
  }
  EXPECT_EQ(progress, (std::vector<float>{25.0f, 50.0f, 75.0f, 100.0f}));
  EXPECT_EQ(log, (std::vector<std::string>{"A", "B", "C", "D"}));
  EXPECT_EQ(manager.events,
            (std::vector<std::pair<int32_t, int32_t>>{{0, 4}, {1, 4}, {2, 4}, {3, 4}, {4, 4}}));
  EXPECT_EQ(manager.GetPendingResources().Size(), 0u);
  EXPECT_EQ(manager.GetLoadedCount(), 0);
}

TEST(ResourceManager, ThreeStepsEndAtExactlyHundred) {
  RecordingManager manager;
  std::vector<std::string> log;
  for (const char* id : {"A", "B", "C"}) manager.AddResource(new Probe(id, &log));
  manager.LoadStep();
  EXPECT_NEAR(manager.GetProgress(), 33.33f, 0.01f);
  manager.LoadStep();
  EXPECT_NEAR(manager.GetProgress(), 66.67f, 0.01f);
  EXPECT_FALSE(manager.IsLoadingDone());
  manager.LoadStep();
  EXPECT_EQ(manager.GetProgress(), 100.0f);
  EXPECT_TRUE(manager.IsLoadingDone());
}

TEST(ResourceManager, LaterDeclarationReplacesPendingOneOfAnyKind) {
  RecordingManager manager;
  std::vector<std::string> log;
  manager.AddResource(new ScriptResource("X", 0, "a.lua"));
  manager.AddResource(new Probe("Y", &log));
  Probe* replacement = new Probe("X", &log);
  manager.AddResource(replacement);
  EXPECT_EQ(manager.GetTotal(), 2);
  EXPECT_EQ(manager.GetPendingResources().ElementAt(0), replacement);
  // Fonts never count.
  manager.AddFontResource(new FontResource("F", FontSettings()));
  manager.AddFontResource(new FontResource("F", FontSettings()));
  EXPECT_EQ(manager.GetTotal(), 2);
  EXPECT_EQ(manager.GetPendingFonts().Size(), 1u);
}

TEST(ResourceManager, PreloadByNameThenDropLoaded) {
  RecordingManager manager;
  std::vector<std::string> log;
  for (const char* id : {"A", "B", "C", "D"}) manager.AddResource(new Probe(id, &log));
  manager.LoadByName("C");
  manager.LoadByName("A");
  manager.LoadByName("NOT_PENDING");
  EXPECT_EQ(log, (std::vector<std::string>{"C", "A"}));
  manager.DropLoaded();
  EXPECT_EQ(manager.GetTotal(), 2);
  manager.LoadStep();
  EXPECT_EQ(manager.GetProgress(), 50.0f);
  manager.LoadStep();
  EXPECT_TRUE(manager.IsLoadingDone());
  EXPECT_EQ(log, (std::vector<std::string>{"C", "A", "B", "D"}));
}

TEST(ResourceManager, MissingScriptDoesNotStallTheRun) {
  TempDir dir;
  WriteFile("scripts/b.lua", "print('b')");
  RecordingManager manager;
  manager.AddResource(new ScriptResource("SCRIPT_A", 0, "scripts/missing.lua"));
  manager.AddResource(new ScriptResource("SCRIPT_B", 0, "SCRIPTS\\B.lua"));
  manager.LoadStep();
  manager.LoadStep();
  EXPECT_TRUE(manager.IsLoadingDone());
  EXPECT_EQ(manager.LookupScript("SCRIPT_A"), nullptr);
  ScriptText* b = GetScript("SCRIPT_B");
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(b->GetData()), b->GetSize()), "print('b')");
  EXPECT_NE(GetLogger()->GetText().find("scripts/missing.lua"), std::string::npos);
}

// A script file that the content budget refuses ends the load with the
// budget's error and leaves nothing behind (the leak checker sees the rest).
TEST(ResourceManager, AScriptPastTheContentBudgetIsRefusedWithoutALeak) {
  using platform::ContentBudget;
  TempDir dir;
  WriteFile("scripts/big.lua", std::string(4u << 20, '-'));
  RecordingManager manager;
  manager.AddResource(new ScriptResource("SCRIPT_BIG", 0, "scripts/big.lua"));
  ContentBudget::SetLimit(ContentBudget::InUse() + (1u << 20));
  std::string refusal;
  try {
    manager.LoadStep();
  } catch (const GameTextException& e) {
    refusal = e.GetMessage();
  }
  ContentBudget::SetLimit(0);
  EXPECT_NE(refusal.find("does not fit"), std::string::npos) << refusal;
  EXPECT_EQ(manager.LookupScript("SCRIPT_BIG"), nullptr);
}

TEST(ResourceManager, EmptyRunFinishesAtOnce) {
  RecordingManager manager;
  manager.LoadStep();
  EXPECT_TRUE(manager.IsLoadingDone());
  EXPECT_EQ(manager.GetProgress(), 100.0f);
  EXPECT_TRUE(manager.events.empty());
}

TEST(ResourceManager, SoundsTakeSlotsInLoadOrder) {
  TempDir dir;
  RecordingManager manager;
  manager.AddResource(new SoundResource("SOUND_A", 0, "a.wav"));
  manager.AddResource(new SoundResource("SOUND_B", 0, "b.wav"));
  manager.LoadStep();
  manager.LoadStep();
  EXPECT_EQ(GetSoundIndex("SOUND_A"), 0);
  EXPECT_EQ(GetSoundIndex("SOUND_B"), 1);
  EXPECT_EQ(GetSoundIndex("SOUND_NONE"), -1);
}

TEST(ResourceManager, GlobalInstanceAndLookupsOfUnknownNames) {
  {
    RecordingManager manager;
    EXPECT_EQ(GetResourceManager(), &manager);
    EXPECT_EQ(GetImage("IMAGE_X"), nullptr);
    EXPECT_EQ(GetMask("MASK_X"), nullptr);
    EXPECT_EQ(GetFont("FONT_X"), nullptr);
    EXPECT_EQ(GetScript("SCRIPT_X"), nullptr);
  }
  EXPECT_EQ(GetResourceManager(), nullptr);
  EXPECT_EQ(GetSoundIndex("SOUND_X"), -1);
}

// What asks for an image by name in every frame keeps the object it found
// only while no table changed.
TEST(ResourceManager, ANamedImageFindsWhatItsNameFindsAfterEveryChange) {
  NamedImage named("IMAGE_BACK");
  EXPECT_EQ(named.Get(), nullptr);
  auto* first = new Graphic();
  auto* second = new Graphic();
  first->AddRef();
  second->AddRef();
  {
    RecordingManager manager;
    EXPECT_EQ(named.Get(), nullptr);
    manager.Images().Insert("IMAGE_BACK", first);
    EXPECT_EQ(named.Get(), first);
    manager.Images().Insert("IMAGE_OTHER", second);
    EXPECT_EQ(named.Get(), first);
    manager.Images().Insert("IMAGE_BACK", second);
    EXPECT_EQ(named.Get(), second);
    manager.Images().Erase("IMAGE_BACK");
    EXPECT_EQ(named.Get(), nullptr);
    manager.Images().Insert("IMAGE_BACK", first);
    EXPECT_EQ(named.Get(), first);
    manager.Images().Clear();
    EXPECT_EQ(named.Get(), nullptr);
    manager.Images().Insert("IMAGE_BACK", first);
    EXPECT_EQ(named.Get(), first);
  }
  // The manager is gone with its tables.
  EXPECT_EQ(named.Get(), nullptr);
  {
    RecordingManager next;
    next.Images().Insert("IMAGE_BACK", second);
    EXPECT_EQ(named.Get(), second);
  }
  first->Release();
  second->Release();
}

}  // namespace

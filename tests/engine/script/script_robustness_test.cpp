// Every registered script function called with missing, odd and extreme
// arguments on every kind of component: nothing crashes, and the interface
// holds exactly the functions it should.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "ScriptTestSupport.h"
#include "engine/app/GameException.h"
#include "engine/display/Graphic.h"
#include "engine/display/Surface.h"
#include "platform/DirectDrawDevice.h"

extern "C" {
#include <lua.h>
}

namespace {

using script_test::ScriptFixture;
using script_test::TestPage;

class ScriptRobustnessTest : public ScriptFixture {
 protected:
  void SetUp() override {
    ScriptFixture::SetUp();
    platform::ddraw::ResetDevice();
    ASSERT_EQ(CreateDirectDraw7(&dd_), 0);
    Graphic* graphic = new Graphic();
    graphic->AddRef();
    ASSERT_EQ(graphic->CreateSurface(dd_, SurfaceDescription(40, 48)), 0);
    resources_->Images().Insert("IMAGE_X", graphic);
    graphic->Release();
  }
  void TearDown() override {
    ScriptFixture::TearDown();
    if (dd_ != nullptr) dd_->Release();
    platform::ddraw::ResetDevice();
  }
  platform::IDirectDraw7* dd_ = nullptr;
};

// The global functions of a page's state, in name order (the table's own
// order changes from run to run).
std::vector<std::string> GlobalFunctions(lua_State* state) {
  std::vector<std::string> names;
  lua_rawgeti(state, LUA_REGISTRYINDEX, LUA_RIDX_GLOBALS);
  lua_pushnil(state);
  while (lua_next(state, -2) != 0) {
    if (lua_type(state, -2) == LUA_TSTRING && lua_type(state, -1) == LUA_TFUNCTION)
      names.push_back(lua_tostring(state, -2));
    lua_pop(state, 1);
  }
  lua_pop(state, 1);
  std::sort(names.begin(), names.end());
  return names;
}

TEST_F(ScriptRobustnessTest, EveryFunctionSurvivesOddArguments) {
  const char* const creators[] = {
      "CreateButton('x', 'IMAGE_X', POS_CURSOR)",
      "CreateToggleButton('x', 'IMAGE_X', POS_CURSOR)",
      "CreateImage('x', 'IMAGE_X', POS_CURSOR)",
      "CreateSimpleLabel('x', 'FONT_NONE', 'text', 50, 10, POS_CURSOR)",
      "CreateIntegerLabel('x', 'FONT_NONE', 50, 10, POS_CURSOR)",
      "CreateInputLabel('x', 'FONT_NONE', 50, 10, POS_CURSOR)",
      "CreateSlider('x', 'IMAGE_X', 50, 10, 0, POS_CURSOR)",
      "CreateListBox('x', POS_CURSOR)",
      "SetName('x')",
  };
  // Odd but moderate values: the pages are also drawn.
  const std::vector<std::string> moderate = {
      "",
      "'x'",
      "'x', 1, 2, 3, 4, 5, 6, 7",
      "'x', 'IMAGE_X', 0, 0, 8, 8, 3, POS_BELOW_LEFT",
      "'x', 9999, -9999, 0.5, -0.5",
      "nil, 'x'",
      "'x', -1, -1, -1, -1, -1, -1",
      "'x', {}, nil, true, 'abc'",
  };
  // Extreme values: updated only (the blitters are not asked to clip
  // rectangles near the integer limits).
  std::vector<std::string> extreme = moderate;
  extreme.push_back("'x', -1e300, 1e300, 0/0, -2147483649, 'abc', {}, nil, true");
  extreme.push_back("'x', 99999999, -99999999, 1/0, -1/0");
  Graphic* target = new Graphic();
  target->AddRef();
  ASSERT_EQ(target->CreateSurface(dd_, SurfaceDescription(640, 480)), 0);
  FrameInfo frame;
  frame.elapsedMilliseconds = 16;
  frame.timeStep = 0.016f;
  size_t functionCount = 0;
  for (int pass = 0; pass < 2; ++pass) {
    const std::vector<std::string>& argumentLists = pass == 0 ? extreme : moderate;
    for (const char* creator : creators) {
      TestPage page(properties_.get());
      Run(page, creator);
      if (std::string(creator).rfind("Create", 0) == 0) {
        ASSERT_NE(FindComponentByName(&page, "x"), nullptr) << creator;
      }
      const std::vector<std::string> functions = GlobalFunctions(page.GetLuaState());
      functionCount = functions.size();
      for (const std::string& function : functions) {
        for (const std::string& arguments : argumentLists) {
          const std::string chunk = function + "(" + arguments + ")";
          try {
            Run(page, chunk);
          } catch (const GameTextException&) {
            // GetString of an id the store does not hold.
            EXPECT_EQ(function, "GetString") << chunk;
          }
        }
        page.Update(target, frame);
        if (pass == 1) page.Draw(target, frame);
      }
    }
  }
  target->Release();
  // 4 host functions, 9 creation functions, 100 component functions.
  EXPECT_EQ(functionCount, 113u);
}

TEST_F(ScriptRobustnessTest, TheInterfaceNamesAreDistinctAndComplete) {
  TestPage page;
  Run(page, "");
  const std::vector<std::string> functions = GlobalFunctions(page.GetLuaState());
  const std::set<std::string> names(functions.begin(), functions.end());
  for (const char* expected :
       {"PrintStringList", "GetString", "RunScript", "RunScriptFile", "CreateCustomComponent",
        "CreateListBox", "SetName", "FitComponents", "GetScreenY", "IsButtonEnabled",
        "IsToggleButtonOff", "EndToggleButtonGroup", "OptimizeHeight", "IsAnimateValue",
        "GetMaxLength", "GetAnimationStyle", "GetFraction", "GetItemOffsetY"})
    EXPECT_EQ(names.count(expected), 1u) << expected;
}

}  // namespace

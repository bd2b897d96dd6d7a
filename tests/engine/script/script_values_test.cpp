// The conversion rules of script arguments and results.
#include <gtest/gtest.h>

#include <string>

#include "ScriptTestSupport.h"
#include "engine/script/ScriptNative.h"

namespace {

struct ValueCase {
  const char* chunk;  // returns one value
  const char* text;
  int32_t integer;
};

TEST(ScriptValuesTest, ArgumentsConvertByThePageRules) {
  const ValueCase cases[] = {
      {"return 12", "12", 12},
      {"return 12.0", "12", 12},
      {"return -0.5", "-0.5", 0},
      // Sixteen significant digits show the binary value's tail.
      {"return 99.9", "99.90000000000001", 99},
      {"return -7.9", "-7.9", -7},
      {"return 0.1", "0.1", 0},
      {"return 1e20", "1e+20", INT32_MAX},
      {"return -1e20", "-1e+20", INT32_MIN},
      {"return 0/0", "-nan", 0},
      {"return 2^53", "9007199254740992", INT32_MAX},
      {"return '12.7'", "12.7", 12},
      {"return ' 0x10 '", " 0x10 ", 16},
      {"return 'abc'", "abc", 0},
      {"return true", "", 1},
      {"return false", "", 0},
      {"return nil", "", 0},
      {"return {}", "", 0},
  };
  lua_State* state = luaL_newstate();
  for (const ValueCase& c : cases) {
    ASSERT_EQ(luaL_dostring(state, c.chunk), LUA_OK) << c.chunk;
    const std::string text = ScriptToText(state, -1);
    if (std::string(c.chunk) == "return 0/0") {
      EXPECT_NE(text.find("nan"), std::string::npos);
    } else {
      EXPECT_EQ(text, c.text) << c.chunk;
    }
    EXPECT_EQ(ScriptToInt(state, -1), c.integer) << c.chunk;
    lua_settop(state, 0);
  }
  lua_close(state);
}

class ScriptResultsTest : public script_test::ScriptFixture {};

TEST_F(ScriptResultsTest, BooleansAreTrueAndFalse) {
  script_test::TestPage page;
  Run(page, "SetHorizontalSpace(true) SetVerticalSpace(false)");
  EXPECT_EQ(page.GetHorizontalSpace(), 1);
  EXPECT_EQ(page.GetVerticalSpace(), 0);
  // Missing arguments read as empty text and 0.
  page.SetName("x");
  Run(page, "SetName() SetHorizontalSpace()");
  EXPECT_EQ(page.GetName(), "");
  EXPECT_EQ(page.GetHorizontalSpace(), 0);
}

}  // namespace

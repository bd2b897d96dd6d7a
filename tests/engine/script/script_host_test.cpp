// The script host: one state per page, globals kept between runs, the
// conversion rules, GetString and its failure, silent Lua errors, nesting,
// files, refused bytecode, toggle groups, and the page and geometry
// families.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <pthread.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <stdexcept>
#include <string>
#include <thread>

#include "ScriptTestSupport.h"
#include "engine/app/GameException.h"
#include "engine/app/Logger.h"
#include "engine/gui/Component.h"
#include "engine/gui/SimpleLabel.h"

extern "C" {
#include <lauxlib.h>
#include <lua.h>
}

namespace {

using script_test::ScriptFixture;
using script_test::TestPage;

class ScriptHostTest : public ScriptFixture {};

TEST_F(ScriptHostTest, PagesDoNotShareGlobalsAndKeepTheirOwnBetweenRuns) {
  TestPage first;
  TestPage second;
  Run(first, "x = 'one'");
  Run(second, "x = 'two'");
  lua_State* state = first.GetLuaState();
  ASSERT_NE(state, nullptr);
  Run(first, "SetName(x)");
  Run(second, "SetName(x)");
  EXPECT_EQ(first.GetName(), "one");
  EXPECT_EQ(second.GetName(), "two");
  EXPECT_EQ(first.GetLuaState(), state);  // the state is created once
}

TEST_F(ScriptHostTest, ASecondRunDoesNotRegisterTheInterfaceAgain) {
  TestPage page;
  page.SetName("page");
  Run(page, "function GetName() return 'mine' end");
  Run(page, "SetName(GetName())");
  EXPECT_EQ(page.GetName(), "mine");
}

TEST_F(ScriptHostTest, GetStringReadsTheLastArgumentAsText) {
  TestPage page(properties_.get());
  Run(page, "SetName(GetString(12) .. '|' .. GetString(12.0) .. '|' .. GetString('a', 'b'))");
  EXPECT_EQ(page.GetName(), "twelve|twelve|text b");
  // No argument: the empty id, which no property has.
  try {
    Run(page, "SetName(GetString())");
    ADD_FAILURE() << "no exception";
  } catch (const GameTextException& e) {
    EXPECT_STREQ(e.GetMessage(), "ID not found: \n");
  }
}

TEST_F(ScriptHostTest, AMissingStringIdReachesTheCallerAndTheStateStaysUsable) {
  TestPage page(properties_.get());
  try {
    Run(page, "SetName('before') local s = GetString('nope') SetName('after')");
    FAIL() << "no exception";
  } catch (const GameTextException& e) {
    EXPECT_STREQ(e.GetMessage(), "ID not found: nope\n");
  }
  EXPECT_EQ(page.GetName(), "before");
  Run(page, "SetName('again')");
  EXPECT_EQ(page.GetName(), "again");

  // Also through a nested RunScript: the outer script stops as well.
  AddScript("SCRIPT_INNER", "GetString('missing')");
  EXPECT_THROW(Run(page, "RunScript('SCRIPT_INNER') SetName('outer went on')"),
               GameTextException);
  EXPECT_EQ(page.GetName(), "again");
  // And from a page's own hook.
  EXPECT_THROW(Run(page, "GetCustomString('throw')"), std::runtime_error);
}

TEST_F(ScriptHostTest, LuaErrorsEndTheScriptKeepWhatWasDoneAndAreLogged) {
  TestPage page;
  const size_t logBefore = GetLogger()->GetText().size();
  Run(page, "SetName('never') (");  // a syntax error runs nothing
  EXPECT_EQ(page.GetName(), "");
  Run(page, "SetName('first') undefined_function() SetName('second')");
  EXPECT_EQ(page.GetName(), "first");
  const std::string logged = GetLogger()->GetText().substr(logBefore);
  EXPECT_NE(logged.find("Script error: SCRIPT_TEST:1: unexpected symbol near <eof>\n"),
            std::string::npos)
      << logged;
  EXPECT_NE(logged.find("Script error: SCRIPT_TEST:1: attempt to call a nil value (global "
                        "'undefined_function')\n"),
            std::string::npos)
      << logged;
}

TEST_F(ScriptHostTest, RunawayScriptsEndAsScriptErrorsAndThePageGoesOn) {
  struct Case {
    const char* what;
    const char* script;
    const char* message;
  };
  const Case cases[] = {
      {"endless loop", "SetName('begun') while true do end", "instruction budget"},
      {"endless loop of page calls", "SetName('begun') while true do GetHorizontalSpace() end",
       "instruction budget"},
      {"endless loop creating components",
       "SetName('begun') while true do CreateListBox('x', POS_CURSOR) "
       "CreateSimpleLabel('y', 'FONT_NONE', 'text', 50, 10, POS_CURSOR) end",
       "too many components"},
      {"40,000 labels of one pixel",
       "SetName('begun') for i = 1, 40000 do "
       "CreateSimpleLabel('L' .. i, 'FONT_NONE', '', 1, 1, POS_CURSOR) end",
       "too many components"},
      {"labels keeping names and texts of 1 MiB",
       "SetName('begun') local s = 'x' for i = 1, 20 do s = s .. s end "
       "for i = 1, 1000 do CreateSimpleLabel(s .. i, 'FONT_NONE', s, 1, 1, POS_CURSOR) end",
       "not enough memory"},
      {"endless loop in an included script", "SetName('begun') RunScript('SCRIPT_LOOP')",
       "instruction budget"},
      {"endless recursion through includes", "SetName('begun') RunScript('SCRIPT_RECURSE')",
       "instruction budget"},
      {"doubling string", "SetName('begun') local s = 'x' while true do s = s .. s end",
       "not enough memory"},
      {"growing table",
       "SetName('begun') local t = {} local i = 1 while true do t[i] = {i} i = i + 1 end",
       "not enough memory"},
  };
  AddScript("SCRIPT_LOOP", "local n = 0 while true do n = n + 1 end");
  AddScript("SCRIPT_RECURSE", "local function f() RunScript('SCRIPT_LOOP') end f()");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TestPage page;
    const size_t logBefore = GetLogger()->GetText().size();
    Run(page, c.script);
    EXPECT_EQ(page.GetName(), "begun");
    const std::string logged = GetLogger()->GetText().substr(logBefore);
    EXPECT_NE(logged.find("Script error: "), std::string::npos) << logged;
    EXPECT_NE(logged.find(c.message), std::string::npos) << logged;
    EXPECT_LE(page.GetScriptMemory(), ScriptContainer::kMemoryCap);
    // What the components keep is within the cap too.
    size_t components = 0;
    size_t kept = 0;
    for (ComponentIterator it(&page); it.HasNext();) {
      Component* c = it.Next();
      ++components;
      kept += c->GetName().size();
      if (auto* label = dynamic_cast<SimpleLabel*>(c)) kept += label->GetText().size();
    }
    EXPECT_LE(components, static_cast<size_t>(ScriptContainer::kMaxComponents));
    EXPECT_LE(kept, ScriptContainer::kMemoryCap);
    // The state stays usable and the next run has a budget of its own.
    Run(page, "local n = 0 for i = 1, 100000 do n = n + 1 end SetName('again ' .. n)");
    EXPECT_EQ(page.GetName(), "again 100000");
  }
}

// Some instructions cost far more than others: a lookup among table keys
// that hash alike (1 + k * 2^-45 all do) walks every one of them. A run of
// such lookups ends at its time budget, long before its instruction budget,
// and the page goes on.
TEST_F(ScriptHostTest, InstructionsThatCostFarMoreEndAtTheTimeBudget) {
  TestPage page;
  const size_t logBefore = GetLogger()->GetText().size();
  Run(page,
      "SetName('begun') local t = {} local e = 2^-45 "
      "for k = 1, 20000 do t[1 + k * e] = k end "
      "local n = 0 for i = 1, 3000000 do n = n + (t[1 + 30000 * e] or 1) end SetName('done')");
  EXPECT_EQ(page.GetName(), "begun");
  const std::string logged = GetLogger()->GetText().substr(logBefore);
  EXPECT_NE(logged.find("Script error: SCRIPT_TEST:1: the script ran past its time budget\n"),
            std::string::npos)
      << logged;
  EXPECT_TRUE(page.RanOutOfTime());
  EXPECT_LT(page.GetRunSteps(), ScriptContainer::kStepBudget / 10);
  // The processor time the budget counted: the clock is read often enough
  // that the run ends soon after its time is spent.
  EXPECT_GE(page.GetRunNanoseconds(), ScriptContainer::kTimeBudgetNanoseconds);
  EXPECT_LT(page.GetRunNanoseconds(), 2 * ScriptContainer::kTimeBudgetNanoseconds);
  Run(page, "SetName('again')");
  EXPECT_EQ(page.GetName(), "again");
  EXPECT_FALSE(page.RanOutOfTime());
}

TEST_F(ScriptHostTest, WhatARunAllocatesCostsInProportion) {
  // One instruction may copy a long string: a loop of such copies ends at
  // the budget long before its own limit, as a script error (at its time
  // budget instead, where the copies run slowly, as under the sanitizers).
  TestPage page;
  const size_t logBefore = GetLogger()->GetText().size();
  Run(page,
      "SetName('begun') local s = 'x' for i = 1, 21 do s = s .. s end n = 0 "
      "while n < 5000 do local t = s .. n n = n + 1 end SetName('ended')");
  EXPECT_EQ(page.GetName(), "begun");
  const std::string logged = GetLogger()->GetText().substr(logBefore);
  EXPECT_TRUE(logged.find("instruction budget") != std::string::npos ||
              logged.find("time budget") != std::string::npos)
      << logged;
  Run(page, "SetName(n .. '')");
  EXPECT_LT(std::stoi(page.GetName()), 2500);
}

TEST_F(ScriptHostTest, NoStandardLibraryIsOpened) {
  TestPage page;
  Run(page,
      "SetName((print == nil and tostring == nil and pcall == nil and require == nil and "
      "io == nil and os == nil and string == nil and load == nil and dofile == nil) "
      "and 'bare' or 'libraries')");
  EXPECT_EQ(page.GetName(), "bare");
}

TEST_F(ScriptHostTest, RunScriptSharesTheStateAndSkipsUnknownNames) {
  TestPage page;
  AddScript("SCRIPT_SHARED", "shared = 'from include'");
  Run(page, "RunScript('NOT_A_SCRIPT') RunScript('SCRIPT_SHARED') SetName(shared)");
  EXPECT_EQ(page.GetName(), "from include");
  page.ExecuteScript("NOT_A_SCRIPT", 0, 0);  // nothing happens
}

TEST_F(ScriptHostTest, ALuaErrorInAnIncludedScriptIsReportedLikeAnyOther) {
  // The error names the included script and its line; it ends that script
  // only, keeping what it made, and the including page goes on.
  TestPage page;
  AddScript("SCRIPT_BODY", "body = 'begun'\nundefined_function()\nbody = 'finished'");
  setenv("TILVARAN_DEBUG_OUTPUT", "1", 1);
  testing::internal::CaptureStderr();
  Run(page, "RunScript('SCRIPT_BODY') SetName(body)");
  Run(page, "undefined_function()");
  const std::string reported = testing::internal::GetCapturedStderr();
  unsetenv("TILVARAN_DEBUG_OUTPUT");
  EXPECT_EQ(page.GetName(), "begun");
  EXPECT_NE(reported.find("Script error: SCRIPT_BODY:2: "), std::string::npos) << reported;
  EXPECT_NE(reported.find("Script error: "), reported.rfind("Script error: ")) << reported;
}

TEST_F(ScriptHostTest, RunScriptNestingIsLimited) {
  TestPage page;
  AddScript("SCRIPT_SELF", "depth = (depth or 0) + 1 RunScript('SCRIPT_SELF')");
  Run(page, "RunScript('SCRIPT_SELF') SetName(depth .. '')");
  EXPECT_EQ(page.GetName(), std::to_string(ScriptContainer::kMaxRunDepth - 1));
}

class ScriptFileTest : public ScriptFixture {
 protected:
  void SetUp() override {
    ScriptFixture::SetUp();
    char pattern[] = "/tmp/tilvaran_script_XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    dir_ = pattern;
  }
  void TearDown() override {
    std::remove((dir_ + "/page.lua").c_str());
    for (const char* name : {"chunk.bin", "fifo.lua", "sparse.lua", "large.lua", "hash.lua"})
      std::remove((dir_ + "/" + name).c_str());
    std::remove(dir_.c_str());
    ScriptFixture::TearDown();
  }
  std::string Write(const std::string& name, const std::string& text) {
    const std::string path = dir_ + "/" + name;
    std::ofstream(path, std::ios::binary) << text;
    return path;
  }
  std::string dir_;
};

TEST_F(ScriptFileTest, FilesRunInThePageStateAndOnlyStringPathsRun) {
  TestPage page;
  const std::string path = Write("page.lua", "SetName('from file ' .. (marker or 'none'))");
  page.ExecuteScriptFile(path, 0, 0);
  EXPECT_EQ(page.GetName(), "from file none");
  Run(page, "marker = 'set' RunScriptFile('" + path + "')");
  EXPECT_EQ(page.GetName(), "from file set");
  // Without a string path nothing runs (standard input is never read).
  Run(page, "SetName('a') RunScriptFile() RunScriptFile(nil) RunScriptFile({}) SetName('b')");
  EXPECT_EQ(page.GetName(), "b");
  Run(page, "RunScriptFile('" + dir_ + "/missing.lua') SetName('went on')");
  EXPECT_EQ(page.GetName(), "went on");
  page.ExecuteScriptFile(dir_, 0, 0);  // a folder: nothing
}

// Opens the FIFO for writing as soon as a reader has it open (until the
// time is up) and writes a script into it.
void FeedFifo(const std::string& path, std::atomic<bool>* fed) {
  sigset_t pipe;
  sigemptyset(&pipe);
  sigaddset(&pipe, SIGPIPE);
  pthread_sigmask(SIG_BLOCK, &pipe, nullptr);  // a reader gone: EPIPE
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(1);
  while (std::chrono::steady_clock::now() < end) {
    const int fd = open(path.c_str(), O_WRONLY | O_NONBLOCK);
    if (fd < 0) {
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
      continue;
    }
    const std::string text = "SetName('from the fifo')";
    *fed = write(fd, text.data(), text.size()) > 0;
    close(fd);
    return;
  }
}

TEST_F(ScriptFileTest, OnlyRegularFilesOfBoundedSizeAreRead) {
  // A FIFO (with a writer that comes along), a 20 GB sparse file and a file
  // just past the bound each end as a script error at once; the page and
  // the calling script go on.
  const std::string fifo = dir_ + "/fifo.lua";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  const std::string sparse = dir_ + "/sparse.lua";
  {
    std::ofstream(sparse, std::ios::binary) << "SetName('from the sparse file') --";
    ASSERT_EQ(truncate(sparse.c_str(), 20000000000ll), 0);
  }
  std::string large = "SetName('from the large file') --";
  large.resize(ScriptContainer::kMaxScriptFileBytes + 1, ' ');
  const std::string largePath = Write("large.lua", large);
  large.clear();

  for (const std::string& path : {fifo, sparse, largePath}) {
    SCOPED_TRACE(path);
    for (bool fromScript : {false, true}) {
      TestPage page;
      std::atomic<bool> fed{false};
      std::thread writer;
      if (path == fifo) writer = std::thread(FeedFifo, fifo, &fed);
      const size_t logBefore = GetLogger()->GetText().size();
      const auto start = std::chrono::steady_clock::now();
      if (fromScript) {
        Run(page, "RunScriptFile('" + path + "') SetName('went on')");
      } else {
        page.ExecuteScriptFile(path, 0, 0);
      }
      const double seconds =
          std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
      if (writer.joinable()) writer.join();
      EXPECT_EQ(page.GetName(), fromScript ? "went on" : "");
      EXPECT_LT(seconds, 5.0);
      const std::string logged = GetLogger()->GetText().substr(logBefore);
      EXPECT_NE(logged.find("Script error: cannot read " + path + ": "), std::string::npos)
          << logged;
    }
  }
}

TEST_F(ScriptFileTest, FilesLoadAsLuaLoadsThem) {
  // A byte-order mark and a first line starting with '#' are skipped and
  // the lines keep their numbers.
  TestPage page;
  const size_t logBefore = GetLogger()->GetText().size();
  page.ExecuteScriptFile(Write("hash.lua", "\xEF\xBB\xBF#!/usr/bin/lua\nSetName('ran')\nnope()"),
                         0, 0);
  EXPECT_EQ(page.GetName(), "ran");
  const std::string logged = GetLogger()->GetText().substr(logBefore);
  EXPECT_NE(logged.find("Script error: " + dir_ + "/hash.lua:3: attempt to call a nil value"),
            std::string::npos)
      << logged;
}

int WriteChunk(lua_State*, const void* data, size_t size, void* out) {
  static_cast<std::string*>(out)->append(static_cast<const char*>(data), size);
  return 0;
}

TEST_F(ScriptFileTest, PrecompiledChunksAreRefused) {
  lua_State* scratch = luaL_newstate();
  ASSERT_EQ(luaL_loadstring(scratch, "SetName('bytecode ran')"), LUA_OK);
  std::string bytecode;
  lua_dump(scratch, WriteChunk, &bytecode, 0);
  lua_close(scratch);
  ASSERT_FALSE(bytecode.empty());

  TestPage page;
  page.ExecuteScriptFile(Write("chunk.bin", bytecode), 0, 0);
  Run(page, bytecode);
  EXPECT_EQ(page.GetName(), "");
}

TEST_F(ScriptHostTest, WholeNumbersComeBackAsIntegers) {
  TestPage page;
  page.SetHorizontalSpace(12);
  page.SetCursor(10.5f, 3.0f, 7.0f, 8.0f);
  Run(page,
      "local x, y, w, h = GetCursor() "
      "SetName(GetHorizontalSpace() .. ' ' .. x .. ' ' .. y .. ' ' .. w .. ' ' .. h)");
  EXPECT_EQ(page.GetName(), "12 10.5 3 7 8");
}

TEST_F(ScriptHostTest, ConstantsHaveTheirValues) {
  TestPage page;
  Run(page,
      "SetName(TRUE .. FALSE .. POS_BELOW_LEFT .. POS_ABOVE_RIGHT .. ALIGNH_RIGHT .. "
      "WRAPSTYLE_WORDWRAP .. FONTBLITSTYLE_COLOR .. IMAGESTRIP_DIRECTION_CONTINUOUS .. "
      "ANIMATIONDIRECTION_DOWN .. ANIMATIONSTYLE_SWITCH .. SLIDER_DIRECTION_BOTTOM_TOP)");
  EXPECT_EQ(page.GetName(), "108132212213");
}

TEST_F(ScriptHostTest, ToggleGroupsOpenOnceAndCloseAtEnd) {
  TestPage page;
  Run(page, "StartToggleButtonGroup()");
  DynamicArray<ToggleButton*>* group = page.GetOpenToggleGroup();
  ASSERT_NE(group, nullptr);
  Run(page, "StartToggleButtonGroup()");
  EXPECT_EQ(page.GetOpenToggleGroup(), group);
  Run(page, "EndToggleButtonGroup() EndToggleButtonGroup()");
  EXPECT_EQ(page.GetOpenToggleGroup(), nullptr);
  Run(page, "StartToggleButtonGroup()");  // left open: freed with the page
  EXPECT_NE(page.GetOpenToggleGroup(), nullptr);
}

TEST_F(ScriptHostTest, PageFamilyDrivesTheCursorAndCustomValues) {
  TestPage page;
  Container* anchor = new Container(40, 50, 60, 70);
  anchor->SetName("anchor");
  page.AddAt(anchor, POS_ABSOLUTE);
  Run(page,
      "SetCursor(1.5, 2.5, 30.9, '40') SetHorizontalSpace(4.8) SetVerticalSpace(-2.2) "
      "SetCursorComponent('no such component')");
  EXPECT_FLOAT_EQ(page.GetCursorX(), 1.5f);
  EXPECT_FLOAT_EQ(page.GetCursorY(), 2.5f);
  EXPECT_FLOAT_EQ(page.GetCursorWidth(), 30.0f);
  EXPECT_FLOAT_EQ(page.GetCursorHeight(), 40.0f);
  EXPECT_EQ(page.GetHorizontalSpace(), 4);
  EXPECT_EQ(page.GetVerticalSpace(), -2);
  Run(page, "SetCursorComponent('anchor') SetCursorPosition(5.25, 6) SetCursorDimension(120.9, 30.2)");
  EXPECT_FLOAT_EQ(page.GetCursorX(), 5.25f);
  EXPECT_FLOAT_EQ(page.GetCursorWidth(), 120.0f);
  EXPECT_FLOAT_EQ(page.GetCursorHeight(), 30.0f);
  Run(page, "SetName(GetCustomString('k') .. ' ' .. GetCustomInteger('four') .. ' ' .. GetVerticalSpace())");
  EXPECT_EQ(page.GetName(), "custom:k 4 -2");
  Run(page, "FitComponents()");
  EXPECT_EQ(page.GetWidth(), 60);
  EXPECT_FLOAT_EQ(anchor->GetX(), 0.0f);
}

TEST_F(ScriptHostTest, GeometryFamilyFindsPageAndNestedComponents) {
  TestPage page;
  page.SetName("dialog");
  page.SetPosition(7.0f, 8.0f);
  LayoutContainer* group = new LayoutContainer();
  group->SetName("group");
  page.AddAt(group, POS_ABSOLUTE);
  Container* inner = new Container(3, 4, 10, 20);
  inner->SetName("inner");
  group->Add(inner);
  Component* plain = new Component();
  plain->SetName("plain");
  page.AddChild(plain);

  Run(page, "SetX('inner', 10.75) SetY('inner', -1.5) SetSize('inner', 30.9, 40.1)");
  EXPECT_FLOAT_EQ(inner->GetX(), 10.75f);
  EXPECT_FLOAT_EQ(inner->GetY(), -1.5f);
  EXPECT_EQ(inner->GetWidth(), 30);
  EXPECT_EQ(inner->GetHeight(), 40);
  Run(page, "SetPosition('inner', 10.75, 3.5) SetWidth('inner', 11) SetHeight('inner', 12)");
  EXPECT_FLOAT_EQ(inner->GetX(), 10.0f);
  EXPECT_FLOAT_EQ(inner->GetY(), 3.0f);
  EXPECT_EQ(inner->GetWidth(), 11);

  Run(page,
      "local x, y = GetPosition('dialog') local w, h = GetSize('inner') "
      "SetName(x .. ',' .. y .. ' ' .. w .. 'x' .. h .. ' ' .. GetX('inner') .. ' ' .. "
      "GetScreenX('inner') .. ',' .. GetScreenY('inner') .. ' ' .. GetWidth('inner') .. ' ' .. "
      "GetHeight('inner') .. ' ' .. GetY('dialog'))");
  EXPECT_EQ(page.GetName(), "7,8 11x12 10 17,11 11 12 8");

  // A name of no component, and a component that is not a container: no
  // effect and no results.
  page.SetName("dialog");
  Run(page, "SetX('plain', 5) SetName(tostring == nil and (GetX('plain') == nil and "
            "GetX('nobody') == nil) and 'none' or 'some')");
  EXPECT_EQ(page.GetName(), "none");
}

}  // namespace

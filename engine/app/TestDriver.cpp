// The test driver: scripted input, captures and the fixed time step.
#include "engine/app/TestDriver.h"

#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "engine/app/Application.h"
#include "engine/display/DisplayWindow.h"
#include "platform/Backend.h"
#include "platform/Timer.h"
#include "platform/Window.h"

using namespace platform;

namespace {
std::vector<TestDriver::Event> g_configured;
bool g_haveScript = false;
bool g_wantFixedStep = false;
std::string g_captureFolder = ".";
std::FILE* g_frameTimes = nullptr;

// Microseconds on one of the clocks.
int64_t ClockMicroseconds(clockid_t clock) {
  timespec t{};
  clock_gettime(clock, &t);
  return static_cast<int64_t>(t.tv_sec) * 1000000 + t.tv_nsec / 1000;
}

bool FixedStepWanted() {
  const char* fixed = std::getenv("TILVARAN_FIXED_STEP");
  return fixed && std::string(fixed) == "1";
}

// A relative path taken from the working directory of now.
std::string Absolute(const std::string& path) {
  if (path.empty() || path[0] == '/') return path;
  char cwd[4096];
  if (!getcwd(cwd, sizeof cwd)) return path;
  return path == "." ? std::string(cwd) : std::string(cwd) + "/" + path;
}
}  // namespace

uint32_t TestDriver::KeyCode(const std::string& name) {
  std::string n;
  for (char c : name) n += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  if (n.size() == 1 && (std::isalnum(static_cast<unsigned char>(n[0])))) return static_cast<uint8_t>(n[0]);
  if (n.size() >= 2 && n[0] == 'F' && std::isdigit(static_cast<unsigned char>(n[1]))) {
    const int f = std::atoi(n.c_str() + 1);
    if (f >= 1 && f <= 12) return VK_F1 + static_cast<uint32_t>(f - 1);
  }
  static const struct {
    const char* name;
    uint32_t code;
  } kNames[] = {{"RETURN", VK_RETURN}, {"ENTER", VK_RETURN}, {"ESCAPE", VK_ESCAPE},
                {"TAB", VK_TAB},       {"SPACE", VK_SPACE}, {"BACK", VK_BACK},
                {"BACKSPACE", VK_BACK}, {"DELETE", VK_DELETE}, {"LEFT", VK_LEFT},
                {"RIGHT", VK_RIGHT},   {"UP", VK_UP},       {"DOWN", VK_DOWN},
                {"HOME", VK_HOME},     {"END", VK_END},     {"SHIFT", VK_SHIFT},
                {"CONTROL", VK_CONTROL}, {"PAUSE", VK_PAUSE}};
  for (const auto& k : kNames)
    if (n == k.name) return k.code;
  return 0;
}

std::vector<TestDriver::Event> TestDriver::Parse(const std::string& script, std::string* errors) {
  std::vector<Event> events;
  std::istringstream in(script);
  std::string line;
  int number = 0;
  auto fail = [&](const std::string& why) {
    if (errors) *errors += "line " + std::to_string(number) + ": " + why + "\n";
  };
  while (std::getline(in, line)) {
    ++number;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    const size_t start = line.find_first_not_of(" \t");
    if (start == std::string::npos || line[start] == '#') continue;
    std::istringstream words(line.substr(start));
    std::string at, verb;
    words >> at >> verb;
    Event e;
    char* end = nullptr;
    const unsigned long frame = at.size() > 1 && at[0] == '@' ? std::strtoul(at.c_str() + 1, &end, 10) : 0;
    if (!frame || !end || *end != '\0' || frame > 0xFFFFFFFFul) {
      fail("expected @FRAME (from 1)");
      continue;
    }
    e.frame = static_cast<uint32_t>(frame);
    e.verb = verb;
    if (verb == "move" || verb == "down" || verb == "up" || verb == "rdown" || verb == "rup") {
      if (!(words >> e.x >> e.y)) {
        fail("expected X Y");
        continue;
      }
    } else if (verb == "key") {
      words >> e.text;
      if (!KeyCode(e.text)) {
        fail("unknown key '" + e.text + "'");
        continue;
      }
    } else if (verb == "char") {
      std::string rest;
      std::getline(words, rest);
      const size_t first = rest.find_first_not_of(' ');
      if (first == std::string::npos) {
        fail("expected a character");
        continue;
      }
      e.text = rest.substr(first, 1);
    } else if (verb == "capture") {
      words >> e.text;
      bool safe = !e.text.empty();
      for (char c : e.text)
        if (!std::isalnum(static_cast<unsigned char>(c)) && c != '_' && c != '-' && c != '.') safe = false;
      if (!safe || e.text[0] == '.') {
        fail("capture needs a plain file name (letters, digits, _ - .)");
        continue;
      }
    } else if (verb != "quit") {
      fail("unknown event '" + verb + "'");
      continue;
    }
    events.push_back(e);
  }
  // Keep the file's order within one frame, frames ascending.
  std::stable_sort(events.begin(), events.end(),
                   [](const Event& a, const Event& b) { return a.frame < b.frame; });
  return events;
}

void TestDriver::StartFixedStepFromEnvironment() {
  if (FixedStepWanted()) SetFixedStep(true);
}

void TestDriver::ConfigureFromEnvironment() {
  g_wantFixedStep = FixedStepWanted();
  const char* capture = std::getenv("TILVARAN_CAPTURE");
  g_captureFolder = Absolute(capture && *capture ? capture : ".");
  const char* times = std::getenv("TILVARAN_FRAME_TIMES");
  if (times && *times && g_frameTimes == nullptr) {
    g_frameTimes = std::fopen(Absolute(times).c_str(), "w");
    if (g_frameTimes == nullptr)
      std::fprintf(stderr, "tilvaran: TILVARAN_FRAME_TIMES: cannot write %s\n", times);
    else
      std::fputs("# frame main-thread-cpu-us process-cpu-us wall-us\n", g_frameTimes);
  }
  const char* path = std::getenv("TILVARAN_SCRIPT");
  if (!path || !*path) return;
  std::ifstream file(Absolute(path), std::ios::binary);
  if (!file) {
    std::fprintf(stderr, "tilvaran: TILVARAN_SCRIPT: cannot read %s\n", path);
    return;
  }
  std::stringstream text;
  text << file.rdbuf();
  std::string errors;
  g_configured = Parse(text.str(), &errors);
  g_haveScript = true;
  if (!errors.empty()) std::fprintf(stderr, "tilvaran: TILVARAN_SCRIPT %s:\n%s", path, errors.c_str());
}

void TestDriver::Start(Application*) {
  if (g_haveScript) events_ = g_configured;
  if (g_frameTimes != nullptr) {
    // Line 0: the start-up before the first frame tick.
    lastThreadCpu_ = ClockMicroseconds(CLOCK_THREAD_CPUTIME_ID);
    lastProcessCpu_ = ClockMicroseconds(CLOCK_PROCESS_CPUTIME_ID);
    lastWall_ = ClockMicroseconds(CLOCK_MONOTONIC);
    std::fprintf(g_frameTimes, "0 %lld %lld -\n", static_cast<long long>(lastThreadCpu_),
                 static_cast<long long>(lastProcessCpu_));
  }
  // Only now: start-up measures against the real clock.
  if (g_wantFixedStep) SetFixedStep(true);
}

bool TestDriver::BeforeFrame(uint32_t frame, Application* app) {
  if (IsFixedStep() && advancedFrame_ != frame) {
    advancedFrame_ = frame;
    AdvanceFixedClock(app->GetFramePeriod());
  }
  if (injectedFrame_ == frame || next_ >= events_.size()) return false;
  injectedFrame_ = frame;
  HWND window = app->GetDisplay() ? app->GetDisplay()->GetHwnd() : nullptr;
  bool queued = false;
  for (; next_ < events_.size() && events_[next_].frame <= frame; ++next_) {
    const Event& e = events_[next_];
    if (e.verb == "capture") {
      captures_.push_back(e.text);
      continue;
    }
    if (!window) continue;
    NativeEvent n;
    n.x = e.x;
    n.y = e.y;
    auto inject = [&](NativeEvent::Type type) {
      n.type = type;
      InjectNativeEvent(window, n);
      queued = true;
    };
    if (e.verb == "move") {
      inject(NativeEvent::MouseMove);
    } else if (e.verb == "down" || e.verb == "up" || e.verb == "rdown" || e.verb == "rup") {
      n.button = e.verb[0] == 'r' ? 3 : 1;
      inject(NativeEvent::MouseMove);
      inject(e.verb == "down" || e.verb == "rdown" ? NativeEvent::ButtonDown : NativeEvent::ButtonUp);
    } else if (e.verb == "key") {
      n.key = KeyCode(e.text);
      inject(NativeEvent::KeyDown);
      inject(NativeEvent::KeyUp);
    } else if (e.verb == "char") {
      n.text = e.text;
      inject(NativeEvent::Text);
    } else if (e.verb == "quit") {
      inject(NativeEvent::CloseRequest);
    }
  }
  if (!captures_.empty() && !KeepsPresentedPictures()) {
    SetKeepPresentedPictures(true);
    keepingForCaptures_ = true;
  }
  return queued;
}

void TestDriver::AfterFrame(uint32_t frame) {
  if (g_frameTimes != nullptr) WriteFrameTimes(frame);
  if (captures_.empty()) return;
  for (const std::string& name : captures_) {
    std::string error;
    if (!CapturePicture(g_captureFolder + "/" + name + ".png", &error))
      std::fprintf(stderr, "tilvaran: capture %s: %s\n", name.c_str(), error.c_str());
  }
  captures_.clear();
  if (keepingForCaptures_) SetKeepPresentedPictures(false);
  keepingForCaptures_ = false;
  // Writing the pictures counts for no frame.
  if (g_frameTimes != nullptr) {
    lastThreadCpu_ = ClockMicroseconds(CLOCK_THREAD_CPUTIME_ID);
    lastProcessCpu_ = ClockMicroseconds(CLOCK_PROCESS_CPUTIME_ID);
    lastWall_ = ClockMicroseconds(CLOCK_MONOTONIC);
  }
}

void TestDriver::WriteFrameTimes(uint32_t frame) {
  const int64_t thread = ClockMicroseconds(CLOCK_THREAD_CPUTIME_ID);
  const int64_t process = ClockMicroseconds(CLOCK_PROCESS_CPUTIME_ID);
  const int64_t wall = ClockMicroseconds(CLOCK_MONOTONIC);
  std::fprintf(g_frameTimes, "%u %lld %lld %lld\n", frame,
               static_cast<long long>(thread - lastThreadCpu_),
               static_cast<long long>(process - lastProcessCpu_),
               static_cast<long long>(wall - lastWall_));
  std::fflush(g_frameTimes);
  lastThreadCpu_ = thread;
  lastProcessCpu_ = process;
  lastWall_ = wall;
}

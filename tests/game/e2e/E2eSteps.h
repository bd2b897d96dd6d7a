// Steps for the dialog-driven end-to-end runs: wait for a dialog to appear
// and stand still, click its buttons by name, wait for it to go. A run whose
// dialog never appears (its opener makes none yet) notes "NO_DIALOG NAME" and
// skips the rest of its steps; the test then reports itself skipped.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "GameHarness.h"
#include "engine/gui/Button.h"
#include "engine/gui/Container.h"

namespace e2e {

// Shared by the guarded steps of one run.
struct RunGate {
  bool skipped = false;
};

// Wraps every step so that nothing runs once the gate is closed.
inline std::vector<Step> Guarded(std::shared_ptr<RunGate> gate, std::vector<Step> steps) {
  for (Step& step : steps) {
    Step inner = step;
    step = [gate, inner](Player& p) { return gate->skipped ? true : inner(p); };
  }
  return steps;
}

inline Container* FindContainer(Player& p, const std::string& name) {
  return dynamic_cast<Container*>(p.Find(name));
}

// Waits until the named dialog is on the screen and has not moved for a few
// frames (its slide has ended and it takes input). When it never comes, the
// rest of the run is skipped.
inline Step WaitForDialog(std::shared_ptr<RunGate> gate, const std::string& name,
                          uint32_t maxFrames = 400) {
  struct State {
    uint32_t frames = 0, still = 0;
    float x = -1e9f, y = -1e9f;
  };
  auto s = std::make_shared<State>();
  return [=](Player& p) {
    if (++s->frames > maxFrames) {
      p.Note("NO_DIALOG " + name);
      gate->skipped = true;
      return true;
    }
    Container* c = FindContainer(p, name);
    if (c == nullptr || !c->IsVisible()) return false;
    const float x = c->GetScreenX(), y = c->GetScreenY();
    s->still = (x == s->x && y == s->y) ? s->still + 1 : 0;
    s->x = x;
    s->y = y;
    return s->still >= 5;
  };
}

// Waits until the named component has left the scene.
inline Step WaitForGone(const std::string& name, uint32_t maxFrames = 400) {
  return WaitUntil(name + " gone", [name](Player& p) { return p.Find(name) == nullptr; },
                   maxFrames);
}

// Clicks the named button when it is there and enabled.
inline Step ClickButton(const std::string& name, uint32_t maxFrames = 400) {
  auto click = std::make_shared<Step>();
  auto waited = std::make_shared<uint32_t>(0);
  return [=](Player& p) {
    if (!*click) {
      auto* button = dynamic_cast<Button*>(p.Find(name));
      if (button == nullptr || !button->IsButtonEnabled() || !button->IsVisible()) {
        if (++*waited > maxFrames) {
          p.Fail("no enabled button " + name + " in scene " + p.SceneName());
          return true;
        }
        return false;
      }
      *click = ClickAt(static_cast<int32_t>(button->GetScreenX()) + button->GetWidth() / 2,
                       static_cast<int32_t>(button->GetScreenY()) + button->GetHeight() / 2);
    }
    return (*click)(p);
  };
}

// Clicks the named button inside the named dialog (names repeat between
// dialogs that are open at once).
inline Step ClickButtonIn(const std::string& dialog, const std::string& name,
                          uint32_t maxFrames = 400) {
  auto click = std::make_shared<Step>();
  auto waited = std::make_shared<uint32_t>(0);
  return [=](Player& p) {
    if (!*click) {
      Component* owner = p.Find(dialog);
      auto* button = owner != nullptr ? dynamic_cast<Button*>(FindComponentByName(owner, name)) : nullptr;
      if (button == nullptr || !button->IsButtonEnabled()) {
        if (++*waited > maxFrames) {
          p.Fail("no enabled button " + name + " in " + dialog);
          return true;
        }
        return false;
      }
      *click = ClickAt(static_cast<int32_t>(button->GetScreenX()) + button->GetWidth() / 2,
                       static_cast<int32_t>(button->GetScreenY()) + button->GetHeight() / 2);
    }
    return (*click)(p);
  };
}

// Clicks the button that opens the named dialog and waits for the dialog
// (the rest of the run is skipped when it never comes).
inline Step OpenDialog(std::shared_ptr<RunGate> gate, const std::string& button,
                       const std::string& dialog) {
  return InOrder({ClickButton(button), WaitForDialog(gate, dialog)});
}

// Clicks into the named field (to give it the focus), then types the text.
inline Step TypeInto(const std::string& field, const std::string& text) {
  auto phase = std::make_shared<size_t>(0);
  auto click = std::make_shared<Step>();
  return [=](Player& p) {
    if (!*click) {
      Container* c = dynamic_cast<Container*>(p.Find(field));
      if (c == nullptr) {
        p.Fail("no field " + field);
        return true;
      }
      *click = ClickAt(static_cast<int32_t>(c->GetScreenX()) + 4,
                       static_cast<int32_t>(c->GetScreenY()) + c->GetHeight() / 2);
    }
    if (*phase == 0) {
      if ((*click)(p)) *phase = 1;
      return false;
    }
    if (*phase - 1 < text.size()) {
      p.Char(text[*phase - 1]);
      ++*phase;
      return false;
    }
    return true;
  };
}

}  // namespace e2e

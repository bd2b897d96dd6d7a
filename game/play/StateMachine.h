// StateMachine: the small table-driven machine of the games and the game
// view. Named states with an optional per-frame handler, and a transition
// table indexed by (state, event) whose entries name a target state and an
// optional handler. Posted events are queued and drained in order, so a
// handler may post further events without recursion: they run after it
// returns, each looked up from the state the previous one led to. During a
// transition handler the machine is still in the source state; the target is
// set after the handler returns (overwriting a SetCurrentState made by it).
// Events and states outside the table are ignored. A handler that throws
// leaves the machine in its source state with an empty queue, ready for the
// next event; the exception goes on to the caller. Main thread only.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/base/DynamicArray.h"

class StateMachineBase {
 public:
  virtual ~StateMachineBase() = default;
  virtual void PostEvent(int32_t event) = 0;
  virtual const std::string& GetStateName(int32_t state) const = 0;
  virtual std::string& GetEventName(int32_t event) = 0;
  virtual int32_t GetCurrentState() const = 0;
  virtual void SetCurrentState(int32_t state) = 0;
  virtual void Update() = 0;
  virtual void SetName(const std::string& name) = 0;
  virtual const std::string& GetName() const = 0;
};

template <class Owner>
class StateMachine : public StateMachineBase {
 public:
  using StateHandler = void (Owner::*)();
  using TransitionHandler = void (Owner::*)(int32_t from, int32_t to, int32_t event);

  StateMachine(int32_t stateCount, Owner* owner, int32_t initialState, int32_t eventCount)
      : stateCount_(stateCount < 0 ? 0 : stateCount),
        eventCount_(eventCount < 0 ? 0 : eventCount),
        currentState_(initialState),
        owner_(owner),
        transitions_(static_cast<size_t>(stateCount_) * eventCount_),
        states_(static_cast<size_t>(stateCount_)),
        eventNames_(static_cast<size_t>(eventCount_)),
        queue_(10) {}

  void AddState(int32_t state, StateHandler handler, const std::string& name) {
    if (!ValidState(state)) return;
    states_[state].handler = handler;
    states_[state].name = name;
  }

  // Replaces any transition set before for (from, event). The name is kept
  // only together with a handler.
  void AddTransition(int32_t from, int32_t to, int32_t event, TransitionHandler handler,
                     const std::string& name) {
    if (!ValidState(from) || !ValidEvent(event)) return;
    Transition& t = transitions_[static_cast<size_t>(from) * eventCount_ + event];
    t.hasTarget = true;
    t.target = to;
    t.handler = handler;
    t.name = handler != nullptr ? name : std::string();
  }

  void PostEvent(int32_t event) override {
    queue_.AddElement(event);
    if (dispatching_ != 0) return;
    dispatching_ = 1;
    try {
      for (uint32_t i = 0; i < queue_.Size(); ++i) {
        int32_t e = queue_.ElementAt(i);
        int32_t from = currentState_;
        if (!ValidState(from) || !ValidEvent(e)) continue;
        const Transition t = transitions_[static_cast<size_t>(from) * eventCount_ + e];
        if (t.handler != nullptr) (owner_->*t.handler)(from, t.target, e);
        if (t.hasTarget) currentState_ = t.target;
      }
    } catch (...) {
      // The throwing transition is not taken and the events queued behind
      // it are dropped; the machine takes the next event as usual.
      queue_.RemoveAllElements();
      dispatching_ = 0;
      throw;
    }
    queue_.RemoveAllElements();
    dispatching_ = 0;
  }

  const std::string& GetStateName(int32_t state) const override {
    return ValidState(state) ? states_[state].name : empty_;
  }
  std::string& GetEventName(int32_t event) override {
    return ValidEvent(event) ? eventNames_[event] : scratch_;
  }
  // The name of the transition for (state, event); empty when it has none.
  const std::string& GetTransitionName(int32_t state, int32_t event) const {
    if (!ValidState(state) || !ValidEvent(event)) return empty_;
    return transitions_[static_cast<size_t>(state) * eventCount_ + event].name;
  }
  int32_t GetCurrentState() const override { return currentState_; }
  void SetCurrentState(int32_t state) override { currentState_ = state; }
  void Update() override {
    if (!ValidState(currentState_)) return;
    StateHandler handler = states_[currentState_].handler;
    if (handler != nullptr) (owner_->*handler)();
  }
  void SetName(const std::string& name) override { name_ = name; }
  const std::string& GetName() const override { return name_; }

 private:
  struct State {
    StateHandler handler = nullptr;
    std::string name;
  };
  struct Transition {
    bool hasTarget = false;
    int32_t target = 0;
    TransitionHandler handler = nullptr;
    std::string name;
  };

  bool ValidState(int32_t state) const { return state >= 0 && state < stateCount_; }
  bool ValidEvent(int32_t event) const { return event >= 0 && event < eventCount_; }

  std::string name_;
  int32_t dispatching_ = 0;
  int32_t stateCount_;
  int32_t eventCount_;
  int32_t currentState_;
  Owner* owner_;
  std::vector<Transition> transitions_;
  std::vector<State> states_;
  std::vector<std::string> eventNames_;
  DynamicArray<int32_t> queue_;
  std::string empty_;
  std::string scratch_;
};

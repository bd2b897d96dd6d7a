// The table-driven state machine.
#include "game/play/StateMachine.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

namespace {

struct Owner {
  StateMachine<Owner>* machine = nullptr;
  std::vector<std::string> log;
  int updates = 0;

  void Tick() { ++updates; }
  void Record(int32_t from, int32_t to, int32_t event) {
    log.push_back(std::to_string(from) + ">" + std::to_string(to) + "@" + std::to_string(event) +
                  " in " + std::to_string(machine->GetCurrentState()));
  }
  void PostTwo(int32_t from, int32_t to, int32_t event) {
    Record(from, to, event);
    machine->PostEvent(2);
    machine->PostEvent(3);
    log.push_back("posted");
  }
  // Posts an event behind itself, then fails.
  void Fail(int32_t from, int32_t to, int32_t event) {
    Record(from, to, event);
    machine->PostEvent(2);
    throw std::runtime_error("handler failed");
  }
  void Jump(int32_t from, int32_t to, int32_t event) {
    Record(from, to, event);
    machine->SetCurrentState(4);
  }
};

}  // namespace

TEST(StateMachine, QueuedEventsRunInOrderAfterTheHandler) {
  Owner owner;
  StateMachine<Owner> machine(20, &owner, 0, 20);
  owner.machine = &machine;
  machine.AddTransition(0, 1, 1, &Owner::PostTwo, "TR_A");
  machine.AddTransition(1, 2, 2, &Owner::Record, "TR_B");
  machine.AddTransition(2, 3, 3, &Owner::Record, "TR_C");
  machine.AddTransition(1, 9, 3, &Owner::Record, "TR_WRONG");  // 3 is looked up from state 2
  machine.PostEvent(1);
  EXPECT_EQ(owner.log, (std::vector<std::string>{"0>1@1 in 0", "posted", "1>2@2 in 1", "2>3@3 in 2"}));
  EXPECT_EQ(machine.GetCurrentState(), 3);
}

// The exception reaches the caller; the transition is not taken, the event
// queued behind it is dropped and the next event is handled at once.
TEST(StateMachine, AThrowingHandlerLeavesTheMachineReadyForTheNextEvent) {
  Owner owner;
  StateMachine<Owner> machine(20, &owner, 0, 20);
  owner.machine = &machine;
  machine.AddTransition(0, 1, 1, &Owner::Fail, "TR_Fail");
  machine.AddTransition(0, 5, 2, &Owner::Record, "TR_Dropped");
  machine.AddTransition(0, 3, 4, &Owner::Record, "TR_Next");
  EXPECT_THROW(machine.PostEvent(1), std::runtime_error);
  EXPECT_EQ(machine.GetCurrentState(), 0);
  machine.PostEvent(4);
  EXPECT_EQ(owner.log, (std::vector<std::string>{"0>1@1 in 0", "0>3@4 in 0"}));
  EXPECT_EQ(machine.GetCurrentState(), 3);
}

TEST(StateMachine, UnknownEventsAndSelfTransitions) {
  Owner owner;
  StateMachine<Owner> machine(20, &owner, 0, 20);
  owner.machine = &machine;
  machine.AddTransition(0, 0, 5, &Owner::Record, "TR_Self");
  machine.AddTransition(0, 2, 6, nullptr, "*");
  machine.PostEvent(7);  // no transition: nothing
  machine.PostEvent(25);  // outside the table: nothing
  EXPECT_TRUE(owner.log.empty());
  machine.PostEvent(5);
  machine.PostEvent(5);
  EXPECT_EQ(owner.log.size(), 2u);
  EXPECT_EQ(machine.GetCurrentState(), 0);
  EXPECT_EQ(machine.GetTransitionName(0, 5), "TR_Self");
  EXPECT_EQ(machine.GetTransitionName(0, 6), "");  // no handler: no name
  machine.PostEvent(6);
  EXPECT_EQ(machine.GetCurrentState(), 2);
}

TEST(StateMachine, TableTargetOverridesSetCurrentStateAndLaterTransitionWins) {
  Owner owner;
  StateMachine<Owner> machine(20, &owner, 0, 20);
  owner.machine = &machine;
  machine.AddTransition(0, 3, 1, &Owner::Record, "TR_First");
  machine.AddTransition(0, 1, 1, &Owner::Jump, "TR_Jump");
  machine.PostEvent(1);
  EXPECT_EQ(owner.log, (std::vector<std::string>{"0>1@1 in 0"}));
  EXPECT_EQ(machine.GetCurrentState(), 1);  // not 4 from the handler, not 3
}

TEST(StateMachine, UpdateRunsTheCurrentStatesHandler) {
  Owner owner;
  StateMachine<Owner> machine(20, &owner, 1, 20);
  machine.AddState(1, &Owner::Tick, "Running");
  machine.AddState(2, nullptr, "Still");
  machine.SetName("TEST");
  machine.GetEventName(4) = "Go";
  machine.Update();
  machine.Update();
  machine.SetCurrentState(2);
  machine.Update();
  EXPECT_EQ(owner.updates, 2);
  EXPECT_EQ(machine.GetStateName(1), "Running");
  EXPECT_EQ(machine.GetEventName(4), "Go");
  EXPECT_EQ(machine.GetName(), "TEST");
}

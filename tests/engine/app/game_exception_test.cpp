// Exception texts: copies, exact formatting, bounded quotes, null arguments.
#include "engine/app/GameException.h"

#include <gtest/gtest.h>

#include <string>

TEST(GameTextException, KeepsCodeAndCopiesText) {
  char buffer[] = "ERROR - Can't read from registry.\n";
  GameTextException e(0, buffer);
  buffer[0] = 'X';
  EXPECT_EQ(e.GetCode(), 0);
  EXPECT_STREQ(e.GetMessage(), "ERROR - Can't read from registry.\n");
  EXPECT_STREQ(GameTextException(3, static_cast<const char*>(nullptr)).GetMessage(), "");
  EXPECT_EQ(GameTextException(3, std::string("x")).GetCode(), 3);
}

TEST(GameTextException, FormatsOneAndTwoArguments) {
  EXPECT_STREQ(GameTextException(0, "ID not found: %s\n", "IMAGE_X").GetMessage(),
               "ID not found: IMAGE_X\n");
  EXPECT_STREQ(GameTextException(0, "Archive %s does not contain file %s.\n", "tilvaran.dat",
                                 "images/a.png")
                   .GetMessage(),
               "Archive tilvaran.dat does not contain file images/a.png.\n");
  EXPECT_STREQ(GameTextException(0, "[%s]", nullptr).GetMessage(), "[]");
  EXPECT_STREQ(GameTextException(0, "<%s>", std::string("s")).GetMessage(), "<s>");
  EXPECT_STREQ(GameTextException(0, "%s/%s", std::string("a"), std::string("b")).GetMessage(),
               "a/b");
  EXPECT_STREQ(GameTextException(0, "[%s|%s]", nullptr, "b").GetMessage(), "[|b]");
}

// An argument is input the error quotes: its first 256 bytes and "...",
// never a UTF-8 sequence cut in two.
TEST(GameTextException, LongArgumentsAreQuotedInPartAndWidthFormatsAreExact) {
  const std::string bound(256, 'q');
  EXPECT_EQ(std::string(GameTextException(0, "ERROR: %s!\n", bound.c_str()).GetMessage()),
            "ERROR: " + bound + "!\n");
  const std::string longText(10000, 'q');
  GameTextException e(0, "ERROR: %s!\n", longText.c_str());
  EXPECT_EQ(std::string(e.GetMessage()), "ERROR: " + bound + "...!\n");
  const std::string accents = std::string(255, 'a') + "\xC3\xA9\xC3\xA9";
  GameTextException two(0, "%s|%s", longText, accents);
  EXPECT_EQ(std::string(two.GetMessage()), bound + "...|" + std::string(255, 'a') + "...");
  // A width larger than the format and argument lengths together.
  GameTextException wide(0, "%40s|", "x");
  EXPECT_EQ(std::string(wide.GetMessage()), std::string(39, ' ') + "x|");
}

TEST(GameTextException, CopiesOwnTheirTextInAnyDestructionOrder) {
  auto* original = new GameTextException(0, "ERROR: %s\n", "one");
  auto* copy = new GameTextException(*original);
  auto* copyOfCopy = new GameTextException(*copy);
  EXPECT_NE(original->GetMessage(), copy->GetMessage());
  EXPECT_NE(copy->GetMessage(), copyOfCopy->GetMessage());
  delete copy;
  EXPECT_STREQ(original->GetMessage(), "ERROR: one\n");
  delete original;
  EXPECT_STREQ(copyOfCopy->GetMessage(), "ERROR: one\n");
  delete copyOfCopy;
}

TEST(GameTextException, CaughtByValueAndAsGameException) {
  try {
    throw GameTextException(0, "ERROR: thrown.\n");
  } catch (const GameTextException& thrown) {
    GameTextException e(thrown);  // the entry works on its own copy
    EXPECT_STREQ(e.GetMessage(), "ERROR: thrown.\n");
  }
  bool caught = false;
  try {
    throw GameTextException(0, "x");
  } catch (const GameException&) {
    caught = true;
  }
  EXPECT_TRUE(caught);
}

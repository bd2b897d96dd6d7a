// GameException and GameTextException: the exceptions with which the engine
// and the game report every error they do not handle on the spot. The message
// of a GameTextException is the text the player sees in the error box.
#pragma once

#include <cstdint>
#include <string>

// Base of the system's exceptions; never thrown by itself.
class GameException {
 public:
  GameException() = default;
  GameException(const GameException&) = default;
  GameException& operator=(const GameException&) = default;
  virtual ~GameException();
};

// An exception with a code (0 everywhere in the system) and its own copy of a
// complete message text, most of them "ERROR: ...\n".
class GameTextException : public GameException {
 public:
  // The message is a copy of text (null counts as "").
  GameTextException(int32_t code, const char* text);
  GameTextException(int32_t code, const std::string& text);
  // The message is format filled printf-style with the string argument(s),
  // each quoted as platform::QuoteInput bounds it; the result is measured
  // first, so any length is exact. A null argument is "".
  GameTextException(int32_t code, const char* format, const char* argument);
  GameTextException(int32_t code, const char* format, const char* first, const char* second);
  GameTextException(int32_t code, const char* format, const std::string& argument)
      : GameTextException(code, format, argument.c_str()) {}
  GameTextException(int32_t code, const char* format, const std::string& first,
                    const std::string& second)
      : GameTextException(code, format, first.c_str(), second.c_str()) {}

  GameTextException(const GameTextException&) = default;
  GameTextException& operator=(const GameTextException&) = default;
  ~GameTextException() override;

  virtual int32_t GetCode() const;
  virtual const char* GetMessage() const;

 private:
  int32_t code_;
  std::string message_;
};

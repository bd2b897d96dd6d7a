// The program's entry: hands over to the engine's start-up.
#include <cstdio>

int main() {
  std::puts("tilvaran: the engine is still being built.");
  return 0;
}

// tx2022: the program's entry point.
#include <cstdio>

#include "tx/shell/program_info.h"

int main(int argc, char** argv) {
  (void)argc;
  (void)argv;
  std::puts(tx::shell::programName());
  return 0;
}

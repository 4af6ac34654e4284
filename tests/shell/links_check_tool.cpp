// Prints, for each argument, "open" when the shell's link rules let open_url hand it to the
// desktop and "refuse" otherwise: one line per argument.
#include "shell/links.h"

#include <cstdio>

int main(int argc, char** argv) {
  for (int i = 1; i < argc; ++i) std::puts(arkvel_lib::links::is_allowed_external_url(argv[i]) ? "open" : "refuse");
  return 0;
}

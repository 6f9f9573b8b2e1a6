/* A small program that answers "--version" as lodgedesk does, or misbehaves as the environment
   variable FAKE_LODGEDESK tells: "hang" runs on, "fail" ends with exit code 3, "other" names
   another program. The updater's tests download it. */
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

int main(int argc, char** argv) {
  const char* mode = getenv("FAKE_LODGEDESK");
  if (!mode) mode = "";
  if (argc == 2 && strcmp(argv[1], "--version") == 0) {
    if (strcmp(mode, "hang") == 0) sleep(60);
    if (strcmp(mode, "fail") == 0) return 3;
    puts(strcmp(mode, "other") == 0 ? "sleep (GNU coreutils) 9.1" : "lodgedesk 9.9");
    return 0;
  }
  return 0;
}

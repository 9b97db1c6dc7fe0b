/*
 * Parses the command line, then runs the game unless parsing gave an exit code.
 */
#include "app/game_app.h"

int main(int argc, char** argv) {
  vellaby::AppOptions options;
  if (auto code = vellaby::ParseCommandLine(argc, argv, options)) return *code;
  return vellaby::RunApp(options);
}

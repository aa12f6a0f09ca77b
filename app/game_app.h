#pragma once
// Start-up: folders, the log, the preference store, the world and its scenes, the main loop,
// and the save on the way out.

#include "app/command_line.h"

namespace lacq::app {

// Runs the game; returns the process exit status.
int run_game(const Options& options);
// Prints every stored preference as one JSON object; returns the exit status.
int print_prefs(const Options& options);
// Checks every scene file of the build list, and --scene-file if given, without a window:
// prints one line per fault and returns 1 if there is any, else 0.
int check_scenes(const Options& options);

// The build index a --scene-file is registered under.
constexpr int kSceneFileIndex = 100;

}  // namespace lacq::app

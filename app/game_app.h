#pragma once
// Start-up: folders, the log, the preference store, the world and its scenes, the main loop,
// and the save on the way out.

#include "app/command_line.h"

namespace lacq::app {

// Runs the game; returns the process exit status.
int run_game(const Options& options);
// Prints every stored preference as one JSON object; returns the exit status.
int print_prefs(const Options& options);

}  // namespace lacq::app

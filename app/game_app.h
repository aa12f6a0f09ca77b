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

// For a program's main(), once, before anything is allocated in earnest: blocks of 128 KiB and
// more (decoded pictures, the GL driver's texture storage) get pages of their own, handed back
// to the system when freed. Left to itself glibc raises this threshold the first time such a
// block is freed, and from then on blocks of that size come from the heap arenas, whose holes
// the driver's mixed sizes never fill again: with the live heap level, the game grew by about
// 8 MiB every 30 makeovers, for good. Setting it holds it fixed. A process-wide setting, so it
// belongs to the program, not to a library (tests keep glibc's own); nothing without glibc.
void hold_the_allocators_mmap_threshold();

// The build index a --scene-file is registered under.
constexpr int kSceneFileIndex = 100;

}  // namespace lacq::app

/*
 * Turns the command line into options and hands them to one mode, whose return value becomes the
 * exit status.
 */
#include <cstdio>

#include "app/command_line.h"
#include "app/game_app.h"
#include "engine/core/log.h"

int main(int argc, char** argv) {
    lacq::app::hold_the_allocators_mmap_threshold();
    lacq::app::ParseResult parsed = lacq::app::parse_command_line(argc, argv);
    // The dereference of parsed.options below relies on this early return.
    if (!parsed.options) {
        std::fprintf(stderr, "lacqueria: %s (%s)\n", parsed.error.c_str(), lacq::app::usage());
        return 2;
    }
    const lacq::app::Options& options = *parsed.options;
    lacq::Log::set_verbose(options.verbose);
    if (options.help) {
        std::printf("%s\n%s\n", lacq::app::usage(), lacq::app::help());
        return 0;
    }
    // With both flags set, print_prefs wins and the scenes go unchecked.
    if (options.print_prefs) return lacq::app::print_prefs(options);
    if (options.check_scenes) return lacq::app::check_scenes(options);
    return lacq::app::run_game(options);
}

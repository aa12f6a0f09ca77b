#pragma once
// Runs a program to completion, feeding it standard input and collecting its standard output,
// standard error and exit status. For end-to-end tests of the built game.

#include <string>
#include <vector>

namespace lacq::test {

struct ProcessResult {
    int exit_code = -1;  // -1 if it did not exit normally
    int signal = 0;      // the signal that ended it, if one did
    std::string out;
    std::string err;
};

ProcessResult run_process(const std::vector<std::string>& args, const std::string& input = {});

// The built game executable with `args`, headless (offscreen video, dummy audio).
ProcessResult run_game(const std::vector<std::string>& args, const std::string& input = {});

std::vector<std::string> split_lines(const std::string& text);

}  // namespace lacq::test

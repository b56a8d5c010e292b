#pragma once

#include <optional>

// The two options a user or a packaging tool may ask the game for, answered
// before any window or display is needed:
//   -h, --help      German usage on stdout
//   -v, --version   "mondlandung VERSION" on stdout
// Anything else is left for the toolkit (-platform, -style …).
namespace CommandLine {

// The exit status when an option was answered, otherwise nothing: the game
// then starts.
std::optional<int> answer(int argc, char *argv[]);

} // namespace CommandLine

#pragma once

#include <optional>

// The two options a user or a packaging tool may ask the game for, answered
// before any window or display is needed:
//   -h, --help      German usage on stdout
//   -v, --version   "mondlandung VERSION" on stdout
// The toolkit's own options (-platform xcb, -style fusion …) are left for
// it; any other option or argument is a wrong call: one German line on
// stderr and status 2, before a window or a display is asked for.
namespace CommandLine {

// The exit status when an option was answered or the call was wrong,
// otherwise nothing: the game then starts.
std::optional<int> answer(int argc, char *argv[]);

} // namespace CommandLine

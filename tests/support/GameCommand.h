#pragma once
#include <string>
#include <vector>

namespace testsupport {

// The game's program as a test starts it. A test gives it a keys file naming a host of its own
// (a TestHttpServer or a skypaw-adhost on a free port); without one the game runs offline, so no
// test ever talks to whatever listens on the shipped keys' port. Tests start the game only
// through these.
//
// A shell command: the program (with --offline when the flags name no --keys), then the flags,
// which may end in redirections.
std::string GameCommand(const std::string& flags);
// The same as an argument list, the program first, for spawning it directly.
std::vector<std::string> GameArgv(const std::vector<std::string>& flags);

}  // namespace testsupport

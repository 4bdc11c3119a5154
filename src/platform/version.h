// What --version prints after the program's name.
#pragma once

// The project's version, then the commit built where the build knew it:
// "1.0.0 (commit 0123456789ab)".
extern const char velmiran_version[];

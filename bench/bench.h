// What the benchmark files share: the programs' start, headless.
#pragma once

// Starts the platform headless with the key script keys.
void startkeys(const char* keys);
// Opens the screen of a build (false: 640 x 480, true: 1024 x 768) the way
// the programs do, with a headless key source that never runs out.
void openbuild(bool svga);

// --sound: the orbit's steps handed from the program to the audio callback,
// which makes their sound in its own time (backend_sound, backend.h). A step
// costs the program a note in a small ring; when the ring is full (the device
// has fallen behind, or the orbit runs faster than it plays) the step is not
// heard, and nothing ever waits.
#pragma once

// Starts and stops listening to the orbit. The callback may go on being
// called after the stop: it plays out what it has, then silence.
void sound_feed_start(void);
void sound_feed_stop(void);

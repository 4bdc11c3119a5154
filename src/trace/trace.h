// The call trace: one line per graphics or keyboard call the program makes.
// Callers test trace_file first, so a run without --trace pays one branch.
#pragma once

#include <cstdio>
#include <string>

extern FILE* trace_file; // null: tracing is off

// The way in and out for whoever writes a trace (--trace's output, the fuzz
// target): the lines go to file, which its owner closes after trace_stop.
void trace_start(FILE* file);
void trace_stop(void);

void trace_line(const char* format, ...) __attribute__((format(printf, 1, 2)));
// text in double quotes with C escapes, ready for a trace line
std::string trace_quote(const char* text);
// A file name for a message: as it is when it is plain printable ASCII,
// otherwise quoted as trace_quote does, so that no control character or
// escape sequence in a name reaches the terminal.
std::string shown_name(const std::string& name);
// the shortest decimal that reads back as v: -0.75, 0.1015625, 2.9802322387695312e-08
std::string trace_double(double v);

// The call trace: one line per graphics or keyboard call the program makes.
// Callers test trace_file first, so a run without --trace pays one branch.
#pragma once

#include <cstdio>
#include <string>

extern FILE* trace_file; // null: tracing is off

void trace_line(const char* format, ...) __attribute__((format(printf, 1, 2)));
// text in double quotes with C escapes, ready for a trace line
std::string trace_quote(const char* text);

// Output files that are whole or absent. Each is written into a temporary
// file with no name (O_TMPFILE) in the folder of the one named, linked in
// and renamed over it only when the run ends well, so a run that is refused,
// fails or is killed leaves the file the user had and nothing else. Where the
// file system refuses unnamed files, the temporary file is a hidden one
// beside the target, removed on failure and on a second signal.
// Devices and FIFOs are written in place; "-" and /dev/stdout take standard
// output for themselves.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

#include "failure.h"

struct OutputFile {
    std::string name;   // as the user gave it, for messages
    std::string target; // what the rename replaces; empty when written in place
    std::string temp;   // the temporary file's name beside target, while it has one
    FILE* file = nullptr;
    bool unnamed = false;   // an O_TMPFILE file, named only by the commit
    bool replacing = false; // the rename will replace a file that was there
    int slot = -1;          // where the signal handler finds temp
};

// False makes every temporary file a named one, as on a file system
// without O_TMPFILE: for testing that route.
extern bool output_unnamed_temps;

// "-", /dev/stdout and its other names.
bool names_stdout(const std::string& path);

// Creates the temporary file (or opens a device, or takes standard output,
// whose descriptor then points at /dev/null so that nothing else writes
// there). False with *error ("No such file or directory", cut short when a
// signal ended a blocked open) when the output cannot be written; then
// nothing was created.
bool output_open(const std::string& path, OutputFile* out, Failure* error);

// Flushes, closes and renames the temporary file over the target. False with
// *error when any of that fails; then the temporary file is gone and the
// target is as it was.
bool output_commit(OutputFile* out, Failure* error);

// The two with the reason alone, as text.
bool output_open(const std::string& path, OutputFile* out, std::string* reason);
bool output_commit(OutputFile* out, std::string* reason);

// Closes and removes the temporary file; the target stays as it was.
void output_abandon(OutputFile* out);

// "cannot write FILE: reason", the name escaped as in every message.
std::string output_failure(const std::string& path, const std::string& reason);

// output_open and output_commit with the text the whole of what the run says
// when they fail: "cannot write FILE: reason".
bool output_create(const std::string& path, OutputFile* out, Failure* message);
bool output_place(OutputFile* out, Failure* message);
// output_place at the end of a run, but a run that opened no screen took no
// step to put over a file the user had: then the file is abandoned (true).
bool output_place_after_run(OutputFile* out, bool screen_opened, Failure* message);

// Removes every temporary file not yet committed or abandoned. Only
// async-signal-safe calls: for a signal handler that is about to _exit.
void output_unlink_temps(void);

// One file the run writes or reads, for the checks below. what names it in
// messages: "--png", "the key file".
struct FileUse {
    std::string what;
    std::string path;
};

// False with *error when two outputs name one file (the same device and inode
// when it exists, the same resolved path when it does not) or an output names
// an input. The null device may take any number of them.
bool outputs_distinct(const std::vector<FileUse>& outputs, const std::vector<FileUse>& inputs,
                      std::string* error);

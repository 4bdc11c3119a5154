/*
 * Checks output files that are written aside and put in place at the end, and the rule that a
 * run's outputs must not collide with each other or with its inputs. The order of calls is
 * output_open, writes to out.file, then output_commit to replace the target or output_abandon to
 * leave it as it was. The global output_unnamed_temps chooses the kind of temporary file, so tests
 * that change it do so before opening and set it back to true afterwards. Tests that need files
 * work in a folder from scratch, and names_in shows whether anything was left behind.
 */
#include "output_file.h"

#include <dirent.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

// Removed when the tests end, passed or failed.
struct ScratchDirs {
    std::vector<std::string> dirs;
    ~ScratchDirs() {
        for (const std::string& dir : dirs) std::filesystem::remove_all(dir);
    }
};
// A static object, so its destructor runs at normal exit, after the last test; a folder stays
// usable until then.
ScratchDirs scratch_dirs;

// A fresh folder under TMPDIR.
std::string scratch(void) {
    std::string dir = (std::filesystem::temp_directory_path() / "velmiran-output-XXXXXX").string();
    // mkdtemp replaces the six X characters in place, so it needs the string's own buffer, and dir
    // holds the real name afterwards.
    EXPECT_NE(mkdtemp(&dir[0]), nullptr);
    scratch_dirs.dirs.push_back(dir);
    return dir;
}

// The stream is a temporary that closes at the end of the statement, so the text is in the file
// when put returns. Old contents are replaced.
void put(const std::string& path, const std::string& text) {
    std::ofstream(path, std::ios::binary) << text;
}

// A file that cannot be opened reads as an empty string, which the commit test relies on for a
// target that does not exist yet.
std::string contents(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Hidden names are included, so a forgotten temporary file shows up. The list is sorted because
// readdir promises no order, and a folder that cannot be opened gives an empty list.
std::vector<std::string> names_in(const std::string& dir) {
    std::vector<std::string> names;
    DIR* d = opendir(dir.c_str());
    while (dirent* entry = d ? readdir(d) : nullptr) {
        std::string name = entry->d_name;
        if (name != "." && name != "..") names.push_back(name);
    }
    if (d) closedir(d);
    std::sort(names.begin(), names.end());
    return names;
}

// Gives the permission bits alone, or 0 if the file cannot be examined. stat follows links.
mode_t mode_of(const std::string& path) {
    struct stat status;
    return stat(path.c_str(), &status) == 0 ? status.st_mode & 0777 : 0;
}

// lstat looks at the link itself, where stat would report on the file behind it.
bool is_link(const std::string& path) {
    struct stat status;
    return lstat(path.c_str(), &status) == 0 && S_ISLNK(status.st_mode);
}

// With O_TMPFILE the temporary file has no name until the commit; without
// it (output_unnamed_temps false, as where the file system refuses) it is a
// hidden one beside the target.
TEST(OutputFile, WritesBesideTheTargetAndRenamesAtCommit) {
    const struct {
        const char* what;
        const char* before; // the target's contents before, null: none
        bool through_link;  // named through a symbolic link to the target
        bool unnamed;       // the temporary file made with O_TMPFILE
    } cases[] = {
        {"a new file", nullptr, false, true},
        {"an existing file", "old contents", false, true},
        {"a file named through a link", "old contents", true, true},
        {"a new file, named temporary", nullptr, false, false},
        {"an existing file, named temporary", "old contents", false, false},
        {"a file named through a link, named temporary", "old contents", true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::string dir = scratch();
        std::string target = dir + "/out.png", name = target;
        if (c.before) put(target, c.before);
        if (c.through_link) {
            name = dir + "/link";
            // The link's text is relative and is resolved from the folder that holds the link, so
            // it leads to target.
            ASSERT_EQ(symlink("out.png", name.c_str()), 0);
        }
        std::vector<std::string> before = names_in(dir);

        output_unnamed_temps = c.unnamed;
        OutputFile out;
        std::string error;
        ASSERT_TRUE(output_open(name, &out, &error)) << error;
        output_unnamed_temps = true;
        EXPECT_EQ(out.unnamed, c.unnamed);
        std::fputs("new contents", out.file);
        // Pushes the text out of the stdio buffer, so the check of the temporary file's contents
        // below can see it.
        std::fflush(out.file);
        std::vector<std::string> during = names_in(dir);
        if (c.unnamed) {
            EXPECT_EQ(during, before);
            EXPECT_TRUE(out.temp.empty());
        } else {
            ASSERT_EQ(during.size(), before.size() + 1);
            // The temporary file must be in the target's folder, because a rename cannot cross
            // file systems.
            EXPECT_EQ(out.temp.substr(0, dir.size() + 1), dir + "/");
            EXPECT_EQ(contents(out.temp), "new contents");
        }
        // Until the commit the target is untouched: it has its old text, or is missing and reads
        // as empty.
        EXPECT_EQ(contents(target), c.before ? c.before : "");

        ASSERT_TRUE(output_commit(&out, &error)) << error;
        const std::vector<std::string> created = {"out.png"};
        EXPECT_EQ(names_in(dir), c.before ? before : created);
        EXPECT_EQ(contents(target), "new contents");
        // A link must still be a link afterwards: the commit replaces the file it points to and
        // not the link.
        EXPECT_EQ(is_link(name), c.through_link);
    }
}

TEST(OutputFile, AbandonLeavesTheOldFileByteForByte) {
    // The length is spelled out because the text contains a zero byte, at which a plain C string
    // would end; the 12 counts that byte too.
    const std::string old("\x89PNG\r\n\x1a\n\0old", 12);
    const struct {
        const char* what;
        bool existed;
        bool unnamed;
    } cases[] = {{"an existing file", true, true},
                 {"no file", false, true},
                 {"an existing file, named temporary", true, false},
                 {"no file, named temporary", false, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::string dir = scratch();
        std::string target = dir + "/trace";
        if (c.existed) put(target, old);
        output_unnamed_temps = c.unnamed;
        OutputFile out;
        std::string error;
        ASSERT_TRUE(output_open(target, &out, &error)) << error;
        output_unnamed_temps = true;
        // Not flushed, so output_abandon meets text that is still in the buffer.
        std::fputs("half a line", out.file);
        output_abandon(&out);
        const std::vector<std::string> kept = {"trace"}, none;
        EXPECT_EQ(names_in(dir), c.existed ? kept : none);
        if (c.existed) {
            EXPECT_EQ(contents(target), old);
        }
    }
}

TEST(OutputFile, ANewFileHasTheUsualModeAndAReplacedOneKeepsItsOwn) {
    for (bool unnamed : {true, false}) {
        SCOPED_TRACE(unnamed ? "unnamed temporary" : "named temporary");
        std::string dir = scratch();
        // The mask is fixed so the result does not depend on who runs the test: 0666 without 022
        // is 0644. It belongs to the whole process and is put back below.
        mode_t mask = umask(022);
        put(dir + "/private", "secret");
        chmod((dir + "/private").c_str(), 0600);
        output_unnamed_temps = unnamed;
        // The replaced file is a new one under the old name, so its 0600 has to be carried over;
        // otherwise it would end up readable by others.
        for (const char* leaf : {"/private", "/fresh"}) {
            OutputFile out;
            std::string error;
            ASSERT_TRUE(output_open(dir + leaf, &out, &error)) << error;
            ASSERT_TRUE(output_commit(&out, &error)) << error;
        }
        output_unnamed_temps = true;
        umask(mask);
        EXPECT_EQ(mode_of(dir + "/private"), 0600u);
        EXPECT_EQ(mode_of(dir + "/fresh"), 0644u);
    }
}

// The rows are a missing folder, a plain file used as a folder, and a folder as the target with
// and without a slash. The refusal must come at output_open, before anything is written, and leave
// out.file null.
TEST(OutputFile, RefusesWhatCannotBeWrittenAndCreatesNothing) {
    std::string dir = scratch();
    put(dir + "/plain", "x");
    const struct {
        std::string path;
        const char* error;
    } cases[] = {
        {dir + "/missing/out.png", "No such file or directory"},
        {dir + "/plain/out.png", "Not a directory"},
        {dir, "Is a directory"},
        {dir + "/", "Is a directory"},
    };
    for (const auto& c : cases) {
        OutputFile out;
        std::string error;
        EXPECT_FALSE(output_open(c.path, &out, &error)) << c.path;
        EXPECT_EQ(error, c.error) << c.path;
        EXPECT_EQ(out.file, nullptr);
    }
    EXPECT_EQ(names_in(dir), std::vector<std::string>{"plain"});
}

TEST(OutputFile, RefusesAFileItMayNotWrite) {
    // Permission bits do not stop root, so the open below would not be refused.
    if (geteuid() == 0) GTEST_SKIP() << "root may write any file";
    std::string dir = scratch();
    put(dir + "/locked", "kept");
    chmod((dir + "/locked").c_str(), 0444);
    OutputFile out;
    std::string error;
    // A rename needs write permission on the folder and not on the file it replaces, so a
    // read-only target is kept only because output_open refuses it.
    EXPECT_FALSE(output_open(dir + "/locked", &out, &error));
    EXPECT_EQ(error, "Permission denied");
    EXPECT_EQ(names_in(dir), std::vector<std::string>{"locked"});
}

TEST(OutputFile, DevicesAreWrittenInPlaceAndTheirFailuresReported) {
    OutputFile out;
    std::string error;
    ASSERT_TRUE(output_open("/dev/null", &out, &error)) << error;
    // An empty temp here means that no file is made beside the device.
    EXPECT_TRUE(out.temp.empty());
    std::fputs("gone", out.file);
    EXPECT_TRUE(output_commit(&out, &error)) << error;

    ASSERT_TRUE(output_open("/dev/full", &out, &error)) << error;
    std::fputs("no room", out.file);
    // The short text waits in the stdio buffer, so the device's refusal appears only when it is
    // flushed. The commit must notice that and report it.
    EXPECT_FALSE(output_commit(&out, &error));
    EXPECT_EQ(error, "No space left on device");
}

TEST(OutputFile, TheSignalPathRemovesTemporaryFilesOnly) {
    std::string dir = scratch();
    put(dir + "/kept", "old");
    // Only temporary files with names can be left behind in the folder, so the test asks for
    // those.
    output_unnamed_temps = false;
    OutputFile first, second, done;
    std::string error;
    ASSERT_TRUE(output_open(dir + "/kept", &first, &error)) << error;
    ASSERT_TRUE(output_open(dir + "/new", &second, &error)) << error;
    ASSERT_TRUE(output_open(dir + "/done", &done, &error)) << error;
    output_unnamed_temps = true;
    ASSERT_TRUE(output_commit(&done, &error)) << error;
    output_unlink_temps();
    // The committed file stays, the old one is untouched, and "new" never appears because it was
    // not committed.
    EXPECT_EQ(names_in(dir), (std::vector<std::string>{"done", "kept"}));
    EXPECT_EQ(contents(dir + "/kept"), "old");
    // Ends the two open outputs, whose temporary names are already gone by now.
    output_abandon(&first);
    output_abandon(&second);
}

TEST(OutputFile, StandardOutputHasItsNames) {
    for (const char* name : {"-", "/dev/stdout", "/dev/fd/1", "/proc/self/fd/1"})
        EXPECT_TRUE(names_stdout(name)) << name;
    // The whole name has to match: "/dev/fd/10" merely starts like "/dev/fd/1", and "./-" is a
    // file named "-".
    for (const char* name : {"--", "./-", "/dev/stderr", "stdout", "/dev/fd/10"})
        EXPECT_FALSE(names_stdout(name)) << name;
}

TEST(OutputsDistinct, RefusesOneFileUnderTwoNames) {
    std::string dir = scratch();
    put(dir + "/same", "x");
    put(dir + "/other", "y");
    // A hard link has a different path and no link to follow, so comparing paths cannot reveal it;
    // the files themselves must be compared.
    ASSERT_EQ(link((dir + "/same").c_str(), (dir + "/hard").c_str()), 0);
    ASSERT_EQ(symlink("same", (dir + "/soft").c_str()), 0);
    // Points to a file that does not exist. Writing through it would create "nowhere", so the two
    // names collide although neither file is there yet.
    ASSERT_EQ(symlink("nowhere", (dir + "/dangling").c_str()), 0);
    ASSERT_EQ(symlink(dir.c_str(), (dir + "/folder").c_str()), 0);
    const struct {
        std::string png, trace;
        // Targets that do not exist are matched by folder and last name, through "/folder/new" or
        // a detour over "..". /dev/null may be given twice.
        bool distinct;
    } cases[] = {
        {dir + "/same", dir + "/same", false},
        {dir + "/same", dir + "/./same", false},
        {dir + "/same", dir + "/hard", false},
        {dir + "/same", dir + "/soft", false},
        {dir + "/same", dir + "/other", true},
        {dir + "/new", dir + "/new", false},
        {dir + "/new", dir + "/folder/new", false},
        {dir + "/new", dir + "/../" + dir.substr(dir.rfind('/') + 1) + "/new", false},
        {dir + "/nowhere", dir + "/dangling", false},
        {dir + "/new", dir + "/newer", true},
        {dir + "/new", dir + "/same", true},
        {"/dev/null", "/dev/null", true},
    };
    for (const auto& c : cases) {
        std::string error;
        // The second list holds files the run reads, and is empty here. The message repeats the
        // paths as they were given.
        bool distinct = outputs_distinct({{"--png", c.png}, {"--trace", c.trace}}, {}, &error);
        EXPECT_EQ(distinct, c.distinct) << c.png << " " << c.trace;
        if (!distinct) {
            EXPECT_EQ(error, "--png " + c.png + " and --trace " + c.trace + " name the same file");
        }
    }
}

TEST(OutputsDistinct, RefusesAnOutputOverAFileTheRunReads) {
    std::string dir = scratch();
    put(dir + "/keys", "Esc");
    ASSERT_EQ(symlink("keys", (dir + "/alias").c_str()), 0);
    const struct {
        std::string output;
        bool distinct;
    } cases[] = {
        {dir + "/keys", false},
        {dir + "/alias", false},
        {dir + "/./keys", false},
        {dir + "/trace", true},
    };
    for (const auto& c : cases) {
        std::string error;
        // The driver file does not exist in this folder, and the last row shows that a missing
        // input does not get in the way.
        bool distinct = outputs_distinct(
            {{"--trace", c.output}},
            {{"the key file", dir + "/keys"}, {"the driver file", dir + "/SVGA16.BGI"}}, &error);
        EXPECT_EQ(distinct, c.distinct) << c.output;
        if (!distinct) {
            EXPECT_EQ(error, "--trace " + c.output + " names the key file " + dir +
                                 "/keys, which the run reads");
        }
    }
}

} // namespace

#pragma once

#include <string>
#include <vector>

/**
    Records the files and folders that this process opens under chosen folders.

    FileOpenRecorder.cpp defines the C library's open, open64, openat, openat64 (and their
    checked variants), fopen, fopen64 and opendir in the test program itself. A program that
    exports those names (see tests/CMakeLists.txt) gets the calls of every shared object it
    loads, a plug-in's and FreeType's included, before the C library does; each call is noted
    and passed on unchanged, errno included. A path counts when the name it was opened by, or
    the file it resolved to, lies in a watched folder (or is the watched path itself).

    The hooks run on any thread, also before main. The open hooks neither allocate nor lock;
    fopen and opendir find the C library's function once, through dlsym. At most 256 paths
    are kept (of at most 511 bytes each); count() goes on counting beyond that.
*/
namespace FileOpenRecorder
{
/** Watches these absolute paths (folders or single files) from now on, replacing the ones
    watched before; each is watched as given and as its real path. Call it while no other
    thread is opening files, e.g. at the start of a test. At most 32 paths are kept. */
void watch (const std::vector<std::string>& paths);

/** How many opens in the watched paths were seen since watch() was called. */
int count();

/** The paths of those opens, as they were asked for, in order (the first 256). */
std::vector<std::string> opened();
} // namespace FileOpenRecorder

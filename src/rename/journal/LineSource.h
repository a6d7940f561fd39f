#pragma once

#include <windows.h>

#include <string>

// The lines of a file, read a chunk at a time, each with the offset just past its line break.
class LineSource {
public:
    explicit LineSource(HANDLE source) : file(source) {}

    // The next whole line (without its break); false at the end, where a last line without a
    // break is left unread, or on a read error (see Failed).
    bool Next(std::string& line, long long& endOffset);

    // Whether every byte not yet read as a line, from the first NUL of `line` on, is a NUL.
    bool OnlyZerosFollow(const std::string& line);

    bool Failed() const { return failed; }

private:
    bool Fill();

    HANDLE file;
    std::string buffer;
    std::size_t start = 0;
    long long offset = 0;
    bool failed = false;
};

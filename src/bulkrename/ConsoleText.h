#pragma once

#include <cstddef>
#include <cstdio>
#include <memory>
#include <streambuf>
#include <string>

// Text for the person at the console. A console shows UTF-8 bytes in its own code page, garbling
// every name that is not ASCII, and the runtime writes to it one character at a time, which made
// a batch four times slower through a console than redirected: on a console, text goes as wide
// text through WriteConsoleW, in whole pieces. Redirected, the bytes are written as they are.

// The UTF-8 bytes of `text`, as every line for the console is written.
std::string ConsoleText(const std::wstring& text);

// Whether standard output / standard error is a console.
bool StandardOutputIsConsole();
bool StandardErrorIsConsole();

// Writes UTF-8 `text` to standard error (clearing any progress line first).
void WriteError(const std::string& text);
// printf-style, then WriteError.
template <typename... Arguments>
void ErrorPrintf(const char* format, Arguments... arguments)
{
    const int length = std::snprintf(nullptr, 0, format, arguments...);
    std::string text(length > 0 ? static_cast<std::size_t>(length) : 0, '\0');
    if (length > 0) {
        (void)std::snprintf(text.data(), text.size() + 1, format, arguments...);
    }
    WriteError(text);
}

// On a console standard error: shows `line` in place of the progress line shown before (an empty
// line clears it). Elsewhere nothing.
void ShowProgressLine(const std::wstring& line);

// While it lives and standard output is a console, the diagnostic stream's UTF-8 lines reach the
// console as wide text, gathered into pieces (written at the latest a tenth of a second after the
// line before, and whenever Drain is called). Elsewhere it changes nothing.
class ConsoleOutput {
public:
    ConsoleOutput();
    ~ConsoleOutput();
    ConsoleOutput(const ConsoleOutput&) = delete;
    ConsoleOutput& operator=(const ConsoleOutput&) = delete;

    // Writes whatever is gathered.
    static void Drain();

private:
    std::unique_ptr<class ConsoleBuffer> buffer;
    std::wstreambuf* previous = nullptr;
};

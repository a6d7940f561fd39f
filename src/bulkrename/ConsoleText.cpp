#include "bulkrename/ConsoleText.h"

#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <iostream>
#include <streambuf>

#include "diagnostics/DiagnosticStream.h"

class ConsoleBuffer;

namespace {

bool IsConsole(DWORD which)
{
    DWORD mode = 0;
    return GetConsoleMode(GetStdHandle(which), &mode) != 0;
}

void WriteWide(DWORD which, const std::wstring& text)
{
    HANDLE console = GetStdHandle(which);
    for (std::size_t done = 0; done < text.size();) {
        // WriteConsoleW takes a bounded piece at a time on some systems.
        const DWORD piece = static_cast<DWORD>(std::min<std::size_t>(text.size() - done, 16384));
        DWORD written = 0;
        if (!WriteConsoleW(console, text.data() + done, piece, &written, nullptr) || written == 0) {
            return;
        }
        done += written;
    }
}

// UTF-8 bytes, whole sequences only; an incomplete one at the end is left in `bytes`.
std::wstring TakeWholeText(std::string& bytes)
{
    std::size_t whole = bytes.size();
    // Back over at most three continuation bytes to the lead byte of a sequence that may be cut.
    for (std::size_t back = 1; back <= 4 && back <= bytes.size(); ++back) {
        const auto unit = static_cast<unsigned char>(bytes[bytes.size() - back]);
        if ((unit & 0xC0) == 0x80) {
            continue;
        }
        const std::size_t length = unit >= 0xF0 ? 4 : unit >= 0xE0 ? 3 : unit >= 0xC0 ? 2 : 1;
        if (length > back) {
            whole = bytes.size() - back;
        }
        break;
    }
    std::wstring text;
    if (whole > 0) {
        const int units = MultiByteToWideChar(CP_UTF8, 0, bytes.data(), static_cast<int>(whole), nullptr, 0);
        text.resize(static_cast<std::size_t>(units));
        MultiByteToWideChar(CP_UTF8, 0, bytes.data(), static_cast<int>(whole), text.data(), units);
    }
    bytes.erase(0, whole);
    return text;
}

std::wstring progressShown;

void ClearProgress()
{
    if (!progressShown.empty()) {
        WriteWide(STD_ERROR_HANDLE, L"\r" + std::wstring(progressShown.size(), L' ') + L"\r");
        progressShown.clear();
    }
}

ConsoleBuffer* installed = nullptr;

} // namespace

// The diagnostic stream's units are UTF-8 bytes, one a unit (see WriteUtf8).
class ConsoleBuffer : public std::wstreambuf {
public:
    void Drain()
    {
        if (gathered.empty()) {
            return;
        }
        const std::wstring text = TakeWholeText(gathered);
        if (!text.empty()) {
            ClearProgress();
            WriteWide(STD_OUTPUT_HANDLE, text);
        }
        lastDrain = GetTickCount64();
    }

protected:
    int_type overflow(int_type unit) override
    {
        if (!traits_type::eq_int_type(unit, traits_type::eof())) {
            gathered.push_back(static_cast<char>(traits_type::to_char_type(unit)));
        }
        return traits_type::not_eof(unit);
    }

    std::streamsize xsputn(const wchar_t* units, std::streamsize count) override
    {
        for (std::streamsize i = 0; i < count; ++i) {
            gathered.push_back(static_cast<char>(units[i]));
        }
        return count;
    }

    // Each line ends in a flush: gathering lines for a tenth of a second is what keeps a console
    // from costing more than the renames.
    int sync() override
    {
        if (gathered.size() >= 65536 || GetTickCount64() - lastDrain >= 100) {
            Drain();
        }
        return 0;
    }

private:
    std::string gathered;
    ULONGLONG lastDrain = 0;
};


bool StandardOutputIsConsole()
{
    return IsConsole(STD_OUTPUT_HANDLE);
}

bool StandardErrorIsConsole()
{
    return IsConsole(STD_ERROR_HANDLE);
}

std::string ConsoleText(const std::wstring& text)
{
    const std::wstring units = ToUtf8Units(text);
    return {units.begin(), units.end()};
}

void WriteError(const std::string& text)
{
    ConsoleOutput::Drain();
    if (!StandardErrorIsConsole()) {
        (void)std::fputs(text.c_str(), stderr);
        (void)std::fflush(stderr);
        return;
    }
    ClearProgress();
    std::string bytes = text;
    WriteWide(STD_ERROR_HANDLE, TakeWholeText(bytes));
}

void ShowProgressLine(const std::wstring& line)
{
    if (!StandardErrorIsConsole()) {
        return;
    }
    ConsoleOutput::Drain();
    if (line.empty()) {
        ClearProgress();
        return;
    }
    // Padded over the longer line shown before, and the cursor kept at its start.
    std::wstring text = L"\r" + line;
    if (line.size() < progressShown.size()) {
        text += std::wstring(progressShown.size() - line.size(), L' ');
    }
    text += L"\r";
    WriteWide(STD_ERROR_HANDLE, text);
    progressShown = line;
}

ConsoleOutput::ConsoleOutput()
{
    if (installed == nullptr && StandardOutputIsConsole()) {
        buffer = std::make_unique<ConsoleBuffer>();
        DiagnosticStream().flush();
        previous = DiagnosticStream().rdbuf(buffer.get());
        installed = buffer.get();
    }
}

ConsoleOutput::~ConsoleOutput()
{
    Drain();
    ClearProgress();
    if (buffer) {
        DiagnosticStream().rdbuf(previous);
        installed = nullptr;
    }
}

void ConsoleOutput::Drain()
{
    if (installed != nullptr) {
        installed->Drain();
    }
}

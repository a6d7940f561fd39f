#include "bulkrename/ListFile.h"

#include <windows.h>

#include <string_view>
#include <utility>
#include <vector>

#include "platform/UniqueHandle.h"
#include "rename/PathSpelling.h"

namespace {

bool IsBlank(const std::wstring& line)
{
    return line.find_first_not_of(L" \t") == std::wstring::npos;
}

// Text in `codePage`, refusing bytes that are not; true for no bytes.
bool Decoded(UINT codePage, std::string_view bytes, std::wstring& text)
{
    text.clear();
    if (bytes.empty()) {
        return true;
    }
    const int units =
        MultiByteToWideChar(codePage, MB_ERR_INVALID_CHARS, bytes.data(), static_cast<int>(bytes.size()), nullptr, 0);
    if (units == 0) {
        return false;
    }
    text.resize(static_cast<std::size_t>(units));
    MultiByteToWideChar(codePage, MB_ERR_INVALID_CHARS, bytes.data(), static_cast<int>(bytes.size()), text.data(),
                        units);
    return true;
}

// The paths of the text, a line each: quotes around a line (and blanks outside them) are no part
// of the path, and no Windows name holds a quote.
std::vector<std::wstring> Lines(const std::wstring& text)
{
    std::vector<std::wstring> lines;
    std::size_t start = 0;
    while (start <= text.size()) {
        std::size_t end = text.find(L'\n', start);
        if (end == std::wstring::npos) {
            end = text.size();
        }
        std::wstring line = text.substr(start, end - start);
        if (!line.empty() && line.back() == L'\r') {
            line.pop_back();
        }
        const std::size_t first = line.find_first_not_of(L" \t");
        const std::size_t last = line.find_last_not_of(L" \t");
        if (first != std::wstring::npos && last > first && line[first] == L'"' && line[last] == L'"') {
            line = line.substr(first + 1, last - first - 1);
        }
        if (!IsBlank(line)) {
            lines.push_back(std::move(line));
        }
        start = end + 1;
    }
    return lines;
}

// The first line (counted from 1) of `bytes` that is not UTF-8.
std::size_t FirstLineNotUtf8(const std::string& bytes)
{
    std::size_t line = 1;
    std::wstring ignored;
    for (std::size_t start = 0; start <= bytes.size(); ++line) {
        std::size_t end = bytes.find('\n', start);
        if (end == std::string::npos) {
            end = bytes.size();
        }
        if (!Decoded(CP_UTF8, std::string_view(bytes).substr(start, end - start), ignored)) {
            return line;
        }
        start = end + 1;
    }
    return line;
}

// A list without a byte-order mark that is not UTF-8 was written in a code page of the system's:
// cmd's "dir > list.txt" writes the console's (OEM) one, an editor's "ANSI" the other. Both decode
// almost any bytes, so the code page is chosen by which reading names files that exist, on the
// first lines the readings disagree on; where none tells, the console's, as dir writes it.
bool DecodeInCodePage(const std::string& bytes, std::vector<std::wstring>& lines, std::wstring& ambiguity)
{
    std::vector<UINT> codePages;
    for (const UINT codePage : {GetConsoleOutputCP(), GetOEMCP(), GetACP()}) {
        bool known = codePage == 0 || codePage == CP_UTF8;
        for (const UINT seen : codePages) {
            known = known || seen == codePage;
        }
        if (!known) {
            codePages.push_back(codePage);
        }
    }
    std::vector<std::vector<std::wstring>> readings;
    for (const UINT codePage : codePages) {
        std::wstring text;
        if (Decoded(codePage, bytes, text)) {
            readings.push_back(Lines(text));
        }
    }
    if (readings.empty()) {
        return false;
    }
    constexpr std::size_t linesAsked = 32;
    std::vector<std::size_t> found(readings.size(), 0);
    std::size_t asked = 0;
    for (std::size_t line = 0; line < readings[0].size() && asked < linesAsked; ++line) {
        bool differ = false;
        for (const std::vector<std::wstring>& reading : readings) {
            differ = differ || reading.size() != readings[0].size() || reading[line] != readings[0][line];
        }
        if (!differ) {
            continue;
        }
        ++asked;
        std::vector<std::size_t> naming;
        for (std::size_t r = 0; r < readings.size(); ++r) {
            if (line < readings[r].size() && GetFileAttributesW(readings[r][line].c_str()) != INVALID_FILE_ATTRIBUTES) {
                ++found[r];
                naming.push_back(r);
            }
        }
        // Two readings that both name a file leave the choice to chance: the wrong one renames
        // another file.
        if (naming.size() > 1) {
            ambiguity = readings[naming[0]][line] + L"\" or \"" + readings[naming[1]][line];
            return false;
        }
    }
    std::size_t best = 0;
    for (std::size_t r = 1; r < readings.size(); ++r) {
        if (found[r] > found[best]) {
            best = r;
        }
    }
    lines = std::move(readings[best]);
    return true;
}

bool DecodeListLines(const std::string& bytes, const std::wstring& listFile, std::vector<std::wstring>& lines,
                     std::wstring& problem)
{
    std::wstring text;
    if (bytes.size() >= 2 && ((bytes[0] == '\xFF' && bytes[1] == '\xFE') || (bytes[0] == '\xFE' && bytes[1] == '\xFF'))) {
        const bool bigEndian = bytes[0] == '\xFE';
        if (bytes.size() % 2 != 0) {
            problem = L"the list " + listFile + L" is not UTF-16 text (an odd number of bytes)";
            return false;
        }
        for (std::size_t i = 2; i < bytes.size(); i += 2) {
            const auto first = static_cast<unsigned char>(bytes[i]);
            const auto second = static_cast<unsigned char>(bytes[i + 1]);
            text.push_back(static_cast<wchar_t>(bigEndian ? (first << 8) | second : (second << 8) | first));
        }
        lines = Lines(text);
        return true;
    }
    const bool utf8Mark = bytes.rfind("\xEF\xBB\xBF", 0) == 0;
    const std::string body = utf8Mark ? bytes.substr(3) : bytes;
    // No name holds a NUL: without a byte-order mark such a list is UTF-16 saved without one, or
    // not text at all, and reading it in any code page would make up paths.
    if (body.find('\0') != std::string::npos) {
        problem = L"the list " + listFile + L" holds NUL bytes: save it as UTF-8, or as UTF-16 with a byte-order mark";
        return false;
    }
    if (Decoded(CP_UTF8, body, text)) {
        lines = Lines(text);
        return true;
    }
    // A byte-order mark says UTF-8, so bytes that are not are an error, not another code page.
    std::wstring ambiguity;
    if (!utf8Mark && DecodeInCodePage(body, lines, ambiguity)) {
        return true;
    }
    if (!ambiguity.empty()) {
        problem = L"the list " + listFile + L" is not UTF-8, and the system's code pages read it as naming different "
                  L"files that both exist (\"" + ambiguity + L"\"): save it as UTF-8";
        return false;
    }
    problem = L"the list " + listFile + L" is not text: line " + std::to_wstring(FirstLineNotUtf8(body)) +
              L" is not UTF-8" + (utf8Mark ? L"" : L", nor text in the system's code pages");
    return false;
}

// The full form of `path` (text work only, nothing is asked of the disk); `path` itself when the
// system cannot make one.
std::wstring FullPathOf(const std::wstring& path)
{
    const DWORD length = GetFullPathNameW(path.c_str(), 0, nullptr, nullptr);
    if (length == 0) {
        return path;
    }
    std::wstring full(length, L'\0');
    const DWORD written = GetFullPathNameW(path.c_str(), length, full.data(), nullptr);
    if (written == 0 || written >= length) {
        return path;
    }
    full.resize(written);
    return full;
}

} // namespace

bool ReadPathListFile(const std::wstring& listFile, PathList& paths, std::wstring& problem, bool* namedItself)
{
    const UniqueHandle file(CreateFileW(listFile.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                        FILE_ATTRIBUTE_NORMAL, nullptr));
    LARGE_INTEGER size{};
    if (!file.IsValid() || !GetFileSizeEx(file.Get(), &size) || size.QuadPart > 512LL * 1024 * 1024) {
        problem = L"cannot read the list " + listFile;
        return false;
    }
    std::string bytes(static_cast<std::size_t>(size.QuadPart), '\0');
    DWORD read = 0;
    if (!bytes.empty() &&
        (!ReadFile(file.Get(), bytes.data(), static_cast<DWORD>(bytes.size()), &read, nullptr) ||
         read != bytes.size())) {
        problem = L"cannot read the list " + listFile;
        return false;
    }
    std::vector<std::wstring> lines;
    if (!DecodeListLines(bytes, listFile, lines, problem)) {
        return false;
    }
    // "dir /b /s > list.txt" makes the list before it lists the folder: the list names itself.
    const std::wstring listPath = FullPathOf(listFile);
    paths.reserve(paths.size() + lines.size());
    for (std::wstring& line : lines) {
        if (SamePath(FullPathOf(line), listPath)) {
            if (namedItself != nullptr) {
                *namedItself = true;
            }
            continue;
        }
        paths.push_back(std::move(line));
    }
    return true;
}

/*
 * Asks the system for an error's text, trims its ending, and falls back to the code in hex.
 */
#include "shellext/SystemMessage.h"

std::wstring SystemMessage(DWORD error)
{
    wchar_t* text = nullptr;
    const DWORD length =
        FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                       nullptr, error, 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
    std::wstring message;
    if (length != 0 && text != nullptr) {
        message.assign(text, length);
    }
    LocalFree(text);
    // Strips the trailing line break, spaces and final full stop that the system text ends with,
    // so the text can sit inside a sentence.
    while (!message.empty() && (message.back() == L'\n' || message.back() == L'\r' || message.back() == L' ' ||
                                message.back() == L'.')) {
        message.pop_back();
    }
    if (message.empty()) {
        constexpr wchar_t digits[] = L"0123456789ABCDEF";
        message = L"error 0x";
        // Writes eight hex digits from the top nibble down, zeros kept: error 5 gives "error
        // 0x00000005".
        for (int shift = 28; shift >= 0; shift -= 4) {
            message += digits[(error >> shift) & 0xF];
        }
    }
    return message;
}

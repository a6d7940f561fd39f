#include "rename/journal/LineSource.h"

namespace {

// Read this much at a time: a journal of a huge batch is never held whole.
constexpr DWORD chunkSize = 1 << 20;

} // namespace

bool LineSource::Next(std::string& line, long long& endOffset)
{
    // What was searched already is not searched again when a long line takes many chunks.
    std::size_t from = start;
    for (;;) {
        const std::size_t lineBreak = buffer.find('\n', from);
        if (lineBreak != std::string::npos) {
            line.assign(buffer, start, lineBreak - start);
            offset += static_cast<long long>(lineBreak + 1 - start);
            start = lineBreak + 1;
            endOffset = offset;
            return true;
        }
        buffer.erase(0, start);
        start = 0;
        from = buffer.size();
        if (!Fill()) {
            return false;
        }
    }
}

bool LineSource::OnlyZerosFollow(const std::string& line)
{
    if (line.find_first_not_of('\0', line.find('\0')) != std::string::npos) {
        return false;
    }
    for (;;) {
        if (buffer.find_first_not_of('\0', start) != std::string::npos) {
            return false;
        }
        buffer.clear();
        start = 0;
        if (!Fill()) {
            return !failed;
        }
    }
}

bool LineSource::Fill()
{
    std::string chunk(chunkSize, '\0');
    DWORD read = 0;
    if (!ReadFile(file, chunk.data(), chunkSize, &read, nullptr)) {
        failed = true;
        return false;
    }
    if (read == 0) {
        return false;
    }
    buffer.append(chunk, 0, read);
    return true;
}

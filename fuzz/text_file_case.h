// A file of any bytes read through each text filter: the text-mode reader
// delivers exactly the translated bytes (CR LF as LF, Ctrl-Z ends the file)
// whatever the size of its read requests, and fill_from_file puts exactly the
// admitted ones into the page, gives the rest of the page the attribute over
// its old characters, and touches nothing past the cells it was given.
#pragma once

#include <fcntl.h>
#include <unistd.h>

#include <cctype>
#include <cstdlib>
#include <string>

#include "fuzz_input.h"
#include "page/page_sources.h"
#include "page/text_file.h"
#include "pc/devices/video.h"
#include "support/headless.h"

namespace ravelbox::fuzz {

inline std::string text_mode(const std::string& raw) {
    std::string out;
    for (std::size_t i = 0; i < raw.size(); ++i) {
        char c = raw[i];
        if (c == 0x1A) break;
        if (c == '\r' && i + 1 < raw.size() && raw[i + 1] == '\n') {
            out.push_back('\n');
            ++i;
        } else {
            out.push_back(c);
        }
    }
    return out;
}

// The C locale's classes, as the filter menu names them.
inline bool admitted(unsigned char c, int filter) {
    if (filter == 0 || c >= 0x80) return filter == 0;
    bool upper = std::isupper(c), lower = std::islower(c), digit = std::isdigit(c);
    bool punct = std::ispunct(c), blank = c == ' ';
    switch (filter) {
        case 1:
            return upper || lower || digit;
        case 2:
            return upper || lower;
        case 3:
            return lower;
        case 4:
            return digit;
        case 5:
            return upper || lower || digit || punct || blank;
        case 6:
            return upper || lower || digit || punct;
        case 7:
            return punct;
        case 8:
            return upper;
        default:
            return true;
    }
}

// One scratch file for the whole fuzzing process, rewritten for each input:
// unlinked at once and named through /proc, so that nothing is left behind
// however the process ends.
inline int scratch_fd() {
    static int fd = [] {
        char name[] = "/tmp/ravelbox-fuzz-XXXXXX";
        int made = mkstemp(name);
        if (made >= 0) unlink(name);
        return made;
    }();
    return fd;
}

inline std::string scratch_file() {
    return "/proc/self/fd/" + std::to_string(scratch_fd());
}

inline void write_scratch(const std::string& bytes) {
    int fd = scratch_fd();
    FUZZ_CHECK(fd >= 0);
    FUZZ_CHECK(ftruncate(fd, 0) == 0);
    FUZZ_CHECK(pwrite(fd, bytes.data(), bytes.size(), 0) == static_cast<ssize_t>(bytes.size()));
}

inline void text_file_case(const std::uint8_t* data, std::size_t size) {
    fuzz_input in(data, size);
    headless_machine machine;
    const int filter = in.byte() % 9;
    const std::uint8_t attribute = in.byte();
    const std::size_t block = in.word() % (text_file_reader::buffer_size + 1);
    const std::uint16_t count = static_cast<std::uint16_t>(in.word() % (screen_cells + 1));
    const std::string raw = in.rest();
    write_scratch(raw);
    const std::string text = text_mode(raw);

    for (std::size_t block_size : {block, std::size_t{1}}) {
        text_file_reader reader(scratch_file().c_str(), block_size);
        std::string read;
        for (int c = reader.next(); c >= 0; c = reader.next()) read.push_back(static_cast<char>(c));
        FUZZ_CHECK(read == text);
        FUZZ_CHECK(reader.next() == -1);  // the end stays the end
    }

    std::string page_text;
    for (char c : text)
        if (admitted(static_cast<unsigned char>(c), filter) && page_text.size() < count)
            page_text.push_back(c);
    for (int i = 0; i < 2 * screen_cells; ++i) poke_video(i, 0xA5);
    fill_from_file(video_ram.data(), count, scratch_file().c_str(),
                   static_cast<text_filter>(filter), attribute);
    for (int cell = 0; cell < screen_cells; ++cell) {
        bool filled = cell < static_cast<int>(page_text.size());
        std::uint8_t ch = filled ? static_cast<std::uint8_t>(page_text[cell]) : 0xA5;
        FUZZ_CHECK(peek_video(2 * cell) == ch);
        FUZZ_CHECK(peek_video(2 * cell + 1) == (cell < count ? attribute : 0xA5));
    }
}

}  // namespace ravelbox::fuzz

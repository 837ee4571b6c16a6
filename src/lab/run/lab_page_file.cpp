#include <sys/stat.h>

#include "lab/formats/progress.h"
#include "lab/run/lab_page.h"
#include "page/page_sources.h"
#include "pc/cp437.h"
#include "pc/services/files.h"
#include "sorts/sort_contract.h"
#include "ui/file_prompt.h"

namespace ravelbox::lab {

// The pages the lab's commands load, with a progress line while that lasts;
// apart from the pages made in memory, as the part that reads the PC's files.

namespace {

void tell_line(void* context, double share) {
    static_cast<progress_line*>(context)->update(share);
}

}  // namespace

bool typed_file_name(const std::string& utf8, std::string& name) {
    if (!utf8_to_cp437(utf8, name) || name.empty() || name.size() >= file_name_size) return false;
    for (char c : name)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) return false;  // the prompt rings
    return true;
}

bool load_page(const page_choice& choice, int count, page_image& page,
               std::uint32_t* state_before) {
    if (shaped(choice) || choice.text) {
        make_page(choice, count, page, state_before);
        return true;
    }
    if (choice.file.empty()) {
        progress_line progress("filling");
        const fill_progress told{tell_line, &progress};
        make_page(choice, count, page, state_before, &told);
        return true;
    }
    const int handle = open_file(choice.file.c_str());
    if (handle < 0) return false;
    close_file(handle);
    struct stat file {};
    const std::string path = cp437_to_utf8(choice.file);
    const double size = ::stat(path.c_str(), &file) == 0 ? static_cast<double>(file.st_size) : 0;
    // A long file with few bytes the filter admits is read far before the
    // page is full: its share read so far, as a random fill shows its pages.
    progress_line progress("filling");
    struct reading {
        progress_line& line;
        double size;
    } state{progress, size};
    const read_progress told{[](void* context, std::uint64_t bytes_read) {
                                 auto& r = *static_cast<reading*>(context);
                                 if (r.size > 0)
                                     r.line.update(static_cast<double>(bytes_read) / r.size);
                             },
                             &state};
    fill_page(page, [&](page_ref screen) {
        fill_from_file(screen, page_cells, choice.file.c_str(), choice.filter,
                       default_page_attribute, &told);
    });
    return true;
}

bool load_page(const page_choice& choice, page_image& page, std::uint32_t* state_before) {
    return load_page(choice, page_cells, page, state_before);
}

}  // namespace ravelbox::lab

// The lesson page's WebAssembly: the lab's own code that makes a page's runs
// again (lab/outputs/own_page.h), behind four exported functions. The page
// writes its request into the buffer it is given, runs it, and reads the
// answer's bytes; the two buffers are the module's own, each kept until the
// next call that replaces it.
#include <cstdint>
#include <string>

#include "lab/outputs/own_page.h"

namespace {

std::string request;
ravelbox::lab::own_page_answer answer;

}  // namespace

extern "C" {

__attribute__((export_name("remake_request"))) char* remake_request(std::uint32_t size) {
    request.assign(size, '\0');
    return request.data();
}

__attribute__((export_name("remake_run"))) int remake_run() {
    answer = ravelbox::lab::make_own_page(request);
    request = std::string();
    return answer.done ? 0 : 1;
}

__attribute__((export_name("remake_result"))) const char* remake_result() {
    return answer.text.data();
}

__attribute__((export_name("remake_result_size"))) std::uint32_t remake_result_size() {
    return static_cast<std::uint32_t>(answer.text.size());
}
}

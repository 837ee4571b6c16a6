#include "pc/services/services.h"

#include "pc/services/bios.h"
#include "pc/services/heap.h"

namespace ravelbox {

service_state services;

void reset_services() {
    services = service_state{};
    fail_heap_from(0);
    observe_video_calls(nullptr);
}

}  // namespace ravelbox

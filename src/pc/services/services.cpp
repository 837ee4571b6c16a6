/*
 * Holds the single shared state; a reset assigns a default-constructed one.
 */
#include "pc/services/services.h"

namespace ravelbox {

service_state services;

void reset_services() {
    services = service_state{};
}

}  // namespace ravelbox

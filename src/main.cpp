#include "app/program.h"
#include "terminal/host.h"

int main(int argc, char** argv) {
    ravelbox::host_machine host;  // first: it sets the signal mask every thread inherits
    ravelbox::install_machine(&host);
    ravelbox::run_program(argc, argv);
}

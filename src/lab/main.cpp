#include "lab/lab.h"

int main(int argc, char** argv) {
    return ravelbox::lab::run_lab(argc, argv);
}

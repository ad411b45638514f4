/*
 * Hands the arguments on and returns the result as exit status.
 */
#include "app/TintpostApp.h"

int main(int argc, char** argv) {
    return CTintpostApp::Main(argc, argv);
}

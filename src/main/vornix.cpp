// vornix: the desktop game on the SDL2 backend.
#include "main/Desktop.h"

int main(int argc, char** argv) { return Desktop_Main(argc, argv); }

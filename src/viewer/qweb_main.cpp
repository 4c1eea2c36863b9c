// qweb: the QuinceWeb viewer.
#include "viewer/viewer_startup.h"

int main(int argc, char** argv) { return quince::RunViewer(argc, argv); }

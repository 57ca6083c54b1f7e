/*
 * Passes the arguments to ServiceMain, whose result becomes the exit status.
 */
#include "server/service.h"

int main(int argc, char** argv) { return server::ServiceMain(argc, argv); }

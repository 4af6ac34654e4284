/*
 * Hands the process arguments to main_entry and returns its exit status.
 */
#include "shell/startup.h"

int main(int argc, char** argv) { return arkvel_lib::main_entry(argc, argv); }

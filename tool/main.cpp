/*
 * Hands the command line and standard streams to run_tool, whose status becomes the exit status.
 */
#include <iostream>

#include "tool/tool.h"

int main(int argc, char** argv) { return run_tool(argc, argv, std::cout, std::cerr); }

/*
 * Runs the tool with standard output behind a DescriptorOutput and returns run_tool's status.
 */
#include <unistd.h>

#include <iostream>

#include "tool/cli/output.h"
#include "tool/cli/tool.h"

int main(int argc, char** argv) {
    DescriptorOutput standard_output(STDOUT_FILENO);
    std::ostream out(&standard_output);
    return run_tool(argc, argv, out, std::cerr);
}

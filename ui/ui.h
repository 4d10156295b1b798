// The screens and their key loops.
#pragma once

#include <cstdint>

#include "model/tables.h"

// Shared by the main screen and the object screen.
extern const char SEPARATOR_LINE[];  // 78 characters
extern const char CONTACT_LINE[];    // 60 characters
extern const char CRITERIA_RULE[];   // 40 x C4h
extern const char SLIDER_RULE[];     // 11 x C4h

// Start-up and the criteria list's key loop; returns only through an exit.
int program_main(int argc, char** argv);

// What the command line asks of the start: monochrome, and a data file to
// load (or to offer to Save). --help, --version and a usage error are
// answered here and end the process.
struct StartOptions {
    bool mono;
    const char* file;  // nullptr for none
};
StartOptions read_command_line(int argc, char** argv);

void draw_main_screen();
void draw_criteria();
void show_page(uint8_t page);

void edit_criterion(uint8_t slot);
// Adds a weight to the screen's spoken line: "plus, priority 5".
void say_weight(bool negative, int priority);

void run_menu();

void object_screen();
void draw_object_screen();
void show_object(uint8_t slot);
void edit_object(uint8_t slot);
// The record as it was when edit_object began, put back when it is left
// with Esc.
extern Object object_before_edit;

/*
 * Runs the whole program inside a test, on the memory backend in place of a terminal. start_fresh
 * empties the global tables and the backend, press and type queue keys, run_program plays them
 * until the program exits or wants a key that is not there, and the cell readers then look at what
 * is left in display memory. The order matters: start_fresh must come before keys and table rows
 * are set up, since it wipes both.
 */
#include "support.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>

#include "platform/cp437.h"
#include "screen/screen.h"
#include "ui/ui.h"

void start_fresh(uint8_t mode) {
    memory_platform_reset(mode);
    std::memset(criteria, 0, sizeof criteria);
    std::memset(objects, 0, sizeof objects);
    std::memset(&scratch, 0, sizeof scratch);
    std::memset(&object_before_edit, 0, sizeof object_before_edit);
    std::memset(file_name, 0, sizeof file_name);
    edit_ok = 0;
    mono = 0;
    screen = display_memory();
    saved_mode = mode;
    stray_cell_writes = 0;
    // Otherwise a first line equal to the last one of the run before could pass for unchanged and
    // go unreported.
    forget_spoken_line();
}

void press(std::initializer_list<int> keys) {
    for (int k : keys) {
        // These two go in whole, ahead of the masking below, which would keep only their low byte.
        if (k == BREAK_KEY || k == HANGUP_KEY)
            memory_push_key(k);
        else if (k & 0x1000)
            memory_push_extended(uint8_t(k & 0xFF));
        else
            memory_push_key(k & 0xFF);
    }
}

void type(const std::string& text) { memory_push_text(text); }

int run_program(std::initializer_list<const char*> args) {
    // Room for the program name, six arguments at most and the closing null.
    char* argv[8];
    int argc = 0;
    argv[argc++] = const_cast<char*>("siftsort");
    for (const char* a : args) argv[argc++] = const_cast<char*>(a);
    argv[argc] = nullptr;
    try {
        program_main(argc, argv);
    } catch (const ProcessExit& e) {
        return e.status;
    } catch (const KeysExhausted&) {
        return -1;
    }
    return -2;
}

std::string cells_text(int row, int col, int width) {
    std::string s;
    // A row is 80 cells of two bytes, the character and then its attribute: row 11, column 30 is
    // at 11*160 + 60 = 1820.
    for (int c = col; c < col + width; ++c) s += char(display_memory()[row * 160 + c * 2]);
    return s;
}

std::string cells_utf8(int row, int col, int width) {
    const std::string raw = cells_text(row, col, width);
    // A code page 437 glyph takes three bytes at most in UTF-8, so this holds a width of up to 80.
    char out[80 * 3 + 1];
    cp437_to_utf8(raw.data(), raw.size(), out, sizeof out);
    return out;
}

uint8_t attr_at(int row, int col) { return display_memory()[row * 160 + col * 2 + 1]; }
uint8_t char_at(int row, int col) { return display_memory()[row * 160 + col * 2]; }

std::string screen_snapshot() {
    std::ostringstream s;
    for (int r = 0; r < 25; ++r) s << cells_utf8(r) << "\n";
    s << "\n";
    for (int r = 0; r < 25; ++r) {
        char line[80 * 2 + 2];
        for (int c = 0; c < 80; ++c) std::snprintf(line + 2 * c, 3, "%02X", attr_at(r, c));
        s << line << "\n";
    }
    return s.str();
}

void expect_snapshot(const std::string& name) {
    const std::string path = std::string(SIFTSORT_TEST_DIR) + "/snapshots/" + name + ".txt";
    const std::string actual = screen_snapshot();
    const char* update = std::getenv("UPDATE_SNAPSHOTS");
    if (update && std::strcmp(update, "1") == 0) {
        std::ofstream(path) << actual;
        return;
    }
    std::ifstream in(path);
    // Ends this helper only; the calling test goes on.
    ASSERT_TRUE(in.good()) << "missing snapshot " << path << " (run with UPDATE_SNAPSHOTS=1 to write it)";
    std::stringstream expected;
    expected << in.rdbuf();
    EXPECT_EQ(expected.str(), actual) << "screen differs from " << path;
}

void set_criterion(int slot, const char* name, int8_t weight) {
    Criterion& c = criteria[slot];
    std::memset(c.name, ' ', CRITERION_NAME_WIDTH);
    std::memcpy(c.name, name, std::min<size_t>(std::strlen(name), CRITERION_NAME_WIDTH));
    c.name[CRITERION_NAME_WIDTH] = 0;
    c.weight = weight;
}

void set_object(int slot, const char* name, std::initializer_list<int8_t> ratings, int16_t score) {
    Object& o = objects[slot];
    // Also zeroes the ratings that the list leaves out.
    std::memset(&o, 0, sizeof o);
    std::memset(o.name, ' ', OBJECT_NAME_WIDTH);
    std::memcpy(o.name, name, std::min<size_t>(std::strlen(name), OBJECT_NAME_WIDTH));
    int k = 0;
    for (int8_t r : ratings) o.rating[k++] = r;
    o.score = score;
}

std::string trimmed(const char* name) {
    std::string s(name);
    while (!s.empty() && s.back() == ' ') s.pop_back();
    return s;
}

/*
 * Turns the fixed-width names, priorities and ratings of the global tables into text for printing.
 * The name functions share display_name, and text_columns measures the result for layout.
 */
#include "tool/reports/names.h"

#include "model/tables.h"
#include "platform/cp437.h"

std::string display_name(const char* field, int width) {
    int length = 0;
    while (length < width && field[length] != 0) ++length;
    // A code page 437 glyph takes at most three bytes in UTF-8, so width must not exceed
    // OBJECT_NAME_WIDTH.
    char utf8[3 * OBJECT_NAME_WIDTH + 1];
    const size_t size = cp437_to_utf8(field, size_t(length), utf8, sizeof utf8);
    std::string name(utf8, size);
    // Both 20h and FFh show as a blank.
    while (!name.empty() && name.back() == ' ') name.pop_back();
    return name;
}

std::string criterion_display_name(int slot) {
    return display_name(criteria[slot].name, CRITERION_NAME_WIDTH);
}

std::string object_display_name(int position) {
    return display_name(objects[position].name, OBJECT_NAME_WIDTH);
}

int text_columns(std::string_view utf8) {
    int columns = 0;
    for (const char c : utf8)
        if ((uint8_t(c) & 0xC0) != 0x80) ++columns;
    return columns;
}

std::string priority_text(int weight) {
    // Zero counts as positive here and gives "+0".
    std::string text(1, weight < 0 ? '-' : '+');
    text += std::to_string(weight < 0 ? -weight : weight);
    return text;
}

std::string rating_text(int rating) {
    // Checked first, because rating indexes rating_label below.
    if (rating < 1 || rating > 5) return "?";
    std::string label = rating_label[rating];
    while (!label.empty() && label.back() == ' ') label.pop_back();
    return label;
}

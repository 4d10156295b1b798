// Where the criteria list and the object card stand on the screen: shared
// by the screens that draw them and the editors that work in their cells.
#pragma once

#include <cstdint>

// The criteria list: slot k on row CRITERIA_FIRST_ROW + k.
constexpr uint8_t CRITERIA_FIRST_ROW = 9;
constexpr uint8_t CRITERION_NAME_COL = 10;
constexpr uint8_t SIGN_COL = 52;
constexpr uint8_t SLIDER_LEFT = 55;   // the slider's left end; positions 0..8 follow
constexpr uint8_t SLIDER_RIGHT = 65;  // its right end
constexpr uint8_t BAR_LEFT = CRITERION_NAME_COL;
constexpr uint8_t BAR_RIGHT = SLIDER_RIGHT;

// The object card: criterion k and its rating label on row
// CARD_FIRST_CRITERION_ROW + k.
constexpr uint8_t OBJECT_NAME_ROW = 6;
constexpr uint8_t OBJECT_NAME_COL = 12;
constexpr uint8_t CARD_FIRST_CRITERION_ROW = 10;
constexpr uint8_t LABEL_LEFT = 57;
constexpr uint8_t LABEL_RIGHT = 65;
constexpr uint8_t CARD_CAPTION_COL = 3;  // "Object :" and "Ranking :"
constexpr uint8_t RANK_ROW = 7;
constexpr uint8_t RANK_COL = 13;
constexpr uint8_t CARD_HEADING_ROW = CARD_FIRST_CRITERION_ROW - 2;
constexpr uint8_t CARD_RULE_ROW = CARD_FIRST_CRITERION_ROW - 1;
constexpr uint8_t CARD_CRITERION_COL = 13;
constexpr uint8_t RATING_HEADING_COL = LABEL_LEFT + 1;
constexpr uint8_t RATING_RULE_COL = LABEL_LEFT - 1;

// The file-name prompt of Save and Load: a framed box with the field on
// its first inner row.
constexpr uint8_t PROMPT_TOP = 11;
constexpr uint8_t PROMPT_LEFT = 7;
constexpr uint8_t PROMPT_BOTTOM = 14;  // the frame's bottom row, shadow below
constexpr uint8_t PROMPT_RIGHT = 72;
constexpr uint8_t PROMPT_TITLE_COL = 29;
constexpr uint8_t PROMPT_FIELD_ROW = PROMPT_TOP + 1;
constexpr uint8_t PROMPT_FIELD_COL = PROMPT_LEFT + 2;

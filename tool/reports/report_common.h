// Pieces that several reports share.
#pragma once

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

using Json = nlohmann::ordered_json;

// "2= Bravo (16)": rank, name and score of the object at the position.
std::string object_phrase(int position);

// The object at the position as CSV fields: rank, name, score.
std::vector<std::string> object_fields(int position);

// The object at the position, as JSON: position, rank, tied, name, score.
Json object_json(int position);

// "Price (-3)": a criterion's name and its priority.
std::string criterion_heading(int slot);

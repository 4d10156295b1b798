#include "tool_fixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "datafile/datafile.h"
#include "model/tables.h"
#include "tests/temp_dir.h"
#include "tool/tool.h"

void clear_tables() {
    std::fill(std::begin(criteria), std::end(criteria), Criterion{});
    std::fill(std::begin(objects), std::end(objects), Object{});
}

void add_criterion(const std::string& cp437_name, int weight) {
    const int k = count_criteria(criteria);
    ASSERT_LT(k, MAX_CRITERIA);
    ASSERT_LE(cp437_name.size(), size_t(CRITERION_NAME_WIDTH));
    std::memset(criteria[k].name, ' ', CRITERION_NAME_WIDTH);
    std::memcpy(criteria[k].name, cp437_name.data(), cp437_name.size());
    criteria[k].weight = int8_t(weight);
}

void add_object(const std::string& cp437_name, const std::vector<int>& ratings) {
    const int j = count_objects(objects);
    ASSERT_LT(j, MAX_OBJECTS);
    ASSERT_LE(cp437_name.size(), size_t(OBJECT_NAME_WIDTH));
    ASSERT_EQ(ratings.size(), size_t(count_criteria(criteria)));
    std::memset(objects[j].name, ' ', OBJECT_NAME_WIDTH);
    std::memcpy(objects[j].name, cp437_name.data(), cp437_name.size());
    int k = 0;
    for (const int r : ratings) objects[j].rating[k++] = int8_t(r);
    objects[j].score = NEW_OBJECT_SCORE;
}

void build_worked_example() {
    clear_tables();
    add_criterion("Price", -3);
    add_criterion("Quality", 5);
    add_criterion("Support", 2);
    add_object("Alpha", {4, 3, 2});
    add_object("Bravo", {2, 4, 1});
    add_object("Charlie", {5, 5, 5});
    add_object("Delta", {1, 3, 2});
}

TempDir::TempDir() {
    dir_ = make_temp_dir("siftsort-tool").string();
}

TempDir::~TempDir() {
    std::error_code ignored;
    std::filesystem::remove_all(dir_, ignored);
}

std::string TempDir::path(const std::string& name) const { return dir_ + "/" + name; }

std::string save_tables(const TempDir& dir, const std::string& name) {
    uint8_t image[DATA_FILE_SIZE];
    encode_image(criteria, objects, image);
    const std::string path = dir.path(name);
    write_text(path, std::string(reinterpret_cast<const char*>(image), sizeof image));
    return path;
}

void write_text(const std::string& path, const std::string& bytes) {
    std::ofstream file(path, std::ios::binary);
    file << bytes;
}

std::string read_text(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

ToolRun run_tool_with(const std::vector<std::string>& args) {
    std::vector<const char*> argv{"siftsort-tool"};
    for (const auto& a : args) argv.push_back(a.c_str());
    std::ostringstream out, err;
    const int status = run_tool(int(argv.size()), argv.data(), out, err);
    return ToolRun{status, out.str(), err.str()};
}

void expect_snapshot(const std::string& name, const std::string& actual) {
    const std::string path = std::string(TOOL_TEST_DIR) + "/snapshots/" + name;
    const std::string expected = read_text(path);
    if (expected != actual) write_text(name + ".actual", actual);
    EXPECT_EQ(expected, actual) << "snapshot " << path << " differs; the actual text is in " << name
                                << ".actual in the test's working directory";
}

// The file layer itself (platform/files.h), on whichever system the tests
// run: a replacement leaves either the new bytes or the old ones and never
// a stray file, a new file never replaces anything, and names are UTF-8.
#include <gtest/gtest.h>
#ifndef _WIN32
#include <unistd.h>
#endif

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "file_bytes.h"
#include "platform/files.h"
#include "files_testing.h"
#include "temp_dir.h"
#ifndef _WIN32
#include "other_user.h"
#endif

namespace fs = std::filesystem;

namespace {




// Every name under the directory, as UTF-8, sorted.
std::vector<std::string> listing(const fs::path& dir) {
    std::vector<std::string> names;
    for (const auto& entry : fs::recursive_directory_iterator(dir)) {
        // The generic form uses forward slashes on every system, and the copy turns the u8
        // string's characters into the plain chars that the expected names are written in. Names
        // in subfolders come out as "folder.ss/x", so a stray file deeper down shows up too.
        const auto name = fs::relative(entry.path(), dir).generic_u8string();
        names.emplace_back(name.begin(), name.end());
    }
    std::sort(names.begin(), names.end());
    return names;
}

// Byte i is i * 7 + seed, cut to eight bits: seed 3 gives 3, 10, 17 and so on. Two small seeds
// that differ give bytes that differ at every index, so a mix of old and new contents cannot pass
// for either.
Bytes pattern(size_t count, int seed) {
    Bytes b(count);
    for (size_t i = 0; i < count; ++i) b[i] = uint8_t(i * 7 + seed);
    return b;
}

// Runs `body` as a user whom a file's permissions bind: on POSIX in a
// child, as nobody when this is root (root may write any file).
bool without_root(const std::function<bool()>& body) {
#if defined(_WIN32) || defined(__EMSCRIPTEN__)  // no root to drop, no fork
    return body();
#else
    // The child's exit status carries the answer: 0 when `body` returned true, and 100 when the
    // change of user failed. That case is reported apart, so that it is not taken for a refusal by
    // the file layer.
    const auto run = run_without_root([&](int) { return body(); });
    EXPECT_NE(100, run.status) << "cannot become nobody";
    return run.status == 0;
#endif
}

class FilesLayer : public ::testing::Test {
protected:
    void SetUp() override { dir = make_temp_dir("siftsort-layer"); }
    void TearDown() override {
        // A fault armed by a test may still be waiting, and must not strike in the next one.
        files_inject_fault(FileFault::none);
        // A read-only file would keep its folder from being removed on Windows.
        for (const auto& entry : fs::recursive_directory_iterator(dir))
            fs::permissions(entry.path(), fs::perms::owner_write, fs::perm_options::add);
        fs::remove_all(dir);
    }
    // Going through u8string makes the path take the name's bytes as UTF-8 instead of the system's
    // narrow encoding, which on Windows may be another one. The result is a temporary:
    // at(...).c_str() is good only until the end of the full expression.
    std::string at(const std::string& name) const {
        const auto text = (dir / fs::path(std::u8string(name.begin(), name.end()))).u8string();
        return std::string(text.begin(), text.end());
    }
    fs::path dir;
};

TEST_F(FilesLayer, ReplaceGivesTheNewBytesAndLeavesNoOtherFile) {
    // Both contents have the same length, so only the bytes can tell them apart; a comparison of
    // sizes would prove nothing.
    const Bytes old = pattern(1811, 3);
    const Bytes now = pattern(1811, 5);
    write_bytes(dir / "w.ss", old);
    ASSERT_TRUE(replace_file(at("w.ss").c_str(), now.data(), now.size()));
    EXPECT_EQ(now, read_bytes(dir / "w.ss"));
    // A name not yet taken gets a new file, through the same steps.
    ASSERT_TRUE(replace_file(at("new.ss").c_str(), old.data(), old.size()));
    EXPECT_EQ(old, read_bytes(dir / "new.ss"));
    EXPECT_EQ((std::vector<std::string>{"new.ss", "w.ss"}), listing(dir));
}

TEST_F(FilesLayer, FailedReplaceKeepsTheOldFileByteForByte) {
    const Bytes old = pattern(1811, 3);
    const Bytes now = pattern(1811, 9);
    for (const SaveFault& c : save_faults()) {
        SCOPED_TRACE(c.what);
        // Each round writes the old file afresh, so that a round in which the replacement wrongly
        // got through does not spoil the ones after it.
        write_bytes(dir / "w.ss", old);
        files_inject_fault(c.fault, c.after);
        EXPECT_FALSE(replace_file(at("w.ss").c_str(), now.data(), now.size()));
        EXPECT_STRNE("", file_failure_reason());
        EXPECT_EQ(old, read_bytes(dir / "w.ss"));
        EXPECT_EQ(std::vector<std::string>{"w.ss"}, listing(dir));
    }
}

TEST_F(FilesLayer, ReadOnlyFileIsNotReplaced) {
    const Bytes old = {'r', 'o'};
    const Bytes now = pattern(1811, 1);
    write_bytes(dir / "ro.ss", old);
    // All three write bits go, so the refusal does not depend on whether the user counts as owner,
    // group or other.
    fs::permissions(dir / "ro.ss", fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                    fs::perm_options::remove);
    const std::string path = at("ro.ss");
    // The lambda negates the result, so true means that the replacement was refused. Contents and
    // listing are checked afterwards by the parent, which sees on disk whatever the child did.
    EXPECT_TRUE(without_root([&] { return !replace_file(path.c_str(), now.data(), now.size()); }));
    EXPECT_EQ(old, read_bytes(dir / "ro.ss"));
    EXPECT_EQ(std::vector<std::string>{"ro.ss"}, listing(dir));
}

TEST_F(FilesLayer, NamesThatCannotBeWrittenFailAndLeaveNothing) {
    fs::create_directory(dir / "folder.ss");
    const Bytes now = pattern(100, 1);
    // One name is taken by a folder, the other lies in a folder that does not exist. The listing
    // shows that neither call made the missing folder on the way.
    for (const std::string name : {"folder.ss", "no/such.ss"}) {
        SCOPED_TRACE(name);
        EXPECT_FALSE(replace_file(at(name).c_str(), now.data(), now.size()));
        EXPECT_FALSE(create_new_file(at(name).c_str(), now.data(), now.size()));
        EXPECT_EQ(std::vector<std::string>{"folder.ss"}, listing(dir));
    }
    // The empty name is passed bare, since at("") would give the path of the test's own folder
    // instead.
    EXPECT_FALSE(replace_file("", now.data(), now.size()));
    EXPECT_FALSE(create_new_file("", now.data(), now.size()));
}

TEST_F(FilesLayer, CreateNewFileNeverReplaces) {
    const Bytes old = {'o', 'l', 'd'};
    const Bytes now = pattern(1811, 2);
    write_bytes(dir / "o.ss", old);
    EXPECT_FALSE(create_new_file(at("o.ss").c_str(), now.data(), now.size()));
    EXPECT_EQ(old, read_bytes(dir / "o.ss"));
    ASSERT_TRUE(create_new_file(at("n.ss").c_str(), now.data(), now.size()));
    EXPECT_EQ(now, read_bytes(dir / "n.ss"));
    // A failure on the way leaves nothing under the name.
    files_inject_fault(FileFault::write, 900);
    EXPECT_FALSE(create_new_file(at("f.ss").c_str(), now.data(), now.size()));
    EXPECT_EQ((std::vector<std::string>{"n.ss", "o.ss"}), listing(dir));
}

TEST_F(FilesLayer, ReadTakesAtMostTheCapacityAndRefusesWhatIsNoFile) {
    const Bytes bytes = pattern(3000, 4);
    write_bytes(dir / "r.ss", bytes);
    uint8_t buffer[1811] = {};
    // The file has 3000 bytes and the buffer 1811: the result is the count of bytes read, here the
    // full capacity, and a longer file is no error. With a capacity of 40 it is 40.
    ASSERT_EQ(1811, read_file(at("r.ss").c_str(), buffer, sizeof buffer));
    EXPECT_TRUE(std::equal(buffer, buffer + sizeof buffer, bytes.begin()));
    EXPECT_EQ(40, read_file(at("r.ss").c_str(), buffer, 40));

    fs::create_directory(dir / "d.ss");
    EXPECT_EQ(-1, read_file(at("d.ss").c_str(), buffer, sizeof buffer));
    EXPECT_EQ(-1, read_file(at("none.ss").c_str(), buffer, sizeof buffer));
    EXPECT_STRNE("", file_failure_reason());
    files_inject_fault(FileFault::read, 900);
    EXPECT_EQ(-1, read_file(at("r.ss").c_str(), buffer, sizeof buffer));
    // Existence is asked more broadly than reading: a folder counts as existing although read_file
    // refuses it with -1.
    EXPECT_TRUE(file_exists(at("d.ss").c_str()));
    EXPECT_TRUE(file_exists(at("r.ss").c_str()));
    EXPECT_FALSE(file_exists(at("none.ss").c_str()));
}

TEST_F(FilesLayer, Utf8NamesAreTheNamesOnDisk) {
    const Bytes bytes = pattern(1811, 6);
    // The literal is split after \x9F because a hex escape takes every hex digit that follows, and
    // the "e" would become part of it.
    const std::string name = "Gr\xC3\xB6\xC3\x9F" "e caf\xC3\xA9 \xE2\x82\xAC.ss";  // Größe café €.ss
    ASSERT_TRUE(replace_file(at(name).c_str(), bytes.data(), bytes.size()));
    EXPECT_EQ(std::vector<std::string>{name}, listing(dir));
    EXPECT_TRUE(file_exists(at(name).c_str()));
    uint8_t buffer[1811];
    EXPECT_EQ(1811, read_file(at(name).c_str(), buffer, sizeof buffer));
    // The refusal shows that create_new_file arrives at the same name on disk as replace_file did.
    EXPECT_FALSE(create_new_file(at(name).c_str(), bytes.data(), bytes.size()));
}

}  // namespace

// Every step of every kind of write failing in turn, a write at every byte:
// after each, the file is the whole new contents, the whole old ones, or
// (only once an overwrite in place had begun, and then the layer says so)
// something between; and nothing is left in the folder that the reason
// does not name.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <iostream>
#include <string>
#include <vector>

#include "file_bytes.h"
#include "files_testing.h"
#include "platform/files.h"
#include "temp_dir.h"

namespace fs = std::filesystem;

namespace {

enum class Write { new_file, over_old_file, in_place, rescue };

struct Figures {
    int injected = 0, failed = 0, old_whole = 0, reported_incomplete = 0, temporary_named = 0,
        temporary_after_success = 0;
};

std::vector<std::string> listing(const fs::path& dir) {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(dir)) names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

Bytes contents(size_t count, int seed) {
    Bytes b(count);
    for (size_t i = 0; i < count; ++i) b[i] = uint8_t(i * 31 + seed);
    return b;
}

void attempt(const fs::path& dir, Write how, FileFault fault, size_t after, Figures& figures) {
    for (const auto& e : fs::directory_iterator(dir)) fs::remove_all(e.path());
    const fs::path file = dir / "plan.ss";
    const Bytes old = contents(2000, 1), now = contents(1811, 2);
    if (how != Write::new_file && how != Write::rescue) write_bytes(file, old);
    if (how == Write::in_place) fs::create_hard_link(file, dir / "other.ss");
    std::vector<std::string> names = listing(dir);
    if (std::find(names.begin(), names.end(), "plan.ss") == names.end()) names.push_back("plan.ss");
    std::sort(names.begin(), names.end());

    files_inject_fault(fault, after);
    ++figures.injected;
    const std::string path = file.string();
    const bool ok = how == Write::rescue ? create_new_file(path.c_str(), now.data(), now.size())
                                         : replace_file(path.c_str(), now.data(), now.size());
    files_inject_fault(FileFault::none);
    const std::string reason = ok ? "" : file_failure_reason();
    const auto got = read_bytes(file);
    std::vector<std::string> left = listing(dir);
    // A temporary the reason names is the one thing allowed beside the file.
    for (auto it = left.begin(); it != left.end();) {
        const bool named = it->rfind(".siftsort-", 0) == 0 && reason.find(*it + " could not be removed") != std::string::npos;
        figures.temporary_named += named;
        it = named ? left.erase(it) : it + 1;
    }
    if (ok) {
        EXPECT_EQ(now, got);
        // A rescue file is whole under its name once linked; a temporary
        // that then cannot be removed goes with the stale ones later.
        if (how == Write::rescue && fault == FileFault::unlink && left.size() == names.size() + 1 &&
            left[0].rfind(".siftsort-", 0) == 0) {
            ++figures.temporary_after_success;
            left.erase(left.begin());
        }
        EXPECT_EQ(names, left);
        return;
    }
    ++figures.failed;
    if (how == Write::rescue || how == Write::new_file) {
        EXPECT_FALSE(got.has_value()) << "a part under the name";
        names.erase(std::find(names.begin(), names.end(), "plan.ss"));
        EXPECT_EQ(names, left);
        ++figures.old_whole;
        return;
    }
    EXPECT_EQ(names, left);
    if (file_left_as_it_was()) {
        EXPECT_EQ(old, got) << reason;
        ++figures.old_whole;
    } else {
        EXPECT_EQ(Write::in_place, how) << "only an overwrite in place may leave a part";
        EXPECT_NE(std::string::npos, std::string(file_left_note()).find("has changed")) << file_left_note();
        ++figures.reported_incomplete;
    }
}

TEST(FileFaultSweep, EveryFailureLeavesTheWholeOldFileOrSaysItMayNot) {
    const fs::path dir = make_temp_dir("siftsort-sweep");
    std::vector<Write> ways = {Write::new_file, Write::over_old_file};
#ifndef __EMSCRIPTEN__
    // The browser's file system has no hard links: a rescue there is a new
    // file written directly, and after a removal that failed on purpose its
    // name lookups are not to be trusted.
    ways.push_back(Write::rescue);
#endif
#if !defined(_WIN32) && !defined(__EMSCRIPTEN__)  // Windows saves by rename alone; the browser has no hard links
    ways.push_back(Write::in_place);
#endif
    const FileFault steps[] = {FileFault::create, FileFault::sync,  FileFault::close,  FileFault::rename,
                               FileFault::truncate, FileFault::chown, FileFault::unlink,
                               FileFault::chown_then_unlink, FileFault::no_hard_links};
    Figures figures;
    for (const Write how : ways) {
        SCOPED_TRACE(int(how));
        for (size_t after = 0; after < 1811; ++after) {
            SCOPED_TRACE(after);
            attempt(dir, how, FileFault::write, after, figures);
        }
        for (const FileFault step : steps) {
            SCOPED_TRACE(int(step));
            attempt(dir, how, step, 0, figures);
        }
    }
    fs::remove_all(dir);
    std::cout << "sweep: " << figures.injected << " faults injected, " << figures.failed << " writes failed, "
              << figures.old_whole << " left the old file whole (or no file), " << figures.reported_incomplete
              << " said the file may be incomplete, " << figures.temporary_named
              << " named a temporary they could not remove, " << figures.temporary_after_success
              << " rescue left its temporary beside the whole file\n";
}

}  // namespace

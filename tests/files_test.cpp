// The file layer where other users meet: shared and group folders, links
// that someone else planted, temporary files others might watch or take,
// hard links, folders this user may not write, and the rescue files that
// must never replace anything. Each test runs in a fresh folder that
// nobody may enter, so that cases run as nobody can reach their files.
#include <gtest/gtest.h>
#include <sched.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "file_bytes.h"
#include "files_testing.h"
#include "other_user.h"
#include "platform/files.h"

#ifndef _WIN32

namespace fs = std::filesystem;

namespace {




// Takes the characters without a closing zero, so text("old") is three bytes and compares equal to
// a file that holds just those three.
Bytes text(const std::string& s) { return Bytes(s.begin(), s.end()); }

// Contents unlike any old file's, of a data file's size.
Bytes new_contents() {
    // The multiplier 13 is odd, so the bytes run through 256 different values before they repeat:
    // 1, 14, 27 and so on, with byte 20 wrapping from 261 to 5. A piece that is missing, doubled
    // or shifted by a few bytes therefore shows up in a comparison, as does a leftover run of the
    // 'o' bytes used for old files.
    Bytes b(1811);
    for (size_t i = 0; i < b.size(); ++i) b[i] = uint8_t(i * 13 + 1);
    return b;
}

// Passes on the layer's own verdict. A test that wants the reason has to ask for it through
// reason() before it makes another call into the layer.
bool replace(const std::string& path, const Bytes& bytes = new_contents()) {
    return replace_file(path.c_str(), bytes.data(), bytes.size());
}

// The counterpart of replace() for rescue files: here a name that exists in any form, even as a
// dangling link, has to make the call fail.
bool create(const std::string& path, const Bytes& bytes = new_contents()) {
    return create_new_file(path.c_str(), bytes.data(), bytes.size());
}

// A folder is iterated in no particular order, so the names are sorted to compare with a fixed
// list. Names that start with a dot are included, which is how a forgotten temporary shows up in
// these comparisons.
std::vector<std::string> listing(const std::string& dir) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(dir)) names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

// Uses lstat, so a link is described itself and not what it points to. If the call fails, the test
// is marked failed and goes on with a zeroed struct, because an ASSERT cannot be used in a
// function that returns a value.
struct stat status_of(const std::string& path) {
    struct stat st {};
    EXPECT_EQ(0, lstat(path.c_str(), &st)) << path;
    return st;
}

std::string reason() { return file_failure_reason(); }

// A macro and not a function, because GTEST_SKIP returns from the function it stands in and that
// has to be the test body itself. The do-while makes it a single statement that takes a semicolon.
#define SKIP_UNLESS_ROOT()                                                                 \
    do {                                                                                   \
        if (geteuid() != 0) GTEST_SKIP() << "only root can act as another user and hand out files"; \
    } while (0)

// Makes the test's folder the current directory, so the tests can use short relative names. The
// injected fault, the watcher, the current directory and the umask belong to the whole process:
// the first three are reset here, while a test that changes the umask has to put it back itself.
class Files : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_NE(nullptr, getcwd(previous_dir, sizeof previous_dir));
        // An array and not a pointer to a literal, because mkdtemp writes the chosen name over the
        // X characters.
        char pattern[] = "/tmp/siftsort-files-XXXXXX";
        ASSERT_NE(nullptr, mkdtemp(pattern));
        dir = pattern;
        // mkdtemp makes the folder with mode 0700, which would keep out the cases that run as
        // another user.
        ASSERT_EQ(0, chmod(dir.c_str(), 0755));
        ASSERT_EQ(0, chdir(dir.c_str()));
        files_inject_fault(FileFault::none);
    }
    void TearDown() override {
        // The watchers capture local variables of the test by reference, and those are gone by
        // now, also when an ASSERT ended the test early. The watcher has to be dropped before the
        // layer is called again.
        files_inject_fault(FileFault::none);
        files_watch_calls({});
        ASSERT_EQ(0, chdir(previous_dir));
        // Tests leave folders with modes such as 0555 or 0000, which would stop an ordinary user
        // from emptying them. The iterator enters a folder only when it moves on, after the loop
        // body has opened it up. Looking at the entry's own status keeps chmod from following a
        // link to a folder elsewhere.
        for (const auto& entry : fs::recursive_directory_iterator(dir))
            if (fs::is_directory(entry.symlink_status())) chmod(entry.path().c_str(), 0755);
        fs::remove_all(dir);
    }
    // A folder with the given mode, owner and group.
    static void make_folder(const std::string& name, mode_t mode, uid_t owner = geteuid(), gid_t group = getegid()) {
        // The mode is set last and by chmod, because the umask cuts what mkdir is given: with a
        // mask of 022, 0777 would come out as 0755. A failing ASSERT leaves only this helper, not
        // the test that called it.
        ASSERT_EQ(0, mkdir(name.c_str(), 0700));
        ASSERT_EQ(0, chown(name.c_str(), owner, group));
        ASSERT_EQ(0, chmod(name.c_str(), mode));
    }
    static void make_file(const std::string& name, const Bytes& bytes, mode_t mode, uid_t owner = geteuid(),
                          gid_t group = getegid()) {
        // The contents go in first, while the file can still be written, since the final mode may
        // be 0444 or 0000. The owner is changed before the mode because chown can clear the setgid
        // bit, which the 02775 case needs.
        write_bytes(name, bytes);
        ASSERT_EQ(0, chown(name.c_str(), owner, group));
        ASSERT_EQ(0, chmod(name.c_str(), mode));
    }
    char previous_dir[PATH_MAX];
    std::string dir;
};

// A watcher may open a temporary at any moment and keep reading it. While
// others could open it, it must already hold nothing but the new contents;
// beside a file only its owner may read, others may never open it at all.
TEST_F(Files, OthersCanReadTheTemporaryOnlyOnceItIsComplete) {
    struct Case {
        const char* what;
        std::optional<mode_t> old_mode;  // none: a new file
        mode_t mask;
    };
    // A mask of 0 hides nothing, so a temporary created with too generous a mode shows it. The
    // private file is tried with 022 as well, a mask that would still let others read a file
    // created as 0666.
    for (const Case c : {Case{"private old file", 0600, 022}, Case{"group-readable old file", 0640, 0},
                         Case{"world-readable old file", 0644, 0}, Case{"new file", std::nullopt, 0}}) {
        SCOPED_TRACE(c.what);
        fs::remove_all("w");
        fs::create_directory("w");
        if (c.old_mode) make_file("w/t.ss", text("old"), *c.old_mode);
        const mode_t previous = umask(c.mask);
        std::vector<std::string> seen;
        // The layer calls this in the middle of the save, so it sees the folder as it stands
        // between two steps. Findings are collected and compared after the save, with the name of
        // the step that came before.
        files_watch_calls([&](const char* call) {
            for (const std::string& name : listing("w")) {
                if (name == "t.ss") continue;
                struct stat st;
                if (lstat(("w/" + name).c_str(), &st) != 0) continue;
                // Judged by the mode bits and not by trying to open the file, since this process
                // owns it and could read it anyway. The mask 044 covers group and others: 0640
                // gives 040 and counts as readable, 0600 gives 0 and does not.
                const bool others_may_read = (st.st_mode & 044) != 0;
                if (others_may_read && read_bytes("w/" + name) != new_contents())
                    seen.push_back(name + " readable by others while incomplete, after " + call);
                if (others_may_read && c.old_mode && (*c.old_mode & 044) == 0)
                    seen.push_back(name + " readable by others beside a private file, after " + call);
            }
        });
        // The save has to succeed for the watcher's silence to mean anything: one that stopped
        // before making a temporary would leave the list empty too.
        EXPECT_TRUE(replace("w/t.ss")) << reason();
        files_watch_calls({});
        umask(previous);
        EXPECT_EQ(std::vector<std::string>{}, seen);
        // An old file's mode survives whatever the umask is. A new file gets 0666 less the mask,
        // and the mask is 0 in that case.
        EXPECT_EQ(c.old_mode ? *c.old_mode : mode_t(0666), status_of("w/t.ss").st_mode & 07777);
        EXPECT_EQ(std::vector<std::string>{"t.ss"}, listing("w"));
    }
}

// Links planted in a shared folder. root can hand a link to nobody with
// lchown, which is all the kernel's rule looks at.
TEST_F(Files, LinksInSharedFoldersAreFollowedOnlyWhereTheKernelWould) {
    SKIP_UNLESS_ROOT();
    struct Link {
        const char* name;
        const char* target;
        uid_t owner;
    };
    struct Case {
        const char* what;
        mode_t folder_mode;
        uid_t folder_owner;
        std::vector<Link> links;
        bool followed;
    };
    // A link is refused when the folder is both sticky and writable by anyone, and the link
    // belongs neither to the user who follows it nor to the folder's owner. So 01777 can refuse,
    // while 0777 lacks the sticky bit and 01775 lacks the write bit for others. In the last case
    // the first link passes, being root's own, and the second is refused: each link on the way has
    // to be judged, not just the first.
    const std::vector<Case> cases = {
        {"someone else's link in a sticky folder anyone may write", 01777, 0,
         {{"report.ss", "../victim/precious.txt", NOBODY}}, false},
        {"one's own link there", 01777, 0, {{"report.ss", "../victim/precious.txt", 0}}, true},
        {"the folder owner's link in their sticky folder", 01777, NOBODY,
         {{"report.ss", "../victim/precious.txt", NOBODY}}, true},
        {"someone else's link in a folder without the sticky bit", 0777, 0,
         {{"report.ss", "../victim/precious.txt", NOBODY}}, true},
        {"someone else's link in a sticky folder others may not write", 01775, 0,
         {{"report.ss", "../victim/precious.txt", NOBODY}}, true},
        {"one's own link leading to someone else's", 01777, 0,
         {{"report.ss", "planted.ss", 0}, {"planted.ss", "../victim/precious.txt", NOBODY}}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove_all("shared");
        fs::remove_all("victim");
        make_folder("shared", c.folder_mode, c.folder_owner);
        make_folder("victim", 0700);
        make_file("victim/precious.txt", text("precious"), 0600);
        for (const Link& link : c.links) {
            const std::string name = "shared/" + std::string(link.name);
            // The target is resolved from the folder that holds the link, so "../victim" leads
            // from shared to its neighbour and not out of the test's folder.
            ASSERT_EQ(0, symlink(link.target, name.c_str()));
            // lchown changes the link itself. A plain chown would follow it and give away the
            // victim's file.
            ASSERT_EQ(0, lchown(name.c_str(), link.owner, link.owner));
        }
        const auto shared_before = listing("shared");
        const bool saved = replace("shared/report.ss");
        EXPECT_EQ(c.followed, saved) << reason();
        EXPECT_EQ(c.followed ? new_contents() : text("precious"), read_bytes("victim/precious.txt"));
        if (!c.followed) {
            EXPECT_EQ("a symbolic link in a shared folder that neither you nor the folder's owner made", reason());
        }
        // Neither the link's folder nor the target's may keep a temporary, whether the save went
        // through or was refused.
        EXPECT_EQ(shared_before, listing("shared"));
        EXPECT_EQ(std::vector<std::string>{"precious.txt"}, listing("victim"));
        // A save that renamed its new file over the link would have put a plain file here and left
        // the target with its old contents.
        EXPECT_TRUE(fs::is_symlink("shared/report.ss"));
    }
}

TEST_F(Files, DanglingLinkPlantedInASharedFolderCreatesNothing) {
    SKIP_UNLESS_ROOT();
    make_folder("shared", 01777);
    make_folder("victim", 0700);
    ASSERT_EQ(0, symlink("../victim/made.ss", "shared/new.ss"));
    ASSERT_EQ(0, lchown("shared/new.ss", NOBODY, NOGROUP));
    // There is no old file behind this link, so a layer that merely found nothing there and went
    // on to create a file would make it inside victim, as root. Both ways of writing are tried,
    // and the folder is looked at after each.
    EXPECT_FALSE(replace("shared/new.ss"));
    EXPECT_TRUE(listing("victim").empty());
    EXPECT_FALSE(create("shared/new.ss"));
    EXPECT_TRUE(listing("victim").empty());
    EXPECT_EQ(std::vector<std::string>{"new.ss"}, listing("shared"));
}

// Two runs that start from the same state with the same process id (each
// the first process of a new pid namespace) must still choose different
// temporary names: nothing another user can see may predict them.
TEST_F(Files, TemporaryNamesCannotBeForetold) {
    fs::create_directory("alike");
    // Returns the temporary names seen in one save, or nothing if a pid namespace could not be
    // had. Two forks are needed because unshare moves only later children into the new namespace:
    // the outer process calls it, and the inner one becomes process 1 there. The children leave by
    // _exit so that they do not run the test program's own cleanup.
    auto names_of_one_run = [&]() -> std::optional<std::string> {
        int fds[2];
        if (pipe(fds) != 0) return std::nullopt;
        const pid_t outer = fork();
        if (outer == 0) {
            close(fds[0]);
            // Anyone but root needs a user namespace of their own for it.
            if (unshare(CLONE_NEWPID) != 0 && unshare(CLONE_NEWUSER | CLONE_NEWPID) != 0) _exit(100);
            const pid_t inner = fork();
            if (inner == 0) {
                std::string names;
                // The names have to be caught during the save, since a successful one leaves no
                // temporary behind. A name is noted once, however many steps it lives through.
                files_watch_calls([&](const char*) {
                    for (const std::string& name : listing("alike"))
                        if (name != "x.ss" && names.find(name) == std::string::npos) names += name + " ";
                });
                const bool saved = replace("alike/x.ss");
                tell_parent(fds[1], names);
                // Checking for process id 1 proves that both runs really had the same id. Without
                // it, different names might come from different ids alone.
                _exit(saved && getpid() == 1 ? 0 : 1);
            }
            int status = 0;
            waitpid(inner, &status, 0);
            // Hands the inner result on to the test, with 101 standing for an inner process that a
            // signal ended. 100 is kept for a namespace that could not be made.
            _exit(WIFEXITED(status) ? WEXITSTATUS(status) : 101);
        }
        // While this process still held the writing end open, the read loop below would never see
        // the end of the pipe and would hang.
        close(fds[1]);
        std::string said;
        char chunk[256];
        // Reads until both children have closed their ends, and does so before waiting for them,
        // so that a child blocked on a full pipe cannot bring the two sides to a standstill.
        for (ssize_t n; (n = read(fds[0], chunk, sizeof chunk)) > 0;) said.append(chunk, size_t(n));
        close(fds[0]);
        int status = 0;
        waitpid(outer, &status, 0);
        if (!WIFEXITED(status) || WEXITSTATUS(status) == 100) return std::nullopt;
        EXPECT_EQ(0, WEXITSTATUS(status));
        return said;
    };
    const auto first = names_of_one_run();
    if (!first) GTEST_SKIP() << "cannot make a pid namespace here";
    // Puts the folder back to its first state, so that the second run differs from the first in
    // nothing the test controls.
    fs::remove("alike/x.ss");
    const auto second = names_of_one_run();
    ASSERT_TRUE(second);
    EXPECT_FALSE(first->empty());
    EXPECT_NE(*first, *second);
}

TEST_F(Files, SaveGetsThroughWhileSomeoneTakesNames) {
    fs::create_directory("once");
    write_bytes("once/t.ss", text("old"));
    files_inject_fault(FileFault::taken, 99);
    EXPECT_TRUE(replace("once/t.ss")) << reason();
    EXPECT_EQ(new_contents(), read_bytes("once/t.ss"));
    EXPECT_EQ(100u, listing("once").size());  // the 99 names someone else took stay theirs

    fs::create_directory("always");
    write_bytes("always/t.ss", text("old"));
    // More taken names than the layer is willing to try: it has to give up with a reason of its
    // own instead of searching on.
    files_inject_fault(FileFault::taken, 100000);
    EXPECT_FALSE(replace("always/t.ss"));
    EXPECT_EQ("every temporary name tried in the folder was taken", reason());
    EXPECT_EQ(text("old"), read_bytes("always/t.ss"));
    for (const std::string& name : listing("always"))
        if (name != "t.ss") {
            // The taken names are empty files. One with bytes in it would mean that the save wrote
            // into a file it had not made, or left its own temporary behind.
            EXPECT_EQ(0, status_of("always/" + name).st_size) << "not someone else's: " << name;
        }
}

// A file this user may write in a folder they may not: written in place,
// whole, and cut to the new length.
TEST_F(Files, WritableFileInAFolderThatIsNotIsSaved) {
    make_folder("locked", 0755);
    // Longer than the 1811 new bytes on purpose: without the cut, 1189 old bytes would remain at
    // the end and the comparison below would fail.
    const Bytes longer(3000, 'o');
    make_file("locked/plan.ss", longer, 0644, user_without_root(), group_without_root());
    // Closed only after the file is in it. Mode 0555 denies the owner as well, so the test also
    // holds when it is run by an ordinary user who owns the folder.
    ASSERT_EQ(0, chmod("locked", 0555));
    // The same inode afterwards shows that the file was rewritten and not replaced by a new one
    // under its name.
    const ino_t inode = status_of("locked/plan.ss").st_ino;
    const auto run = run_without_root([](int tell) {
        const bool saved = replace("locked/plan.ss");
        tell_parent(tell, reason());
        return saved;
    });
    ASSERT_NE(100, run.status) << "cannot become nobody";
    EXPECT_EQ(0, run.status) << run.said;
    EXPECT_EQ(new_contents(), read_bytes("locked/plan.ss"));
    const struct stat after = status_of("locked/plan.ss");
    EXPECT_EQ(inode, after.st_ino);
    EXPECT_EQ(user_without_root(), after.st_uid);
    EXPECT_EQ(0644u, after.st_mode & 07777);
    EXPECT_EQ(std::vector<std::string>{"plan.ss"}, listing("locked"));
}

// Whoever saves, the file keeps its owner, group and permissions.
TEST_F(Files, SavingKeepsOwnerAndGroupInAGroupFolder) {
    SKIP_UNLESS_ROOT();
    const gid_t users = 100;
    struct Case {
        const char* what;
        bool by_nobody;  // else by root
        uid_t owner;
        gid_t group;
        mode_t mode;
    };
    // An ordinary user cannot give a file to root or to a group they are not in, so in the first
    // and third cases a new file put under the name could not match the old one; the existing file
    // has to be rewritten. The setgid case is there because a write or a change of owner can clear
    // that bit, which then has to be set again.
    const std::vector<Case> cases = {
        {"another member's file", true, 0, users, 0664},
        {"one's own file of a group that is not one's first", true, NOBODY, users, 0664},
        {"one's own file of a group one is not in", true, NOBODY, 0, 0640},
        {"a member's file saved by root", false, NOBODY, users, 0660},
        {"a setgid file", true, NOBODY, users, 02775},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove_all("team");
        make_folder("team", 0775, 0, users);
        make_file("team/team.ss", text("old"), c.mode, c.owner, c.group);
        if (c.by_nobody) {
            const auto run = run_as_nobody(
                [](int tell) {
                    const bool saved = replace("team/team.ss");
                    tell_parent(tell, reason());
                    return saved;
                },
                {users});
            ASSERT_NE(100, run.status) << "cannot become nobody";
            EXPECT_EQ(0, run.status) << run.said;
        } else {
            EXPECT_TRUE(replace("team/team.ss")) << reason();
        }
        EXPECT_EQ(new_contents(), read_bytes("team/team.ss"));
        const struct stat after = status_of("team/team.ss");
        EXPECT_EQ(c.owner, after.st_uid);
        EXPECT_EQ(c.group, after.st_gid);
        // The mask 07777 takes in the setgid bit, which 0777 would let slip.
        EXPECT_EQ(c.mode, after.st_mode & 07777);
        EXPECT_EQ(std::vector<std::string>{"team.ss"}, listing("team"));
    }
}

TEST_F(Files, HardLinksKeepSharingTheContents) {
    write_bytes("a.ss", Bytes(2500, 'o'));
    ASSERT_EQ(0, link("a.ss", "b.ss"));
    EXPECT_TRUE(replace("a.ss")) << reason();
    EXPECT_EQ(new_contents(), read_bytes("a.ss"));
    EXPECT_EQ(new_contents(), read_bytes("b.ss"));
    EXPECT_EQ(2u, status_of("a.ss").st_nlink);
    // Had the save renamed a new file over a.ss, b.ss would still hold the 2500 old bytes and the
    // two names would no longer share an inode.
    EXPECT_EQ(status_of("a.ss").st_ino, status_of("b.ss").st_ino);
    EXPECT_EQ((std::vector<std::string>{"a.ss", "b.ss"}), listing("."));
}

// In place nothing is truncated before the new bytes are down, so a
// failure at the first write leaves the old file whole; later failures say
// that the file may be incomplete.
TEST_F(Files, FailuresWhileWritingInPlace) {
    const Bytes old(2500, 'o');
    struct Case {
        const char* what;
        FileFault fault;
        size_t after;
        bool old_file_whole;
    };
    // The old file is 2500 bytes and the new one 1811. A write that fails after 900 bytes leaves
    // new bytes followed by old ones; a failing truncate leaves all the new bytes with 689 old
    // ones behind them. By the time sync fails the old contents are already overwritten, so that
    // counts as changed too.
    for (const Case c : {Case{"first write", FileFault::write, 0, true},
                         Case{"write half way", FileFault::write, 900, false},
                         Case{"truncate", FileFault::truncate, 0, false}, Case{"sync", FileFault::sync, 0, false}}) {
        SCOPED_TRACE(c.what);
        fs::remove("a.ss");
        fs::remove("b.ss");
        write_bytes("a.ss", old);
        ASSERT_EQ(0, link("a.ss", "b.ss"));
        files_inject_fault(c.fault, c.after);
        EXPECT_FALSE(replace("a.ss"));
        EXPECT_EQ(c.old_file_whole, file_left_as_it_was());
        if (c.old_file_whole) {
            // Read through the other name, which shares the inode, so this checks the very bytes
            // that would have been overwritten.
            EXPECT_EQ(old, read_bytes("b.ss"));
            EXPECT_EQ("the disk is full", reason());
            EXPECT_STREQ("; the old file is as it was", file_left_note());
        } else {
            EXPECT_STREQ("; the file has changed: it was being rewritten in place and may now be incomplete",
                         file_left_note());
        }
        EXPECT_EQ((std::vector<std::string>{"a.ss", "b.ss"}), listing("."));
    }
}

// Another file put under the name between the look at the old file and the
// open for writing is left alone: its owner's bytes are not ours to
// overwrite.
TEST_F(Files, InPlaceWritesOnlyTheFileItLookedAt) {
    const Bytes old(2500, 'o');
    write_bytes("a.ss", old);
    ASSERT_EQ(0, link("a.ss", "b.ss"));
    // The second link makes the save go in place, and the fault then puts a different file,
    // holding "theirs", under a.ss. The old file lives on as b.ss, so both can be checked: neither
    // may have been touched.
    files_inject_fault(FileFault::swapped);
    EXPECT_FALSE(replace("a.ss"));
    EXPECT_EQ("the file was replaced by another while it was being saved", reason());
    EXPECT_EQ(text("theirs"), read_bytes("a.ss"));
    EXPECT_EQ(old, read_bytes("b.ss"));
    EXPECT_EQ((std::vector<std::string>{"a.ss", "b.ss"}), listing("."));
}

// Where the new file cannot take the old one's group, the save goes in
// place; where the temporary cannot even be removed, it does not, and the
// reason names what is left behind.
TEST_F(Files, TemporaryThatCannotBeRemovedIsNamedInTheReason) {
    SKIP_UNLESS_ROOT();
    const Bytes old = text("old contents");
    const gid_t other_group = getegid() + 4242;
    make_file("plan.ss", old, 0644, geteuid(), other_group);
    files_inject_fault(FileFault::chown);
    // The save succeeds in spite of the fault, because writing into the old file needs no change
    // of group. The listing below shows that the abandoned temporary was removed first.
    EXPECT_TRUE(replace("plan.ss")) << reason();
    EXPECT_EQ(new_contents(), read_bytes("plan.ss"));
    EXPECT_EQ(other_group, status_of("plan.ss").st_gid);
    EXPECT_EQ(std::vector<std::string>{"plan.ss"}, listing("."));

    make_file("plan.ss", old, 0644, geteuid(), other_group);
    files_inject_fault(FileFault::chown_then_unlink);
    EXPECT_FALSE(replace("plan.ss"));
    EXPECT_TRUE(file_left_as_it_was());
    EXPECT_EQ(old, read_bytes("plan.ss"));
    const std::vector<std::string> names = listing(".");
    ASSERT_EQ(2u, names.size());
    // The dot sorts before the letter p, so the temporary comes ahead of plan.ss in the sorted
    // list.
    const std::string& temporary = names[0];
    EXPECT_EQ(0u, temporary.rfind(".siftsort-", 0)) << temporary;
    EXPECT_NE(std::string::npos, reason().find("the temporary file " + temporary + " could not be removed"))
        << reason();
}

// A save removes the temporaries that killed saves left in its folder:
// only this user's plain files under the temporaries' own names, written
// to long ago and held by no save.
TEST_F(Files, SaveRemovesStaleTemporariesOfThisUser) {
    SKIP_UNLESS_ROOT();
    const std::string stale = ".siftsort-0123456789abcdef";
    const std::string fresh = ".siftsort-00000000000000ff";
    const std::string held = ".siftsort-1111111111111111";
    const std::string others = ".siftsort-2222222222222222";
    const std::string link_name = ".siftsort-3333333333333333";
    const std::string folder = ".siftsort-4444444444444444";
    const std::string unlike = ".siftsort-notes";
    // A temporary whose save was killed after it had been given its final mode, so the cleanup may
    // not rely on 0600 to recognise one.
    const std::string stale_in_final_mode = ".siftsort-aaaaaaaaaaaaaaaa";
    make_file(stale, new_contents(), 0600);
    make_file(stale_in_final_mode, new_contents(), 0644);
    make_file(fresh, new_contents(), 0600);
    make_file(held, new_contents(), 0600);
    make_file(others, new_contents(), 0600, 65534, 65534);
    make_file(unlike, new_contents(), 0600);
    make_file("target", new_contents(), 0600);
    ASSERT_EQ(0, symlink("target", link_name.c_str()));
    ASSERT_EQ(0, mkdir(folder.c_str(), 0700));
    // Ten minutes back, for access and modification time alike. The fresh file is left out of the
    // loop below and keeps the present time; the link is aged itself, not its target.
    const struct timespec long_ago[2] = {{std::time(nullptr) - 600, 0}, {std::time(nullptr) - 600, 0}};
    for (const std::string& name : {stale, stale_in_final_mode, held, others, link_name, folder, unlike})
        ASSERT_EQ(0, utimensat(AT_FDCWD, name.c_str(), long_ago, AT_SYMLINK_NOFOLLOW)) << name;
    // An flock belongs to the open file and not to the process, so this lock also stands against
    // the save made by this same process. It has to stay open until the successful save is over.
    const int holder = open(held.c_str(), O_RDONLY);
    ASSERT_LE(0, holder);
    ASSERT_EQ(0, flock(holder, LOCK_EX));

    // A failed save leaves them all.
    files_inject_fault(FileFault::rename);
    EXPECT_FALSE(replace("plan.ss"));
    // Nine names are the seven plain files, the link and the folder. Neither plan.ss nor a
    // temporary of the failed save may be among them.
    EXPECT_EQ(9u, listing(".").size());

    // No fault is cleared here: the test relies on the rename fault having struck once. Of the
    // nine names the two stale ones go and plan.ss comes, which makes the eight in kept.
    EXPECT_TRUE(replace("plan.ss")) << reason();
    close(holder);
    std::vector<std::string> kept = {fresh, held, others, link_name, folder, unlike, "plan.ss", "target"};
    std::sort(kept.begin(), kept.end());
    EXPECT_EQ(kept, listing("."));
}

TEST_F(Files, NewFileNeverReplacesAnythingNorLeavesAPart) {
    // While it is written the name holds nothing, or everything.
    std::vector<std::string> seen;
    files_watch_calls([&](const char* call) {
        if (fs::exists("rescue.ss") && read_bytes("rescue.ss") != new_contents())
            seen.push_back(std::string("part of the file under the name after ") + call);
    });
    // With no mask at all, the 0600 checked below has to be the layer's own choice and not
    // something the umask brought about.
    const mode_t previous = umask(0);
    EXPECT_TRUE(create("rescue.ss")) << reason();
    umask(previous);
    files_watch_calls({});
    EXPECT_EQ(std::vector<std::string>{}, seen);
    EXPECT_EQ(new_contents(), read_bytes("rescue.ss"));
    EXPECT_EQ(0600u, status_of("rescue.ss").st_mode & 07777);
    EXPECT_EQ(std::vector<std::string>{"rescue.ss"}, listing("."));

    write_bytes("kept.ss", text("keep"));
    EXPECT_FALSE(create("kept.ss"));
    EXPECT_EQ("the name is taken already", reason());
    EXPECT_EQ(text("keep"), read_bytes("kept.ss"));

    // The name is taken although nothing can be opened through it. A create that followed the link
    // would make elsewhere.ss.
    ASSERT_EQ(0, symlink("elsewhere.ss", "dangling.ss"));
    EXPECT_FALSE(create("dangling.ss"));
    EXPECT_FALSE(fs::exists("elsewhere.ss"));
    EXPECT_TRUE(fs::is_symlink("dangling.ss"));
    EXPECT_EQ((std::vector<std::string>{"dangling.ss", "kept.ss", "rescue.ss"}), listing("."));
}

TEST_F(Files, NewFileAfterAFailureLeavesNothing) {
    struct Case {
        const char* what;
        FileFault fault;
        size_t after;
    };
    for (const Case c : {Case{"not created", FileFault::create, 0}, Case{"first write", FileFault::write, 0},
                         Case{"write half way", FileFault::write, 900}, Case{"sync", FileFault::sync, 0},
                         Case{"close", FileFault::close, 0}}) {
        SCOPED_TRACE(c.what);
        // The cases share one folder, and each finds it empty only because the one before left
        // nothing behind.
        files_inject_fault(c.fault, c.after);
        EXPECT_FALSE(create("rescue.ss"));
        EXPECT_TRUE(listing(".").empty());
    }
}

// On a file system without hard links the file is written under its name
// directly, still never over anything and never left half written.
TEST_F(Files, NewFileWithoutHardLinks) {
    files_inject_fault(FileFault::no_hard_links);
    EXPECT_TRUE(create("rescue.ss")) << reason();
    // The direct way has to give the same result as the one with links: whole contents, mode 0600
    // and no second name.
    EXPECT_EQ(new_contents(), read_bytes("rescue.ss"));
    EXPECT_EQ(0600u, status_of("rescue.ss").st_mode & 07777);
    EXPECT_EQ(std::vector<std::string>{"rescue.ss"}, listing("."));
}

TEST_F(Files, ReasonsForFailures) {
    fs::create_directory("adir");
    write_bytes("plain.txt", text("plain text"));
    // Opening a pipe for writing normally waits for a reader, and none ever comes here, so a save
    // that opened it without looking at its type first could hang instead of failing.
    ASSERT_EQ(0, mkfifo("fifo", 0644));
    ASSERT_EQ(0, symlink("loop2", "loop1"));
    ASSERT_EQ(0, symlink("loop1", "loop2"));
    struct Case {
        const char* what;
        // The attempts run later, in the loop, so a case that needs a fault injects it inside its
        // own function. Done while the table is being built, the faults would override one another
        // or strike the wrong case.
        std::function<bool()> attempt;
        std::string reason;
    };
    const std::vector<Case> cases = {
        {"no name", [] { return replace(""); }, "no file name was given"},
        {"no such folder", [] { return replace("no/such.ss"); }, "no such folder"},
        {"a file on the way", [] { return replace("plain.txt/x.ss"); }, "a part of the path is not a folder"},
        {"a folder", [] { return replace("adir"); }, "it is a folder, not a file"},
        {"a name ending in a slash", [] { return replace("adir/"); },
         "the name ends in a slash: it names a folder, not a file"},
        {"a pipe", [] { return replace("fifo"); }, "not a regular file"},
        {"a loop of links", [] { return replace("loop1"); }, "too many levels of symbolic links"},
        {"a full disk", [] {
             files_inject_fault(FileFault::write, 100);
             return replace("n.ss");
         }, "the disk is full"},
        {"a bad sector", [] {
             files_inject_fault(FileFault::sync);
             return replace("n.ss");
         }, "the disk reported an input/output error"},
        {"a new file in no such folder", [] { return create("no/such.ss"); }, "no such folder"},
        {"reading no such file", [] {
             uint8_t b[4];
             return read_file("none.ss", b, sizeof b) >= 0;
         }, "no such file"},
        {"reading a folder", [] {
             uint8_t b[4];
             return read_file("adir", b, sizeof b) >= 0;
         }, "it is a folder, not a file"},
        {"a read failing", [] {
             uint8_t b[4];
             // The file has ten bytes and the buffer four, and the fault strikes after two. The
             // caller has to get a failure, not a short count that looks like a small file.
             files_inject_fault(FileFault::read, 2);
             return read_file("plain.txt", b, sizeof b) >= 0;
         }, "the disk reported an input/output error"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_FALSE(c.attempt());
        EXPECT_EQ(c.reason, reason());
        // The full disk and bad sector cases write to n.ss, a name that did not exist before, so a
        // failed save may not leave even a part of it.
        EXPECT_FALSE(fs::exists("n.ss"));
    }
}

// Whoever runs the tests: the files and folders deny their owner too, so
// that the user (nobody, under root) meets the same refusals.
TEST_F(Files, ReasonsForWhatAnotherUserMayNotDo) {
    make_folder("locked", 0755);
    // The file goes in while the folder is still 0755, and the folder is closed to writing
    // afterwards.
    make_file("locked/mine.ss", text("root's"), 0444);
    ASSERT_EQ(0, chmod("locked", 0555));
    make_file("private.ss", text("root's"), 0000);
    make_folder("closed", 0000);
    struct Case {
        const char* what;
        std::function<bool()> attempt;
        std::string reason;
    };
    const std::vector<Case> cases = {
        {"a new file in a folder one may not write", [] { return replace("locked/new.ss"); },
         "permission denied: you may not create files in the folder"},
        {"a rescue file there", [] { return create("locked/new.ss"); },
         "permission denied: you may not create files in the folder"},
        {"a write-protected file", [] { return replace("locked/mine.ss"); },
         "permission denied: the file is write-protected"},
        {"a folder one may not enter", [] { return replace("closed/x.ss"); },
         "permission denied: you may not enter the folder"},
        {"reading a file one may not read", [] {
             uint8_t b[4];
             return read_file("private.ss", b, sizeof b) >= 0;
         }, "permission denied: you may not read the file"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const auto run = run_without_root([&](int tell) {
            const bool done = c.attempt();
            // The reason is asked for right after the attempt and within the same run, then handed
            // over through tell to arrive as run.said.
            tell_parent(tell, reason());
            return done;
        });
        ASSERT_NE(100, run.status) << "cannot become nobody";
        // Status 1 means that the attempt ran and was refused, which keeps it apart from 100,
        // where the change of user itself did not work.
        EXPECT_EQ(1, run.status);
        EXPECT_EQ(c.reason, run.said);
    }
    EXPECT_EQ(std::vector<std::string>{"mine.ss"}, listing("locked"));
    EXPECT_EQ(text("root's"), read_bytes("locked/mine.ss"));
}

}  // namespace

#endif

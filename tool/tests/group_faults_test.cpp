// What a team is told by `group`, checked from the outside on small
// groups that each once misled: a winner the rest of the report was not
// about, a louder member outvoting the rest, an unflagged minority pick,
// certainty where nothing varied, ties broken by file order, a consensus
// file with another winner, a file replaced unasked, the large group's
// tables, and the input checks.
#include <gtest/gtest.h>

#include <functional>
#include <nlohmann/json.hpp>
#include <regex>
#include <set>

#include "tool_fixture.h"

namespace {

using nlohmann::json;

// Writes small sets of members' tables to files, runs the tool's group and report commands on
// them, and compares the exit status, text, JSON or page with what a reader should be told. The
// cases are rows of one table: a title, the members, and a check that gets the saved paths and
// makes its own runs. One test walks that table with a fresh directory for each row; a second
// builds thirty members and looks at layout alone. Saving goes through the program's shared
// tables, which are cleared and refilled for one member at a time.
struct Member {
    std::string name;
    // Names with their priorities; a negative priority makes a high rating count against an
    // object, as with Price at -3.
    std::vector<std::pair<std::string, int>> criteria;
    // An object's ratings stand in the order of this member's own criteria, and that order may
    // differ from one member to the next.
    std::vector<std::pair<std::string, std::vector<int>>> objects;
};

// Each member's file in `dir`, named after the member; returns the paths.
std::vector<std::string> save_members(const TempDir& dir, const std::vector<Member>& members) {
    // The paths come back in the order of the members, and the checks rely on it: files[0] is the
    // first member's file.
    std::vector<std::string> files;
    for (const Member& m : members) {
        // The tables are shared by the whole program, so without this the second member's file
        // would also hold the first one's criteria and objects.
        clear_tables();
        for (const auto& [name, weight] : m.criteria) add_criterion(name, weight);
        for (const auto& [name, ratings] : m.objects) add_object(name, ratings);
        files.push_back(save_tables(dir, m.name + ".ss"));
    }
    return files;
}

// Puts the files straight after the command and the options last, and hands back status, output
// and error text unjudged, so that checks can also expect a refusal.
ToolRun group_run(const std::vector<std::string>& files, std::vector<std::string> more) {
    std::vector<std::string> args{"group"};
    args.insert(args.end(), files.begin(), files.end());
    args.insert(args.end(), more.begin(), more.end());
    return run_tool_with(args);
}

// For runs that should succeed. A failed run is recorded with the tool's own error text and yields
// an empty object, so the output of a failed run is never parsed.
json group_json(const std::vector<std::string>& files, std::vector<std::string> more = {}) {
    more.insert(more.end(), {"--format", "json"});
    const ToolRun run = group_run(files, more);
    EXPECT_EQ(run.status, 0) << run.err;
    return run.status == 0 ? json::parse(run.out) : json::object();
}

bool has(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// The typed parameters let the table below give criteria and objects as bare nested braces.
Member member(const std::string& name, std::vector<std::pair<std::string, int>> criteria,
              std::vector<std::pair<std::string, std::vector<int>>> objects) {
    return Member{name, std::move(criteria), std::move(objects)};
}

// Four members with the same priorities: ann, bob and cy put Bolt first,
// dan puts Dyno first so strongly that the mean puts Dyno first.
std::vector<Member> minority_group() {
    // With -3 and 9, ann, bob and cy each score Bolt 30 (2 * -3 + 4 * 9) and Dyno 27, while dan
    // scores Dyno 42 and Bolt -6. The sums are 123 for Dyno and 84 for Bolt, so one member
    // outweighs three. Changing a rating here affects every case that uses this group.
    const std::vector<std::pair<std::string, int>> c{{"Price", -3}, {"Speed", 9}};
    return {member("ann", c, {{"Bolt", {2, 4}}, {"Dyno", {3, 4}}, {"Crest", {3, 2}}}),
            member("bob", c, {{"Bolt", {2, 4}}, {"Dyno", {3, 4}}, {"Crest", {3, 3}}}),
            member("cy", c, {{"Bolt", {2, 4}}, {"Dyno", {3, 4}}, {"Crest", {2, 2}}}),
            member("dan", c, {{"Bolt", {5, 1}}, {"Dyno", {1, 5}}, {"Crest", {3, 2}}})};
}

// One row of the table. The title names the case in failure messages, and the check may write
// further files into the directory it is given.
struct Fault {
    const char* what;
    std::vector<Member> members;
    std::function<void(const TempDir&, const std::vector<std::string>&)> check;
};

// Built once, on the first call. The checks capture nothing, so a case depends only on the
// directory and paths passed to it.
const std::vector<Fault>& faults() {
    static const std::vector<Fault> table = {
        {"how sure speaks of the ranking's own winner",
         // Ranked by the mean of the scores, Z led; the stability part,
         // a product of means, called X first in every setting.
         {member("p1", {{"A", 4}, {"B", 2}}, {{"X", {5, 5}}, {"Y", {1, 4}}, {"Z", {3, 1}}}),
          member("p2", {{"A", 4}, {"B", 3}}, {{"X", {1, 4}}, {"Y", {2, 4}}, {"Z", {2, 4}}}),
          member("p3", {{"A", 4}, {"B", 3}}, {{"X", {3, 1}}, {"Y", {4, 4}}, {"Z", {4, 1}}}),
          member("p4", {{"A", 4}, {"B", 3}}, {{"X", {2, 2}}, {"Y", {2, 1}}, {"Z", {2, 5}}})},
         [](const TempDir&, const std::vector<std::string>& files) {
             const json doc = group_json(files);
             // The winner is read from the report, not fixed here: the case asks that the two
             // parts agree, whichever object leads.
             const std::string winner = doc["ranking"][0]["name"];
             EXPECT_TRUE(has(doc["stability"]["sentence"], ": " + winner + " is first in"))
                 << winner << " / " << doc["stability"]["sentence"];
             EXPECT_EQ(doc["stability"]["objects"][0]["name"], winner);
         }},
        {"a member's priorities times 3 change nothing",
         // ann's +1 -3 counted thrice as loud turned X over Y into a tie.
         {member("ann", {{"A", 1}, {"B", -3}}, {{"X", {4, 2}}, {"Y", {2, 1}}}),
          member("bob", {{"A", 2}, {"B", -1}}, {{"X", {4, 2}}, {"Y", {2, 1}}})},
         [](const TempDir& dir, const std::vector<std::string>& files) {
             // Unscaled, ann gives X -2 and Y -1, bob gives X 6 and Y 3: X leads 4 to 2. With
             // ann's priorities tripled she gives -6 and -3, and the sums meet at 0.
             const json quiet = group_json(files);
             const std::vector<std::string> loud_files = save_members(
                 dir, {member("ann3", {{"A", 3}, {"B", -9}}, {{"X", {4, 2}}, {"Y", {2, 1}}})});
             // The louder file takes ann's place in the list, and --names gives it her name, so
             // that only the priorities differ between the two runs.
             const json loud = group_json({loud_files[0], files[1]}, {"--names", "ann,bob"});
             for (const char* part : {"ranking", "winners", "stability", "rating_disagreements", "firsts"})
                 EXPECT_EQ(quiet[part], loud[part]) << part;
         }},
        {"a minority's pick is flagged, and the mean rank's other winner named",
         minority_group(),
         [](const TempDir&, const std::vector<std::string>& files) {
             const json doc = group_json(files);
             const std::string sentence = doc["firsts"]["sentence"];
             EXPECT_TRUE(has(sentence, "But only 1 of the 4 members puts it first; 3 put Bolt first.")) << sentence;
             EXPECT_TRUE(has(sentence, "The mean rank puts Bolt first.")) << sentence;
             // Compared as whole arrays, so a second name, which would mean a tie, fails too.
             EXPECT_EQ(doc["firsts"]["group"], json::parse(R"(["Dyno"])"));
             // Bolt ranks 1, 1, 1 and 3, a mean of 1.5; Dyno ranks 2, 2, 2 and 1, a mean of 1.75.
             // The mean rank therefore disagrees with the mean score.
             EXPECT_EQ(doc["firsts"]["mean_rank"], json::parse(R"(["Bolt"])"));
         }},
        {"nothing varied is not certainty",
         minority_group(),
         [](const TempDir&, const std::vector<std::string>& files) {
             const json doc = group_json(files);
             // All four members hold the same priorities, which leaves a single setting to count.
             // First in one of one would read as certainty, so the sentence has to say that
             // nothing was varied.
             EXPECT_EQ(doc["stability"]["settings"], 1);
             const std::string sentence = doc["stability"]["sentence"];
             EXPECT_FALSE(has(sentence, "of the 1 setting")) << sentence;
             EXPECT_TRUE(has(sentence, "were not varied")) << sentence;
             // The one is dan: only his ratings put Dyno first, 42 to 9 over Crest, while the
             // other three give Bolt 30 to 27.
             EXPECT_TRUE(has(sentence, "with 1 of the 4 members' ratings")) << sentence;
         }},
        {"a three-way tie is a tie whatever the order of the files",
         {member("ann", {{"A", 2}, {"B", 1}}, {{"X", {3, 3}}, {"Y", {3, 3}}, {"Z", {3, 3}}}),
          member("bob", {{"B", 5}, {"A", 1}}, {{"Z", {2, 2}}, {"Y", {2, 2}}, {"X", {2, 2}}})},
         [](const TempDir&, const std::vector<std::string>& files) {
             // The files disagree on the order of both criteria and objects: bob lists B before A,
             // and Z, Y, X. Any tie settled by the order of reading would therefore change when
             // the files are swapped.
             const json forward = group_json(files);
             const json backward = group_json({files[1], files[0]});
             for (const auto& row : forward["ranking"]) EXPECT_EQ(row["rank_text"], "1=") << row;
             for (const char* part : {"ranking", "stability", "firsts"}) {
                 json a = forward[part], b = backward[part];
                 if (std::string(part) == "ranking")
                     for (size_t i = 0; i < a.size(); ++i) a[i].erase("members"), b[i].erase("members");
                 EXPECT_EQ(a, b) << part;
             }
             EXPECT_TRUE(has(forward["stability"]["sentence"], "X, Y and Z, who tie for first,"))
                 << forward["stability"]["sentence"];
             // Everyone's first is the same tie: agreement, and no rating
             // alone can put an object first that is not first now.
             EXPECT_EQ(forward["winners"]["verdict"], "agree");
             for (const auto& d : forward["rating_disagreements"]) EXPECT_FALSE(d["decisive"].get<bool>()) << d;
         }},
        {"two members with the same winner agree, with the proportion",
         // Both put X first (46 to 14, and 46 to 13); each one's
         // priorities with the other's ratings put Y first.
         {member("ann", {{"A", 9}, {"B", 1}}, {{"X", {5, 1}}, {"Y", {1, 5}}}),
          member("bob", {{"A", 1}, {"B", 9}}, {{"X", {1, 5}}, {"Y", {4, 1}}})},
         [](const TempDir&, const std::vector<std::string>& files) {
             const json doc = group_json(files);
             EXPECT_EQ(doc["winners"]["verdict"], "agree");
             // The other two pairings go to Y: ann's priorities with bob's ratings give 37 to 14,
             // and bob's with ann's give 46 to 14. The verdict still says agree, so the sentence
             // must carry the proportion.
             EXPECT_TRUE(has(doc["winners"]["sentence"], "X is first or shares first in 2 of the 4 pairings"))
                 << doc["winners"]["sentence"];
         }},
        {"the consensus file keeps the group's winner where a rounding does",
         {member("ann", {{"A", 9}, {"B", 8}, {"C", -9}}, {{"X", {5, 3, 3}}, {"Y", {4, 4, 5}}, {"Z", {1, 3, 4}}}),
          member("bob", {{"A", 9}, {"B", 5}, {"C", -7}}, {{"X", {1, 2, 3}}, {"Y", {5, 1, 1}}, {"Z", {5, 1, 2}}}),
          member("cy", {{"A", 9}, {"B", 4}, {"C", -3}}, {{"X", {2, 5, 4}}, {"Y", {4, 2, 5}}, {"Z", {5, 2, 4}}})},
         [](const TempDir& dir, const std::vector<std::string>& files) {
             // The output file does not exist yet in this case's directory, so no --force is
             // needed.
             const json doc = group_json(files, {"-o", dir.path("together.ss")});
             EXPECT_EQ(doc["ranking"][0]["name"], "Y");
             EXPECT_EQ(doc["consensus"]["ranking"][0], "Y") << doc["consensus"]["sentence"];
             EXPECT_TRUE(doc["consensus"]["keeps_winner"].get<bool>());
             // Rounding the plain means gives priorities 9, 6 and -6, with Y rated 4, 2, 4 and Z
             // rated 4, 2, 3. That scores Y 24 and Z 30, so the rounded tables would lead with Z,
             // and the sentence has to tell what was done to keep Y.
             EXPECT_TRUE(has(doc["consensus"]["sentence"], "To keep Y first")) << doc["consensus"]["sentence"];
         }},
        {"-o does not replace a file unasked",
         minority_group(),
         [](const TempDir& dir, const std::vector<std::string>& files) {
             const std::string page = dir.path("page.html");
             write_text(page, "<html>someone's page</html>");
             const ToolRun refused = group_run(files, {"-o", page});
             EXPECT_EQ(refused.status, 1);
             EXPECT_TRUE(has(refused.err, "page.html' already exists; give --force to replace it")) << refused.err;
             // A refusal must leave the old contents untouched, not merely report an error.
             EXPECT_EQ(read_text(page), "<html>someone's page</html>");
             const ToolRun forced = group_run(files, {"-o", page, "--force"});
             EXPECT_EQ(forced.status, 0) << forced.err;
             EXPECT_EQ(read_text(page).size(), 1811u);
         }},
        {"ties are shown, not broken by file order",
         // ann scores X and Y the same; bob and cy each order X and Y the
         // other way from the group, one pair each.
         {member("ann", {{"A", 1}, {"B", 1}}, {{"X", {5, 5}}, {"Y", {1, 1}}, {"Z", {1, 1}}}),
          member("bob", {{"A", 1}, {"B", 1}}, {{"X", {2, 2}}, {"Y", {3, 3}}, {"Z", {1, 1}}}),
          member("cy", {{"A", 1}, {"B", 1}}, {{"X", {2, 2}}, {"Y", {3, 3}}, {"Z", {1, 2}}})},
         [](const TempDir&, const std::vector<std::string>& files) {
             const json doc = group_json(files);
             // ann's Y and Z tie for second: no order, so no pair against
             // the group's Y over Z; and they share rank 2, counted 2.5.
             EXPECT_EQ(doc["members"][0]["kendall_distance"], 0);
             EXPECT_EQ(doc["ranking"][1]["name"], "Y");
             EXPECT_EQ(doc["ranking"][1]["members"][0]["rank_text"], "2=");
             // The third row is Z. Ranks 2 and 3 shared by Y and Z count as 2.5 each for ann; bob
             // and cy both rank Z third.
             EXPECT_DOUBLE_EQ(doc["ranking"][2]["mean_rank"].get<double>(), (2.5 + 3 + 3) / 3);
             const ToolRun run = group_run(files, {});
             // Three objects make three pairs. The group's order is X, Y, Z by sums of 18, 14 and
             // 7, and bob and cy each reverse only X and Y, so both must be named as furthest.
             EXPECT_TRUE(has(run.out, "bob and cy's rankings are furthest from the group's: 1 of the 3 pairs"))
                 << run.out;
         }},
        {"a member's tied first is shown as a tie",
         {member("ann", {{"A", 1}, {"B", 1}}, {{"X", {4, 2}}, {"Y", {2, 4}}, {"Z", {1, 1}}}),
          member("bob", {{"A", 2}, {"B", 1}}, {{"X", {4, 2}}, {"Y", {2, 4}}, {"Z", {1, 1}}})},
         [](const TempDir&, const std::vector<std::string>& files) {
             const json doc = group_json(files);
             EXPECT_EQ(doc["members"][0]["own_winner"], "X = Y");
             // The first index is the member whose priorities are used, the second the one whose
             // ratings are. Here ann's equal priorities give X and Y 6 each.
             EXPECT_EQ(doc["winners"]["tied"][0][0], true);
             const ToolRun run = group_run(files, {});
             // Both columns show a tie because the two members' ratings are the same, and ann's
             // priorities level X and Y with either.
             EXPECT_TRUE(std::regex_search(run.out, std::regex("\n  ann +X=  +X=\n"))) << run.out;
             const ToolRun page = run_tool_with({"report", files[0], files[1]});
             EXPECT_TRUE(has(page.out, "<td class=\"n\">1= (54)</td>")) << page.out;
         }},
        {"rating disagreements weigh the criterion's priority",
         // X's B differs by two steps on a criterion of -1; its A by one on +8.
         {member("ann", {{"A", 8}, {"B", -1}}, {{"X", {3, 1}}, {"Y", {1, 1}}}),
          member("bob", {{"A", 8}, {"B", -1}}, {{"X", {4, 3}}, {"Y", {1, 1}}})},
         [](const TempDir&, const std::vector<std::string>& files) {
             const json doc = group_json(files);
             // Y is rated alike by both, so only X's two ratings differ. A wrong size ends this
             // check before the rows below are read.
             ASSERT_EQ(doc["rating_disagreements"].size(), 2u);
             // One step on A weighs 8 and two steps on B weigh 2, so A comes first although B's
             // ratings lie further apart.
             EXPECT_EQ(doc["rating_disagreements"][0]["criterion"], "A");
             EXPECT_EQ(doc["rating_disagreements"][1]["criterion"], "B");
         }},
        {"every mismatch at once, with the near name",
         {member("ann", {{"Price", -3}, {"Speed", 5}}, {{"Alpha", {1, 2}}, {"Bravo", {2, 3}}}),
          member("bob", {{"price", -3}, {"Speed", 5}}, {{"Alpha", {1, 2}}, {"Brave", {2, 3}}})},
         [](const TempDir&, const std::vector<std::string>& files) {
             // Two mismatches in one pair of files: a criterion that differs only in case, and an
             // object that differs in its last letter. Both must be reported by the same run.
             const ToolRun run = group_run(files, {});
             EXPECT_EQ(run.status, 1);
             EXPECT_TRUE(has(run.err, "bob.ss' has no criterion \"Price\", which '" + files[0] + "' has; did you mean \"price\"?"))
                 << run.err;
             EXPECT_TRUE(has(run.err, "bob.ss' has no object \"Bravo\", which '" + files[0] + "' has; did you mean \"Brave\"?"))
                 << run.err;
             // The refusal goes to the error stream alone; no part of a report may come before it.
             EXPECT_EQ(run.out, "");
         }},
        {"the same file twice, or a copy, only when asked",
         minority_group(),
         [](const TempDir& dir, const std::vector<std::string>& files) {
             const ToolRun twice = group_run({files[0], files[0]}, {});
             // Status 2 here, where tables that do not match give 1.
             EXPECT_EQ(twice.status, 2);
             EXPECT_TRUE(has(twice.err, "are the same file")) << twice.err;
             // The copy has another path but the same contents, so comparing paths would not find
             // it.
             write_text(dir.path("copy.ss"), read_text(files[0]));
             const ToolRun copy = group_run({files[0], dir.path("copy.ss")}, {});
             EXPECT_EQ(copy.status, 2);
             EXPECT_TRUE(has(copy.err, "hold the same tables")) << copy.err;
             EXPECT_EQ(group_run({files[0], dir.path("copy.ss")}, {"--copies"}).status, 0);
         }},
        {"--names trimmed, and no file named anywhere with it",
         minority_group(),
         [](const TempDir&, const std::vector<std::string>& files) {
             // The spaces are uneven on purpose: before a comma, after one, and doubled.
             const json doc = group_json(files, {"--names", "Finance, Support ,Ops,  Legal"});
             std::vector<std::string> names;
             for (const auto& m : doc["members"]) names.push_back(m["name"]);
             EXPECT_EQ(names, (std::vector<std::string>{"Finance", "Support", "Ops", "Legal"}));
             const ToolRun page = run_tool_with({"report", files[0], files[1], files[2], files[3], "--names",
                                                 "Finance,Support,Ops,Legal"});
             ASSERT_EQ(page.status, 0) << page.err;
             EXPECT_FALSE(has(page.out, ".ss"));
             // The full paths are looked for as well as the ending, since a directory could show
             // without the file's ending.
             for (const std::string& file : files) EXPECT_FALSE(has(page.out, file)) << file;
             EXPECT_TRUE(has(page.out, "Members: Finance, Support, Ops, Legal"));
             // Two files, but only one name before the trailing comma.
             const ToolRun short_list = group_run({files[0], files[1]}, {"--names", "X,"});
             EXPECT_EQ(short_list.status, 2);
             EXPECT_FALSE(has(short_list.err, "1 names")) << short_list.err;
         }},
    };
    return table;
}

TEST(GroupFaults, EachAsAFixture) {
    for (const Fault& f : faults()) {
        SCOPED_TRACE(f.what);
        // A new directory for each case, because the cases reuse file names such as ann.ss.
        TempDir dir;
        // A report without the part asked for fails this case alone.
        try {
            // A failed ASSERT inside a check returns from that check only, so the remaining cases
            // still run.
            f.check(dir, save_members(dir, f.members));
        } catch (const json::exception& e) {
            ADD_FAILURE() << e.what();
        }
    }
}

// Thirty members: every line of the text within 80 columns, the winner
// table in words, and on the page a mark of its own for each member and
// every table in a box that scrolls.
TEST(GroupFaults, ThirtyMembersStayReadable) {
    TempDir dir;
    std::vector<Member> members;
    for (int m = 0; m < 30; ++m) {
        // The priorities repeat after 9 and 7 members, so the same pair would return only after
        // 63. All thirty files therefore differ, which matters because copies are refused without
        // --copies.
        const int a = 1 + m % 9, b = 9 - m % 7;
        members.push_back(member("member" + std::to_string(m), {{"Cost", -a}, {"Comfort", b}},
                                 {{"Bolt", {1 + m % 5, 3}}, {"Crest", {3, 1 + m % 4}}, {"Dyno", {2, 2 + m % 3}}}));
    }
    const std::vector<std::string> files = save_members(dir, members);
    const ToolRun run = group_run(files, {});
    ASSERT_EQ(run.status, 0) << run.err;
    size_t at = 0;
    while (at < run.out.size()) {
        const size_t end = run.out.find('\n', at);
        const std::string line = run.out.substr(at, end - at);
        EXPECT_LE(line.size(), 80u) << line;
        at = end + 1;
    }
    const size_t table = run.out.find("What matters, or what is true?");
    // Stops here if the heading is absent, since taking the text from npos would throw.
    ASSERT_NE(table, std::string::npos);
    // The "'s" straight after the number keeps member1 from matching the line of member10.
    for (int m = 0; m < 30; ++m)
        EXPECT_TRUE(std::regex_search(run.out.substr(table),
                                      std::regex("\n  member" + std::to_string(m) + "'s priorities: [A-Z][a-z]+=? with ")))
            << m;
    std::vector<std::string> args{"report"};
    args.insert(args.end(), files.begin(), files.end());
    const ToolRun page = run_tool_with(args);
    ASSERT_EQ(page.status, 0) << page.err;
    // The marks of the rank chart for the first object: one per member,
    // no two of the same shape and colour.
    const std::regex mark("<(circle|rect|polygon) class=\"member-rank\" data-object=\"0\" data-member=\"(\\d+)\"[^>]*fill=\"(#[0-9a-f]+)\"");
    // Shape and colour joined make one look. The set drops repeats, so thirty marks and thirty
    // looks together mean that no two are alike.
    std::set<std::string> looks;
    int marks = 0;
    for (auto it = std::sregex_iterator(page.out.begin(), page.out.end(), mark); it != std::sregex_iterator(); ++it) {
        looks.insert((*it)[1].str() + (*it)[3].str());
        ++marks;
    }
    EXPECT_EQ(marks, 30);
    EXPECT_EQ(looks.size(), 30u);
    size_t tables = 0, boxed = 0;
    for (size_t p = page.out.find("<table"); p != std::string::npos; p = page.out.find("<table", p + 1)) {
        ++tables;
        // The opening tag is exactly 20 characters long, so it must stand directly before the
        // table, with no space or line break between them.
        boxed += page.out.compare(p - 20, 20, "<div class=\"scroll\">") == 0;
    }
    // Without a lower bound, a page with no tables at all would pass the comparison below.
    EXPECT_GT(tables, 5u);
    EXPECT_EQ(boxed, tables);
}

}  // namespace

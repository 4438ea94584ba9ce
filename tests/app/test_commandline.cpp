// The command line: every option, and each way of getting it wrong, as one table.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "CommandLine.h"

namespace {

using Action = CCommandLine::Action;

// One row of the table: the arguments to parse and what the parser must make of them. Rows are
// filled by position, so a row that sets a later field spells out the earlier ones, as
// {"--status", "--json"} gives "" and 0 before json = true, and a new field belongs at the end.
struct Case {
    std::vector<std::string> args;  // after the program name
    Action action;
    // Looked for as a substring, so an empty text in a Usage row would match whatever message
    // came. Other rows don't have it checked.
    std::string error;  // a part of the message, for Usage
    int minutes = 0;
    bool json = false;
    bool start = false;
    // Compared for Run rows only; a list given in another row would go unnoticed.
    std::vector<std::string> qt = {};  // what Qt gets after the program name
};

// Each row is parsed afresh, so their order carries no meaning. The limits of --pause are held
// from both sides: 10080 is accepted, 0 and 10081 are refused.
const std::vector<Case> kCases = {
    {{}, Action::Run, ""},
    {{"--start"}, Action::Run, "", 0, false, true},
    {{"--help"}, Action::Help, ""},
    {{"-h"}, Action::Help, ""},
    {{"--version"}, Action::Version, ""},
    // Help and version end the parsing where they stand, as getopt programs do.
    {{"--start", "--help", "--bogus"}, Action::Help, ""},
    {{"--bogus", "--help"}, Action::Usage, "unknown option '--bogus'"},
    {{"--show"}, Action::Show, ""},
    {{"--next"}, Action::Next, ""},
    {{"--resume"}, Action::Resume, ""},
    {{"--quit"}, Action::Quit, ""},
    {{"--status"}, Action::Status, ""},
    {{"--status", "--json"}, Action::Status, "", 0, true},
    {{"--json", "--status"}, Action::Status, "", 0, true},
    {{"--pause", "5"}, Action::Pause, "", 5},
    {{"--pause=10080"}, Action::Pause, "", 10080},
    {{"--show", "--show"}, Action::Show, ""},
    // Qt's own options go on to Qt, with their values, in either dash form.
    {{"-platform", "offscreen", "--start", "--style=fusion", "-reverse", "-session", "id 1"},
     Action::Run,
     "",
     0,
     false,
     true,
     {"-platform", "offscreen", "--style=fusion", "-reverse", "-session", "id 1"}},
    {{"-h2"}, Action::Usage, "unknown option '-h2'"},
    {{"--shw"}, Action::Usage, "unknown option '--shw'"},
    {{"-x"}, Action::Usage, "unknown option '-x'"},
    {{"show"}, Action::Usage, "unexpected argument 'show'"},
    {{"--pause"}, Action::Usage, "--pause needs a number of minutes"},
    {{"--pause", "0"}, Action::Usage, "not '0'"},
    {{"--pause", "10081"}, Action::Usage, "not '10081'"},
    {{"--pause", "-5"}, Action::Usage, "not '-5'"},
    {{"--pause", "5m"}, Action::Usage, "not '5m'"},
    {{"--pause", "99999999999999999999"}, Action::Usage, "not '99999999999999999999'"},
    {{"--pause="}, Action::Usage, "not ''"},
    {{"--next=3"}, Action::Usage, "--next takes no value"},
    {{"--show", "--quit"}, Action::Usage, "--show and --quit cannot be given together"},
    {{"--pause", "5", "--status"}, Action::Usage, "--pause and --status cannot be given"},
    {{"--start", "--next"}, Action::Usage, "--start and --next cannot be given together"},
    {{"--json"}, Action::Usage, "--json goes only with --status"},
    {{"--show", "--json"}, Action::Usage, "--json goes only with --status"},
    {{"--status", "-platform", "xcb"}, Action::Usage, "-platform does not go with --status"},
    {{"-display"}, Action::Usage, "-display needs a value"},
};

TEST(CommandLineTest, EachOptionAndEachMistake) {
    for (const Case& c : kCases) {
        std::vector<std::string> args{"tavolix"};
        // The parser takes the whole argument vector, program name first, which the rows leave
        // out.
        args.insert(args.end(), c.args.begin(), c.args.end());
        std::string shown;
        for (const std::string& arg : c.args) {
            shown += " " + arg;
        }
        // All rows share the same checks, so a failure is told apart only by this trace, such as
        // "tavolix --pause 5". The checks are EXPECTs, which lets the remaining rows run after one
        // fails.
        SCOPED_TRACE("tavolix" + shown);

        const CCommandLine line = ParseCommandLine(args);
        EXPECT_EQ(line.m_action, c.action);
        if (c.action == Action::Usage) {
            EXPECT_NE(line.m_strError.find(c.error), std::string::npos) << line.m_strError;
        }
        // Parsing stops early for these two, so the other fields are left unchecked: in --start
        // --help --bogus, --start has been read before the help ends it. Version rows do go on to
        // the checks below.
        if (c.action == Action::Usage || c.action == Action::Help) {
            continue;
        }
        EXPECT_EQ(line.m_nPauseMinutes, c.minutes);
        EXPECT_EQ(line.m_bJson, c.json);
        EXPECT_EQ(line.m_bStart, c.start);
        if (c.action == Action::Run) {
            // The program name stays in front of Qt's arguments. For --start alone the list is
            // just {"tavolix"}, since the program's own options are not passed on.
            std::vector<std::string> qt{"tavolix"};
            qt.insert(qt.end(), c.qt.begin(), c.qt.end());
            EXPECT_EQ(line.m_qtArguments, qt);
        }
    }
}

// The help names every option the parser takes, and the version is the about page's.
TEST(CommandLineTest, HelpNamesEveryOptionAndVersionIsTheProgramsOwn) {
    const std::string help = HelpText();
    // Kept by hand: a new option is checked only once it is added here. --pause is sought together
    // with its value's name.
    for (const char* option : {"--start", "--help", "--version", "--show", "--next",
                               "--pause MINUTES", "--resume", "--quit", "--status", "--json"}) {
        EXPECT_NE(help.find(option), std::string::npos) << option;
    }
    EXPECT_EQ(VersionText(), "tavolix 1.0\n");
    // The prefix and the hint are put around the bare message here, so the table's texts go
    // without them.
    EXPECT_EQ(UsageErrorText("unknown option '-x'"),
              "tavolix: unknown option '-x'\nTry 'tavolix --help'.\n");
}

}  // namespace

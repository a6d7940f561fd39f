/*
 * Turns the program's arguments into a RenameRequest, splits a raw command line into those
 * arguments, and holds the usage text. Parsing takes two passes. The first reads the options and
 * only collects path and --list arguments, so a refused command line expands and reads nothing.
 * The second checks the chosen action for options that clash and, for a rename, expands each
 * collected argument in order and spells every path in one resolved form. Each refusal sets
 * `problem` and returns with the action still BadUsage.
 */
#include "bulkrename/RenameCommandLine.h"

#include <windows.h>

#include <algorithm>
#include <utility>

#include "rename/PathResolver.h"
#include "rename/PathSpelling.h"
#include "bulkrename/OptionSpelling.h"
#include "bulkrename/Wildcards.h"

namespace {

// What a person types for help on Windows and elsewhere.
bool IsHelpOption(const std::wstring& argument)
{
    // Exact, case-sensitive matches: any other spelling is not taken as help here.
    return argument == L"--help" || argument == L"-h" || argument == L"-?" || argument == L"/?";
}

// A journal named on the command line, in the one spelling of paths (see PathSpelling.h): a
// journal is found again by its path later, from wherever the next command runs, and an undo
// writes the path of the journal it undoes into its own, where a reader takes no other spelling.
bool JournalPathOf(const std::wstring& given, std::wstring& path, std::wstring& problem)
{
    // On failure the problem names the path as given, since no resolved spelling of it exists.
    if (ResolvePath(given, path)) {
        return true;
    }
    problem = L"no folder can hold the journal " + given;
    return false;
}

} // namespace

RenameRequest ParseRenameRequest(const std::vector<std::wstring>& arguments)
{
    // The action starts as BadUsage, so every early return that only sets `problem` reports bad
    // usage.
    RenameRequest request;
    bool dryRun = false;
    bool optionsEnded = false;
    bool undo = false;
    bool recover = false;
    bool history = false;
    // Tracked apart from ownJournal.file so that the clash with --no-journal is found whatever
    // order the two options come in.
    bool journalGiven = false;
    PathList given;
    // Options first: nothing is expanded or read while the command line may still be refused.
    struct PathArgument {
        bool isList;
        std::wstring text;
    };
    // Path arguments in command-line order, each marked by whether it came from --list. Lists and
    // plain paths therefore keep their order when expanded later.
    std::vector<PathArgument> pathArguments;
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const std::wstring& argument = arguments[i];
        // Help counts only before --. For example `a --help` returns Help, while `-- --help` takes
        // --help as a path to rename.
        if (!optionsEnded && IsHelpOption(argument)) {
            request.action = RenameRequest::Action::Help;
            return request;
        }
        // Once -- has been seen every argument is a path, a second -- included.
        if (optionsEnded || !LooksLikeOption(argument)) {
            pathArguments.push_back({false, argument});
        } else if (argument == L"--") {
            optionsEnded = true;
        } else if (argument == L"--dry-run") {
            dryRun = true;
        } else if (argument == L"--verbose") {
            request.verbose = true;
        } else if (argument == L"--undo" || argument == L"--recover") {
            (argument == L"--undo" ? undo : recover) = true;
        } else if (argument == L"--history") {
            history = true;
        } else if (argument == L"--journal") {
            // The option needs a following argument. The index is then moved past that argument so
            // it is not read again as a path or an option.
            if (i + 1 == arguments.size()) {
                request.problem = L"--journal needs a file";
                return request;
            }
            // A later --journal overwrites the file an earlier one gave, so only the last one
            // counts.
            if (!JournalPathOf(arguments[++i], request.ownJournal.file, request.problem)) {
                return request;
            }
            journalGiven = true;
        } else if (argument == L"--no-journal") {
            request.ownJournal.none = true;
        } else if (argument == L"--list") {
            if (i + 1 == arguments.size()) {
                request.problem = L"--list needs a file";
                return request;
            }
            // The file is recorded as given in `lists` and also as a list argument, so its lines
            // are read in its place among the other paths.
            request.lists.push_back(arguments[++i]);
            pathArguments.push_back({true, arguments[i]});
        } else {
            // Anything else that looks like an option is refused before any path is looked at.
            request.problem = UnknownOptionProblem(argument);
            return request;
        }
    }
    if (history) {
        // Compared with the whole argument count, so --history given twice, or with any other
        // argument, is refused.
        if (arguments.size() != 1) {
            request.problem = L"--history goes alone";
        } else {
            request.action = RenameRequest::Action::History;
        }
        return request;
    }
    if (journalGiven && request.ownJournal.none) {
        request.problem = L"--journal and --no-journal cannot go together";
        return request;
    }
    // At most one plain path argument is allowed here, and it names a journal. For example `--undo
    // a b` is refused, while `--undo` alone leaves `journal` empty.
    if (undo || recover) {
        if (undo && recover) {
            request.problem = L"--undo and --recover cannot go together";
        } else if (pathArguments.size() > 1 || (!pathArguments.empty() && pathArguments.front().isList)) {
            request.problem = L"--undo and --recover take one journal, not paths to rename";
        } else if (recover && (journalGiven || request.ownJournal.none)) {
            request.problem = L"--recover writes no journal of its own";
        } else if (recover && request.verbose) {
            request.problem = L"--verbose tells where a rename or an undo took each file; --recover says so already";
        } else {
            // The journal is optional: without one, the newest batch is meant.
            if (!pathArguments.empty() && !JournalPathOf(pathArguments.front().text, request.journal, request.problem)) {
                return request;
            }
            // dryRun is stored only once the command line is accepted; on refusal the action stays
            // BadUsage.
            request.dryRun = dryRun;
            request.action = undo ? RenameRequest::Action::Undo : RenameRequest::Action::Recover;
        }
        return request;
    }
    // Each argument adds to `given` in order. A list file adds its lines, a pattern adds its
    // matches, and any other argument adds its own text: the comma expression pushes it and then
    // yields true.
    for (const PathArgument& argument : pathArguments) {
        bool namedItself = false;
        const bool read = argument.isList ? ReadPathListFile(argument.text, given, request.problem, &namedItself)
                          : HasWildcards(argument.text) ? ExpandWildcards(argument.text, given, request.problem)
                                                        : (given.push_back(argument.text), true);
        // The first argument that cannot be read stops the parse with that argument's problem, and
        // nothing gathered so far reaches the request.
        if (!read) {
            return request;
        }
        // Remembered so the caller can name a list that names itself.
        if (namedItself) {
            request.listsNamingThemselves.push_back(argument.text);
        }
    }
    // Reached when no arguments at all yielded a path.
    if (given.empty()) {
        request.problem = L"no paths to rename";
        return request;
    }
    // The engine gets one spelling of each path, and nothing is touched when any path cannot be
    // renamed at all.
    request.paths.reserve(given.size());
    // One resolver spells every path in turn. The first path that cannot be spelled refuses the
    // whole batch.
    PathResolver resolver;
    for (const std::wstring& path : given) {
        std::wstring resolved;
        if (!resolver.Spell(path, resolved)) {
            // Emptied so that a refused request never carries a partly spelled list.
            request.paths.clear();
            request.problem = L"cannot rename \"" + path + L"\": no folder holds it (it is empty, a drive or share root, "
                              L"a device, not a path, or a name on it is one the system would not keep as written)";
            return request;
        }
        request.paths.push_back(std::move(resolved));
    }
    request.dryRun = dryRun;
    // A rename's dry run gets its own action, so the caller can tell a preview from a run that
    // changes files.
    request.action = dryRun ? RenameRequest::Action::DryRun : RenameRequest::Action::Rename;
    return request;
}


std::vector<std::wstring> SplitArguments(const std::wstring& commandLine)
{
    std::vector<std::wstring> arguments;
    std::wstring argument;
    bool inArgument = false;
    bool quoted = false;
    for (const wchar_t unit : commandLine) {
        if (unit == L'"') {
            quoted = !quoted;
            // Set for a quote too, so an empty pair `""` still yields one empty argument.
            inArgument = true;
        } else if (!quoted && (unit == L' ' || unit == L'\t')) {
            if (inArgument) {
                arguments.push_back(std::move(argument));
                argument.clear();
                inArgument = false;
            }
        } else {
            argument.push_back(unit);
            inArgument = true;
        }
    }
    // An unclosed quote runs to the end of the line, and the text gathered so far is still kept as
    // the last argument.
    if (inArgument) {
        arguments.push_back(std::move(argument));
    }
    // The first item is the program's own name. An empty or all-blank line yields no items, so
    // there is nothing to remove.
    if (!arguments.empty()) {
        arguments.erase(arguments.begin());
    }
    return arguments;
}

// Returns one static string literal, which callers print as it is.
const char* RenameUsage()
{
    return "Usage: QuillmossRename [--dry-run] [--verbose] [--journal FILE | --no-journal] PATH...\n"
           "       QuillmossRename [--dry-run] [--verbose] [--journal FILE | --no-journal] --list FILE\n"
           "       QuillmossRename [--dry-run] [--verbose] [--journal FILE | --no-journal] --undo [JOURNAL]\n"
           "       QuillmossRename [--dry-run] --recover [JOURNAL]\n"
           "       QuillmossRename --history\n"
           "\n"
           "Renames the files and folders given, in order, to A, B, ... Z, AA, BB, ... keeping each\n"
           "one's folder and lower-cased extension. Asks once before replacing anything that already\n"
           "stands at a new name, and sends what it replaces to the recycle bin. A folder listed\n"
           "before what it holds (as dir /s lists) takes it along: what it holds is renamed inside it.\n"
           "\n"
           "A path may be relative, use / or \\, end in a separator, or use a short name: each is\n"
           "resolved to its full path first. A drive or share root, a device or an empty path is\n"
           "refused before anything is touched. The wildcards * and ? in a path's last name are\n"
           "expanded as Windows programs do (short names match too), in the order Explorer sorts\n"
           "names, leaving out hidden and system files unless they are named; a pattern that matches\n"
           "nothing is refused. So is an argument that looks like an option and is none of these\n"
           "(-x, --x, or /x where no such path is): nothing is touched. Give a path that starts\n"
           "with - after --.\n"
           "\n"
           "Every rename writes a journal of its steps, by default in\n"
           "%LOCALAPPDATA%\\Quillmoss\\Journal, named by the time it started (UTC); each run names\n"
           "its journal and the command that undoes it on standard error.\n"
           "\n"
           "  --list FILE     read the paths from FILE, one a line: UTF-8, UTF-16 with a byte-order\n"
           "                  mark, or the system's code page (what dir > FILE writes); quotes\n"
           "                  around a line are taken off, blank lines skipped\n"
           "  --dry-run       print what the rename, undo or recovery would do; change nothing\n"
           "  --verbose       also print OLD -> NEW on standard error for every file renamed\n"
           "  --journal FILE  write the journal to FILE (a new file) instead\n"
           "  --no-journal    write no journal: the batch can be neither undone nor recovered\n"
           "  --undo [JOURNAL]     rename the files of that batch back to their old names\n"
           "                  (default: the newest batch, and only it: refused when it never\n"
           "                  finished or was undone already, naming what to run instead); files\n"
           "                  renamed, deleted or replaced since are named and left alone, and what\n"
           "                  went to the recycle bin stays there\n"
           "  --recover [JOURNAL]  put back the files of a batch that never finished (default: the\n"
           "                  newest unfinished one): every file under a temporary name goes back\n"
           "                  to its old name\n"
           "  --history       list your batches, newest first: when, state (done, undone, cut\n"
           "                  short, recovered), what they renamed, and their journals\n"
           "  --help, -h, -?, /?  print this text\n"
           "\n"
           "The engine's diagnostic lines go to standard output, a summary line to standard error,\n"
           "last. On a console a progress line shows how far a batch is.\n"
           "Exit code: the status (0 succeeded, 1 unexpected error, 3 some files failed, 4 files open,\n"
           "6 declined), 2 for bad usage or nothing to undo, 70 for an internal error (after the\n"
           "files the engine had moved were put back), 73 when no journal could be written (nothing\n"
           "was renamed), 75 when another rename, undo or recovery of yours was running (nothing was\n"
           "done).\n";
}
